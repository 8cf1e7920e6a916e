// Thompson construction of the first program from a syntax tree, one call
// per node in the order of the construction table.
#include "regex/reference/recursive.h"

namespace {

// RN_EMPTY and any kind not listed become an epsilon edge. Composite kinds never get here, because
// build handles them in its own cases.
RegexEdgeKind leaf_edge(RegexNodeKind kind) {
  switch (kind) {
    case RN_CHAR:
      return RE_CHAR;
    case RN_NOT_CHAR:
      return RE_NOT_CHAR;
    case RN_STRING:
      return RE_STRING;
    case RN_SET:
      return RE_SET;
    case RN_WORD:
      return RE_WORD;
    case RN_NOT_WORD:
      return RE_NOT_WORD;
    case RN_DIGIT:
      return RE_DIGIT;
    case RN_NOT_DIGIT:
      return RE_NOT_DIGIT;
    case RN_SPACE:
      return RE_SPACE;
    case RN_NOT_SPACE:
      return RE_NOT_SPACE;
    case RN_ANY:
      return RE_ANY;
    case RN_TEXT_START:
      return RE_TEXT_START;
    case RN_TEXT_END:
      return RE_TEXT_END;
    case RN_WORD_START:
      return RE_WORD_START;
    case RN_WORD_END:
      return RE_WORD_END;
    case RN_NOT_BOUNDARY:
      return RE_NOT_BOUNDARY;
    case RN_BOUNDARY:
      return RE_BOUNDARY;
    case RN_BACKREF:
      return RE_BACKREF;
    default:
      return RE_EPSILON;  // RN_EMPTY
  }
}

// String and set operands are borrowed pointers into the syntax tree, so the tree must outlive the
// program being built. program_compact and program_prune give their results copies of their own.
RegexOperand leaf_operand(const RegexNode* node) {
  RegexOperand operand = regex_operand_none();
  switch (node->kind) {
    case RN_CHAR:
    case RN_NOT_CHAR:
      operand.character = node->character;
      break;
    case RN_STRING:
      operand.string = node->string;
      break;
    case RN_SET:
      operand.set = node->set.get();
      break;
    case RN_BACKREF:
      operand.group = node->group;
      break;
    default:
      break;
  }
  return operand;
}

struct Builder {
  RegexProgram* program;

  // False means the state table is full; *s is then -1 and must not be used as an index.
  bool state(int* s) {
    *s = program_state_new(program);
    return *s >= 0;
  }
  // An edge that is already listed counts as success, so false means only that the edge table is
  // full.
  bool epsilon(int from, int to) {
    return program_edge_emit(program, from, to, RE_EPSILON, regex_operand_none()) != 0;
  }
  bool build(const RegexNode* node, int* start, int* end);
  bool counted(const RegexNode* node, int* start, int* end);
};

// Children are built into locals, so *start and *end are written only on success. A failure leaves
// the states and edges added so far in the program. Recursion goes as deep as the tree, and a long
// concatenation is deep on its left side.
bool Builder::build(const RegexNode* node, int* start, int* end) {
  int a, b, cs, ce, ls, le, rs, re;
  switch (node->kind) {
    case RN_OPTIONAL:
      if (!build(node->child.get(), &cs, &ce) || !state(&a) || !state(&b)) return false;
      if (!epsilon(a, b) || !epsilon(a, cs) || !epsilon(ce, b)) return false;
      *start = a, *end = b;
      return true;
    case RN_PLUS:
      // The operand's own states serve as start and end; the edge back from its end to its start
      // allows further passes.
      if (!build(node->child.get(), &cs, &ce) || !epsilon(ce, cs)) return false;
      *start = cs, *end = ce;
      return true;
    case RN_STAR:
      // One state is both entry and exit: passing straight through it is zero repetitions, and
      // each pass returns to it.
      if (!build(node->child.get(), &cs, &ce) || !state(&a)) return false;
      if (!epsilon(a, cs) || !epsilon(ce, a)) return false;
      *start = a, *end = a;
      return true;
    case RN_COUNTED:
      return counted(node, start, end);
    case RN_ALT:
      if (!build(node->left.get(), &ls, &le) || !build(node->right.get(), &rs, &re)) return false;
      if (!state(&a) || !state(&b)) return false;
      if (!epsilon(a, ls) || !epsilon(a, rs) || !epsilon(le, b) || !epsilon(re, b)) return false;
      *start = a, *end = b;
      return true;
    case RN_CONCAT:
      if (!build(node->left.get(), &ls, &le) || !build(node->right.get(), &rs, &re)) return false;
      if (!epsilon(le, rs)) return false;
      *start = ls, *end = re;
      return true;
    case RN_GROUP:
      if (!build(node->child.get(), &cs, &ce) || !state(&a) || !state(&b)) return false;
      if (!program_edge_emit(program, a, cs, RE_GROUP_OPEN, regex_operand_none()) ||
          !program_edge_emit(program, ce, b, RE_GROUP_CLOSE, regex_operand_none()))
        return false;
      *start = a, *end = b;
      return true;
    default:  // leaves, assertions and back-references
      if (!state(&a) || !state(&b)) return false;
      if (!program_edge_emit(program, a, b, leaf_edge(node->kind), leaf_operand(node)))
        return false;
      *start = a, *end = b;
      return true;
  }
}

// Each repetition is a fresh copy of the child. For x{2,4}, two copies are chained from a, the
// second one's end gets an edge to b, and two more copies follow, each with its own exit to b.
// With x{0} the child is never built and only a to b remains.
bool Builder::counted(const RegexNode* node, int* start, int* end) {
  int a, b, cs, ce;
  if (!state(&a) || !state(&b)) return false;
  int cur = a;
  // Signed counters: the parser keeps both counts within a signed 32-bit int.
  const int min = static_cast<int>(node->min);
  // Every copy adds at least one state, so a huge minimum stops at the full state table instead of
  // running to its count.
  for (int i = 0; i < min; ++i) {
    if (!build(node->child.get(), &cs, &ce) || !epsilon(cur, cs)) return false;
    cur = ce;
  }
  if (!epsilon(cur, b)) return false;
  // Tested before the cast below, since the parser's int limit covers only maxima read from the
  // pattern. x{2,} takes a third copy that loops on itself.
  if (node->max == REGEX_NO_MAXIMUM) {
    if (!build(node->child.get(), &cs, &ce)) return false;
    if (!epsilon(cur, cs) || !epsilon(ce, b) || !epsilon(ce, cs)) return false;
  } else {
    const int max = static_cast<int>(node->max);
    for (int i = min; i < max; ++i) {
      if (!build(node->child.get(), &cs, &ce)) return false;
      if (!epsilon(cur, cs) || !epsilon(ce, b)) return false;
      cur = ce;
    }
  }
  *start = a, *end = b;
  return true;
}

}  // namespace

// Returns 0 when a table became full, with *start and *end untouched. No state is marked accepting
// here.
int program_build_recursive(const RegexNode* node, RegexProgram* program, int* start, int* end) {
  Builder builder{program};
  return builder.build(node, start, end) ? 1 : 0;
}
