// The automaton: a RegexProgram of states and labelled edges, filled by
// Thompson construction. Each state's edge list holds the newest edge first
// and never two duplicates (class edges excepted). A program being built
// has room for the full limits; a kept one is cut to what it holds.
#ifndef FLATTEN_REGEX_PROGRAM_H
#define FLATTEN_REGEX_PROGRAM_H

#include <cstdint>
#include <memory>

#include "regex/regex.h"
#include "regex/set.h"

struct RegexNode;

enum RegexEdgeKind : std::uint8_t {
  RE_CHAR = 0,
  RE_NOT_CHAR = 1,
  RE_STRING = 2,
  RE_ANY = 3,
  RE_SET = 4,
  RE_WORD = 5,
  RE_NOT_WORD = 6,
  RE_DIGIT = 7,
  RE_NOT_DIGIT = 8,
  RE_SPACE = 9,
  RE_NOT_SPACE = 10,
  RE_EPSILON = 11,
  RE_TEXT_START = 12,
  RE_TEXT_END = 13,
  RE_WORD_START = 14,
  RE_WORD_END = 15,
  RE_NOT_BOUNDARY = 16,
  RE_BOUNDARY = 17,
  RE_GROUP_OPEN = 18,
  RE_GROUP_CLOSE = 19,
  RE_BACKREF = 20,
};

// One pointer-sized operand; the edge's kind says which member is in use.
union RegexOperand {
  std::uintptr_t none;
  unsigned char character;      // RE_CHAR, RE_NOT_CHAR
  const unsigned char* string;  // RE_STRING: length byte, then the characters
  const RegexSet* set;          // RE_SET
  int group;                    // RE_BACKREF
};

inline RegexOperand regex_operand_none() {
  return RegexOperand{0};
}

// Guard marks are not stored here: a run keeps them in its own context, so
// matching never writes into a compiled program.
struct RegexEdge {
  RegexEdgeKind kind;
  RegexOperand operand;
  int target;
  int next;
};

constexpr unsigned char RS_ACCEPT = 1;
constexpr unsigned char RS_ON_PATH = 2;
constexpr unsigned char RS_ENTRY = 4;

// Header and tables in one block (see program_new): edges, then the list
// heads, then the flags, each sized by its capacity; a kept program's
// string and set operands follow.
struct RegexProgram {
  int state_count = 0;
  int* edge_heads = nullptr;
  unsigned char* state_flags = nullptr;
  int edge_count = 0;
  RegexEdge* edges = nullptr;
  int state_capacity = 0;
  int edge_capacity = 0;
};

struct ProgramFree {
  void operator()(RegexProgram* program) const;
};
using ProgramPtr = std::unique_ptr<RegexProgram, ProgramFree>;

// An empty program with room for REGEX_MAX_STATES and REGEX_MAX_EDGES; null
// with *error set to 1 when it cannot be allocated. Only the list heads and
// flags are written: the edge table is filled as edges come.
ProgramPtr program_new(int* error);
// A copy with exactly the states and edges of `program`, for keeping, that
// holds its own copies of the string and set operands; null when it cannot
// be allocated.
ProgramPtr program_compact(const RegexProgram& program);

// A copy without the dead states: those not reached from `start`, and those
// from which no accepting state is reached (with every edge into them). No
// run can take them, so every match is as before. States keep their order
// and edges their order in every list; *new_start is the start's number in
// the copy, which holds its own operands as program_compact's does. Null
// when it cannot be allocated.
ProgramPtr program_prune(const RegexProgram& program, int start, int* new_start);

// Whether the program holds a back-reference edge, live or dead.
bool program_has_backref(const RegexProgram& program);
// The new state's number, or -1 when the state table is full.
int program_state_new(RegexProgram* program);
// 1 when stored or a duplicate exists, 0 when the edge table is full.
int program_edge_add(RegexProgram* program, int source, const RegexEdge& edge);
// As program_edge_add, for an edge known to be no duplicate: 1 when stored.
inline int program_edge_append(RegexProgram* program, int source, const RegexEdge& edge) {
  if (program->edge_count >= program->edge_capacity) return 0;
  RegexEdge& stored = program->edges[program->edge_count];
  stored = edge;
  stored.next = program->edge_heads[source];
  program->edge_heads[source] = program->edge_count++;
  return 1;
}
int program_edge_emit(RegexProgram* program, int source, int target, RegexEdgeKind kind,
                      RegexOperand operand);
// Appends the fragment of the tree; 1 with its start and end states, or 0
// when a table became full.
int program_build(const RegexNode* node, RegexProgram* program, int* start, int* end);

#endif  // FLATTEN_REGEX_PROGRAM_H
