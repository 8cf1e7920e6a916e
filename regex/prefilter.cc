// The first characters of every match, from the program's start state.
#include "regex/prefilter.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>

#include "regex/set.h"
#include "regex/small_buffer.h"

namespace {

// More first bytes than this make the skip slower than stepping.
constexpr std::size_t kMostBytes = 3;

}  // namespace

Prefilter prefilter_make(const RegexProgram& program, int start_state) {
  // Every zero-width edge is taken as if its test held: a superset of what
  // any run reaches before its first character.
  // Each state is reached once and each edge met once.
  const auto states = static_cast<std::size_t>(program.state_count);
  SmallBuffer<unsigned char, 512> reached(states);
  SmallBuffer<int, 512> stack(states);
  SmallBuffer<const RegexEdge*, 64> first(static_cast<std::size_t>(program.edge_count));
  std::fill_n(reached.data(), states, 0);
  int top = 0;
  std::size_t firsts = 0;
  stack[top++] = start_state;
  reached[start_state] = 1;
  while (top > 0) {
    const int u = stack[--top];
    if (program.state_flags[u] & RS_ACCEPT) return {};  // an empty match
    for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next) {
      const RegexEdge& edge = program.edges[e];
      if (edge.kind <= RE_NOT_SPACE) {
        first[firsts++] = &edge;
      } else if (edge.kind == RE_BACKREF) {
        return {};  // may be empty
      } else if (!reached[edge.target]) {
        reached[edge.target] = 1;
        stack[top++] = edge.target;
      }
    }
  }
  Prefilter filter;
  if (firsts == 1 && first[0]->kind == RE_STRING && first[0]->operand.string[0] > 1) {
    filter.kind = Prefilter::kLiteral;
    filter.literal.assign(reinterpret_cast<const char*>(first[0]->operand.string + 1),
                          first[0]->operand.string[0]);
    return filter;
  }
  for (std::size_t i = 0; i < firsts; ++i) {
    const RegexEdge* edge = first[i];
    std::string add;
    switch (edge->kind) {
      case RE_CHAR:
        add = static_cast<char>(edge->operand.character);
        break;
      case RE_STRING:
        add = static_cast<char>(edge->operand.string[1]);
        break;
      case RE_SET:
        for (int c = 1; c < 256 && add.size() <= kMostBytes; ++c)
          if (regex_set_has(*edge->operand.set, static_cast<unsigned char>(c)))
            add += static_cast<char>(c);
        break;
      default:
        return {};
    }
    for (char c : add)
      if (filter.bytes.find(c) == std::string::npos) filter.bytes += c;
    if (filter.bytes.size() > kMostBytes) return {};
  }
  if (!filter.bytes.empty()) filter.kind = Prefilter::kBytes;
  return filter;
}

int prefilter_next(const Prefilter& filter, const unsigned char* text, int p) {
  const char* from = reinterpret_cast<const char*>(text) + p;
  const char* found = from;
  switch (filter.kind) {
    case Prefilter::kNone:
      return p;
    case Prefilter::kBytes:
      found = filter.bytes.size() == 1 ? std::strchr(from, filter.bytes[0])
                                       : from + std::strcspn(from, filter.bytes.c_str());
      if (found && *found == 0) found = nullptr;
      break;
    case Prefilter::kLiteral:
      found = std::strstr(from, filter.literal.c_str());
      break;
  }
  if (found == nullptr) return -1;
  // A candidate past int range could not be reported: none is there.
  const std::ptrdiff_t distance = found - from;
  return distance > INT_MAX - p ? -1 : p + static_cast<int>(distance);
}
