// The edges of some kinds that lead into each state, and the backward
// spread over them that the fast elimination and the fast matcher share.
#ifndef FLATTEN_REGEX_EDGES_INTO_H
#define FLATTEN_REGEX_EDGES_INTO_H

#include <cstdint>
#include <vector>

#include "regex/program.h"

// The three tables lie in one block, which moves with them; a copy points
// into its own copy of the block.
struct EdgesInto {
  EdgesInto() = default;
  EdgesInto(EdgesInto&&) = default;
  EdgesInto& operator=(EdgesInto&&) = default;
  EdgesInto(const EdgesInto& other) : block(other.block) {
    const auto rebased = [&](const int* p) {
      return p ? block.data() + (p - other.block.data()) : nullptr;
    };
    source = rebased(other.source);
    start = rebased(other.start);
    edge = rebased(other.edge);
  }
  EdgesInto& operator=(const EdgesInto&) = delete;

  const int* source = nullptr;  // per edge of the program
  const int* start = nullptr;   // per state, into `edge`; one more at the end
  const int* edge = nullptr;    // the chosen edges, grouped by target
  std::vector<int> block;
};

// A set of edge kinds, one bit per kind.
constexpr std::uint32_t edge_kinds(RegexEdgeKind first, RegexEdgeKind last) {
  return ((std::uint32_t{2} << last) - 1) & ~((std::uint32_t{1} << first) - 1);
}

EdgesInto edges_into_make(const RegexProgram& program, std::uint32_t kinds);

// Spreads backwards from the states on `stack`: for each chosen edge into
// one of them, `take(edge, source)` decides (and records) whether the
// source is reached; reached sources spread in turn. Ends with `stack`
// empty.
template <typename Take>
void backward_spread(const EdgesInto& into, std::vector<int>& stack, Take take) {
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    for (int i = into.start[v]; i < into.start[v + 1]; ++i) {
      const int e = into.edge[i];
      const int u = into.source[e];
      if (take(e, u)) stack.push_back(u);
    }
  }
}

#endif  // FLATTEN_REGEX_EDGES_INTO_H
