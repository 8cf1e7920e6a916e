// Program storage: state and edge allocation and the duplicate rule. Lists
// are kept newest first; a duplicate of an edge already listed is not stored.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "regex/error.h"
#include "regex/program.h"
#include "regex/small_buffer.h"

namespace {

bool same_operand(const RegexEdge& a, const RegexEdge& b) {
  switch (a.kind) {
    case RE_CHAR:
    case RE_NOT_CHAR:
      return a.operand.character == b.operand.character;
    case RE_STRING:
      return a.operand.string[0] == b.operand.string[0] &&
             std::memcmp(a.operand.string + 1, b.operand.string + 1, a.operand.string[0]) == 0;
    case RE_SET:
      return a.operand.set == b.operand.set;  // same set, not equal contents
    case RE_BACKREF:
      return a.operand.group == b.operand.group;
    case RE_WORD:
    case RE_NOT_WORD:
    case RE_DIGIT:
    case RE_NOT_DIGIT:
    case RE_SPACE:
    case RE_NOT_SPACE:
      return false;  // class edges are never duplicates
    default:
      return true;
  }
}

// Tables laid out behind the header, each aligned for its type.
std::size_t aligned(std::size_t n, std::size_t to) {
  return (n + to - 1) / to * to;
}

// `operand_bytes` more after the flags, for the operands a kept program
// holds (operands_copy).
ProgramPtr program_allocate(int states, int edges, std::size_t operand_bytes = 0) {
  const std::size_t edges_at = aligned(sizeof(RegexProgram), alignof(RegexEdge));
  const std::size_t heads_at =
      aligned(edges_at + sizeof(RegexEdge) * static_cast<std::size_t>(edges), alignof(int));
  const std::size_t flags_at = heads_at + sizeof(int) * static_cast<std::size_t>(states);
  void* block =
      ::operator new(flags_at + static_cast<std::size_t>(states) + operand_bytes, std::nothrow);
  if (!block) return nullptr;
  auto* bytes = static_cast<unsigned char*>(block);
  ProgramPtr program(new (block) RegexProgram());
  program->edges = reinterpret_cast<RegexEdge*>(bytes + edges_at);
  program->edge_heads = reinterpret_cast<int*>(bytes + heads_at);
  program->state_flags = bytes + flags_at;
  program->state_capacity = states;
  program->edge_capacity = edges;
  return program;
}

// What the string or set operand of an edge takes when copied; 0 for
// other edges.
std::size_t operand_size(const RegexEdge& edge) {
  if (edge.kind == RE_STRING) return edge.operand.string[0] + std::size_t{1};
  if (edge.kind == RE_SET) return sizeof(RegexSet);
  return 0;
}

// Copies the string and set operands of the program's edges behind its
// flags and points the edges there: the kept program then holds its own,
// and the syntax tree they came from can go. Edges that shared an operand
// get a copy each.
void operands_copy(RegexProgram& kept) {
  unsigned char* to = kept.state_flags + kept.state_count;
  for (int e = 0; e < kept.edge_count; ++e) {
    RegexEdge& edge = kept.edges[e];
    const std::size_t size = operand_size(edge);
    if (size == 0) continue;
    if (edge.kind == RE_STRING) {
      std::memcpy(to, edge.operand.string, size);
      edge.operand.string = to;
    } else {
      edge.operand.set = new (to) RegexSet(*edge.operand.set);
    }
    to += size;
  }
}

}  // namespace

void ProgramFree::operator()(RegexProgram* program) const {
  program->~RegexProgram();
  ::operator delete(program);
}

ProgramPtr program_new(int* error) {
  ProgramPtr program = program_allocate(REGEX_MAX_STATES, REGEX_MAX_EDGES);
  if (!program) {
    *error = REGEX_ERR_NO_MEMORY;
    return nullptr;
  }
  std::fill_n(program->edge_heads, REGEX_MAX_STATES, -1);
  std::fill_n(program->state_flags, REGEX_MAX_STATES, 0);
  return program;
}

ProgramPtr program_compact(const RegexProgram& program) {
  std::size_t operand_bytes = 0;
  for (int e = 0; e < program.edge_count; ++e) operand_bytes += operand_size(program.edges[e]);
  ProgramPtr kept = program_allocate(program.state_count, program.edge_count, operand_bytes);
  if (!kept) return nullptr;
  kept->state_count = program.state_count;
  kept->edge_count = program.edge_count;
  std::copy_n(program.edges, program.edge_count, kept->edges);
  std::copy_n(program.edge_heads, program.state_count, kept->edge_heads);
  std::copy_n(program.state_flags, program.state_count, kept->state_flags);
  operands_copy(*kept);
  return kept;
}

bool program_has_backref(const RegexProgram& program) {
  for (int e = 0; e < program.edge_count; ++e)
    if (program.edges[e].kind == RE_BACKREF) return true;
  return false;
}

int program_state_new(RegexProgram* program) {
  if (program->state_count >= program->state_capacity) return -1;
  return program->state_count++;
}

int program_edge_add(RegexProgram* program, int source, const RegexEdge& edge) {
  for (int i = program->edge_heads[source]; i != -1; i = program->edges[i].next) {
    const RegexEdge& old = program->edges[i];
    if (old.target == edge.target && old.kind == edge.kind && same_operand(old, edge)) return 1;
  }
  return program_edge_append(program, source, edge);
}

int program_edge_emit(RegexProgram* program, int source, int target, RegexEdgeKind kind,
                      RegexOperand operand) {
  return program_edge_add(program, source, RegexEdge{kind, operand, target, -1});
}

ProgramPtr program_prune(const RegexProgram& p, int start, int* new_start) {
  const int n = p.state_count;
  const int m = p.edge_count;
  // All working space in one block: per edge its source, the edges grouped
  // by target and the new numbers; per state its marks, a stack (each state
  // is pushed at most once per search), the group bounds and new numbers.
  SmallBuffer<int, 1024> work(3 * static_cast<std::size_t>(m) + 4 * static_cast<std::size_t>(n) +
                              1);
  int* source = work.data();
  int* into = source + m;
  int* edge_number = into + m;
  int* mark = edge_number + m;
  int* stack = mark + n;
  int* into_begin = stack + n;  // n + 1 of them
  int* number = into_begin + n + 1;
  constexpr int kReached = 1;
  constexpr int kUseful = 2;
  std::fill_n(mark, n, 0);
  for (int u = 0; u < n; ++u)
    for (int e = p.edge_heads[u]; e != -1; e = p.edges[e].next) source[e] = u;
  // Reached from the start, forwards over the lists.
  int top = 0;
  stack[top++] = start;
  mark[start] = kReached;
  while (top > 0) {
    const int u = stack[--top];
    for (int e = p.edge_heads[u]; e != -1; e = p.edges[e].next)
      if (!(mark[p.edges[e].target] & kReached)) {
        mark[p.edges[e].target] |= kReached;
        stack[top++] = p.edges[e].target;
      }
  }
  // Reaching an accepting state, backwards over the edges grouped by target
  // (the new numbers' place holds the fill positions meanwhile).
  std::fill_n(into_begin, n + 1, 0);
  for (int e = 0; e < m; ++e) ++into_begin[p.edges[e].target + 1];
  for (int u = 0; u < n; ++u) into_begin[u + 1] += into_begin[u];
  std::copy_n(into_begin, n, number);
  for (int e = 0; e < m; ++e) into[number[p.edges[e].target]++] = e;
  for (int u = 0; u < n; ++u)
    if (mark[u] == kReached && (p.state_flags[u] & RS_ACCEPT)) {
      mark[u] |= kUseful;
      stack[top++] = u;
    }
  while (top > 0) {
    const int u = stack[--top];
    for (int i = into_begin[u]; i < into_begin[u + 1]; ++i) {
      const int from = source[into[i]];
      if (mark[from] == kReached) {
        mark[from] |= kUseful;
        stack[top++] = from;
      }
    }
  }
  mark[start] |= kUseful;
  // New numbers in the old order; edges keep their order in the table and
  // in every list.
  int states = 0;
  for (int u = 0; u < n; ++u) number[u] = (mark[u] & kUseful) ? states++ : -1;
  int edges = 0;
  std::size_t operand_bytes = 0;
  for (int e = 0; e < m; ++e) {
    const bool kept = (mark[source[e]] & kUseful) && (mark[p.edges[e].target] & kUseful);
    edge_number[e] = kept ? edges++ : -1;
    if (kept) operand_bytes += operand_size(p.edges[e]);
  }
  ProgramPtr kept = program_allocate(states, edges, operand_bytes);
  if (!kept) return nullptr;
  kept->state_count = states;
  kept->edge_count = edges;
  for (int u = 0; u < n; ++u) {
    if (number[u] < 0) continue;
    const int v = number[u];
    kept->state_flags[v] = p.state_flags[u];
    int* link = &kept->edge_heads[v];
    for (int e = p.edge_heads[u]; e != -1; e = p.edges[e].next) {
      if (edge_number[e] < 0) continue;
      RegexEdge& edge = kept->edges[edge_number[e]];
      edge = p.edges[e];
      edge.target = number[edge.target];
      *link = edge_number[e];
      link = &edge.next;
    }
    *link = -1;
  }
  operands_copy(*kept);
  *new_start = number[start];
  return kept;
}
