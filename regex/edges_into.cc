// Counting sort of the chosen edges by target.
#include "regex/edges_into.h"

EdgesInto edges_into_make(const RegexProgram& p, std::uint32_t kinds) {
  auto chosen = [kinds](RegexEdgeKind kind) { return (kinds >> kind) & 1; };
  EdgesInto into;
  const int states = p.state_count;
  into.source.assign(static_cast<std::size_t>(p.edge_count), 0);
  into.start.assign(static_cast<std::size_t>(states) + 1, 0);
  for (int s = 0; s < states; ++s)
    for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next) {
      into.source[e] = s;
      if (chosen(p.edges[e].kind)) ++into.start[p.edges[e].target + 1];
    }
  for (int s = 0; s < states; ++s) into.start[s + 1] += into.start[s];
  into.edge.assign(static_cast<std::size_t>(into.start[states]), 0);
  std::vector<int> fill(into.start.begin(), into.start.end() - 1);
  for (int e = 0; e < p.edge_count; ++e)
    if (chosen(p.edges[e].kind)) into.edge[fill[p.edges[e].target]++] = e;
  return into;
}
