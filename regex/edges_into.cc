// Counting sort of the chosen edges by target.
#include "regex/edges_into.h"

EdgesInto edges_into_make(const RegexProgram& p, std::uint32_t kinds) {
  auto chosen = [kinds](RegexEdgeKind kind) { return (kinds >> kind) & 1; };
  const auto states = static_cast<std::size_t>(p.state_count);
  const auto edges = static_cast<std::size_t>(p.edge_count);
  EdgesInto into;
  into.block.assign(2 * edges + states + 1, 0);
  int* source = into.block.data();
  int* start = source + edges;
  int* edge = start + states + 1;
  for (int s = 0; s < p.state_count; ++s)
    for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next) {
      source[e] = s;
      if (chosen(p.edges[e].kind)) ++start[p.edges[e].target];
    }
  // Each group's end, then, placing the edges from the last down, its start.
  for (std::size_t s = 1; s <= states; ++s) start[s] += start[s - 1];
  for (int e = p.edge_count - 1; e >= 0; --e)
    if (chosen(p.edges[e].kind)) edge[--start[p.edges[e].target]] = e;
  into.source = source;
  into.start = start;
  into.edge = edge;
  return into;
}
