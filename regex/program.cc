// Program storage: state and edge allocation and the duplicate rule. Lists
// are kept newest first; a duplicate of an edge already listed is not stored.
#include <algorithm>
#include <cstring>

#include "regex/program.h"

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

}  // namespace

ProgramPtr program_new(int* error) {
  ProgramPtr program(new (std::nothrow) RegexProgram());
  if (!program) {
    *error = 1;
    return nullptr;
  }
  std::fill(std::begin(program->edge_heads), std::end(program->edge_heads), -1);
  return program;
}

int program_state_new(RegexProgram* program) {
  if (program->state_count >= REGEX_MAX_STATES) return -1;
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
