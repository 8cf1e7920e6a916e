/*
 * Checks the state and edge tables of a regex program and the passes that shrink one. The first
 * tests fill programs by hand through program_state_new and program_edge_emit, then read the raw
 * tables to pin their capacity, the folding of duplicate edges and the order of edge lists. The
 * later tests prune or compact programs, hand-built or made from patterns, and check which states
 * survive, how they are renumbered and who holds the operands. A hand-built program gets its
 * states before its edges, because an edge names its source and target by state number.
 */
#include "regex/program.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "regex/error.h"
#include "regex/reference/compile.h"
#include "regex/regex_ptr.h"
#include "regex/set.h"
#include "tests/regex/program_text.h"

namespace {

// Sets only the character; the other fields stay as regex_operand_none gives them, so operands
// made here differ in nothing but their character.
RegexOperand char_operand(unsigned char c) {
  RegexOperand o = regex_operand_none();
  o.character = c;
  return o;
}

TEST(ProgramTest, NewProgramIsEmpty) {
  int error = 0;
  ProgramPtr p = program_new(&error);
  ASSERT_TRUE(p);
  EXPECT_EQ(error, REGEX_ERR_NONE);
  EXPECT_EQ(p->state_count, 0);
  EXPECT_EQ(p->edge_count, 0);
  // Covers the whole table, not just the first state_count entries. A list ends at -1, so an
  // unused head must hold -1: a 0 there would name edge 0.
  for (int s = 0; s < REGEX_MAX_STATES; ++s) {
    EXPECT_EQ(p->edge_heads[s], -1);
    EXPECT_EQ(p->state_flags[s], 0);
  }
}

TEST(ProgramTest, StateTableHolds500States) {
  int error = 0;
  ProgramPtr p = program_new(&error);
  // States are numbered in the order of the calls, from 0, so call s returns s. Once the table is
  // full the call returns -1 and leaves state_count as it was.
  for (int s = 0; s < REGEX_MAX_STATES; ++s) ASSERT_EQ(program_state_new(p.get()), s);
  EXPECT_EQ(program_state_new(p.get()), -1);
  EXPECT_EQ(p->state_count, REGEX_MAX_STATES);
}

TEST(ProgramTest, EdgeTableHolds1500EdgesAndDuplicatesStillSucceedWhenFull) {
  int error = 0;
  ProgramPtr p = program_new(&error);
  program_state_new(p.get());
  // RE_WORD is a kind whose equal edges are not folded, as DuplicateRules shows, so repeating one
  // self-loop fills all 1500 slots. With a folding kind such as RE_ANY, edge_count would stop at
  // 1.
  for (int i = 0; i < REGEX_MAX_EDGES; ++i)
    ASSERT_EQ(program_edge_emit(p.get(), 0, 0, RE_WORD, regex_operand_none()), 1);
  EXPECT_EQ(p->edge_count, REGEX_MAX_EDGES);
  // Another kind matches nothing in the list and needs a slot of its own, so it fails with 0 and
  // must not move edge_count.
  EXPECT_EQ(program_edge_emit(p.get(), 0, 0, RE_DIGIT, regex_operand_none()), 0);
  EXPECT_EQ(p->edge_count, REGEX_MAX_EDGES);
  // The newest edge is first in the list; the table is full but a duplicate is found.
  p->edges[p->edge_heads[0]].kind = RE_ANY;
  // The head edge already has target 0 and an empty operand, so after the change of kind it equals
  // this one. A result of 1 therefore means that the edge is in the program, not that a slot was
  // used.
  EXPECT_EQ(program_edge_emit(p.get(), 0, 0, RE_ANY, regex_operand_none()), 1);
}

// Each case emits two edges from state 0 and reads the outcome from edge_count: 1 if the second
// was folded into the first, 2 if both were stored. The emits return 1 either way, so their
// results cannot tell the two apart.
TEST(ProgramTest, DuplicateRules) {
  // The first byte is the length, the characters follow. ab1 and ab2 hold equal bytes at different
  // addresses, which separates a comparison of contents from one of pointers.
  static const unsigned char ab1[] = {2, 'a', 'b'};
  static const unsigned char ab2[] = {2, 'a', 'b'};
  static const unsigned char ac[] = {2, 'a', 'c'};
  static const unsigned char abc[] = {3, 'a', 'b', 'c'};
  RegexSet set1, set2;
  auto op_string = [](const unsigned char* s) {
    RegexOperand o = regex_operand_none();
    o.string = s;
    return o;
  };
  auto op_set = [](const RegexSet* s) {
    RegexOperand o = regex_operand_none();
    o.set = s;
    return o;
  };
  auto op_group = [](int g) {
    RegexOperand o = regex_operand_none();
    o.group = g;
    return o;
  };
  struct Case {
    RegexEdgeKind kind1;
    RegexOperand op1;
    // Targets must be 0 or 1, as the loop below creates just two states for a case.
    int target1;
    RegexEdgeKind kind2;
    RegexOperand op2;
    int target2;
    bool duplicate;
  } cases[] = {
      {RE_CHAR, char_operand('a'), 1, RE_CHAR, char_operand('a'), 1, true},
      {RE_CHAR, char_operand('a'), 1, RE_CHAR, char_operand('b'), 1, false},
      {RE_CHAR, char_operand('a'), 1, RE_CHAR, char_operand('a'), 0, false},
      {RE_CHAR, char_operand('a'), 1, RE_NOT_CHAR, char_operand('a'), 1, false},
      {RE_NOT_CHAR, char_operand('a'), 1, RE_NOT_CHAR, char_operand('a'), 1, true},
      {RE_STRING, op_string(ab1), 1, RE_STRING, op_string(ab2), 1, true},  // contents compared
      {RE_STRING, op_string(ab1), 1, RE_STRING, op_string(ac), 1, false},
      {RE_STRING, op_string(ab1), 1, RE_STRING, op_string(abc), 1, false},
      {RE_SET, op_set(&set1), 1, RE_SET, op_set(&set1), 1, true},
      {RE_SET, op_set(&set1), 1, RE_SET, op_set(&set2), 1, false},  // equal sets, not the same
      {RE_BACKREF, op_group(0), 1, RE_BACKREF, op_group(0), 1, true},
      {RE_BACKREF, op_group(0), 1, RE_BACKREF, op_group(1), 1, false},
      {RE_ANY, regex_operand_none(), 1, RE_ANY, regex_operand_none(), 1, true},
      {RE_EPSILON, regex_operand_none(), 1, RE_EPSILON, regex_operand_none(), 1, true},
      {RE_TEXT_START, regex_operand_none(), 1, RE_TEXT_START, regex_operand_none(), 1, true},
      {RE_GROUP_CLOSE, regex_operand_none(), 1, RE_GROUP_CLOSE, regex_operand_none(), 1, true},
      {RE_WORD, regex_operand_none(), 1, RE_WORD, regex_operand_none(), 1, false},
      {RE_NOT_SPACE, regex_operand_none(), 1, RE_NOT_SPACE, regex_operand_none(), 1, false},
  };
  for (const auto& c : cases) {
    int error = 0;
    // A fresh program for each case, or an edge left by an earlier one could be taken for the
    // duplicate.
    ProgramPtr p = program_new(&error);
    program_state_new(p.get());
    program_state_new(p.get());
    ASSERT_EQ(program_edge_emit(p.get(), 0, c.target1, c.kind1, c.op1), 1);
    ASSERT_EQ(program_edge_emit(p.get(), 0, c.target2, c.kind2, c.op2), 1);
    EXPECT_EQ(p->edge_count, c.duplicate ? 1 : 2)
        << "kinds " << int(c.kind1) << "," << int(c.kind2);
  }
}

// The two x edges agree in kind, operand and target but leave different states. Folding the second
// into the first would cut state 1 off from state 2, so both must stay.
TEST(ProgramTest, DuplicateSearchLooksOnlyAtTheSourceList) {
  int error = 0;
  ProgramPtr p = program_new(&error);
  for (int i = 0; i < 3; ++i) program_state_new(p.get());
  program_edge_emit(p.get(), 0, 2, RE_CHAR, char_operand('x'));
  program_edge_emit(p.get(), 1, 2, RE_CHAR, char_operand('x'));
  program_edge_emit(p.get(), 0, 1, RE_CHAR, char_operand('y'));
  // A new edge goes to the front of its list: state 0 was given x and then y, and reads y first.
  // State 2 has no edges and yields an empty string.
  EXPECT_EQ(program_text(*p), (std::vector<std::string>{"y>1 x>2", "x>2", ""}));
}

}  // namespace

namespace {

// Every state of the program reached from the start, and every one reaching
// an accepting state.
bool no_dead_states(const RegexProgram& p, int start) {
  const auto n = static_cast<std::size_t>(p.state_count);
  std::vector<char> forward(n, 0);
  // Forward pass, depth first with an explicit stack. A state is marked when it is pushed, so it
  // is pushed at most once and cycles come to an end.
  std::vector<int> stack{start};
  forward[start] = 1;
  while (!stack.empty()) {
    const int u = stack.back();
    stack.pop_back();
    for (int e = p.edge_heads[u]; e != -1; e = p.edges[e].next)
      if (!forward[p.edges[e].target]) {
        forward[p.edges[e].target] = 1;
        stack.push_back(p.edges[e].target);
      }
  }
  std::vector<char> useful(n, 0);
  for (int u = 0; u < p.state_count; ++u) useful[u] = (p.state_flags[u] & RS_ACCEPT) != 0;
  // Edges cannot be followed backwards, so usefulness spreads by repeated sweeps until one changes
  // nothing. For 0>1>2 with 2 accepting, the first sweep marks 1 (state 0 was looked at too
  // early), the second marks 0 and the third ends the loop.
  for (bool changed = true; changed;) {
    changed = false;
    for (int u = 0; u < p.state_count; ++u)
      for (int e = p.edge_heads[u]; e != -1 && !useful[u]; e = p.edges[e].next)
        if (useful[p.edges[e].target]) useful[u] = changed = true;
  }
  for (std::size_t u = 0; u < n; ++u)
    if (!forward[u] || !useful[u]) return false;
  return true;
}

// Elimination leaves states that nothing reaches any more; the kept program
// has none of them, and fewer states than the reference's, which keeps them.
TEST(ProgramTest, CompiledProgramsHaveNoDeadStates) {
  int with_dead = 0;
  for (const char* pattern :
       {".*\\.(sh|bash|ksh|zsh)|(.*[/:])?\\.(bashrc|bash_profile|profile|zshrc)",
        ".*\\.(cc|cpp|cxx|hh|hpp|hxx|ipp|tcc|C|H)", "(a|b)*c?d+", "x(y|z)*"}) {
    SCOPED_TRACE(pattern);
    int error = 0;
    RegexPtr fast(regex_compile(pattern, 0, &error));
    RegexPtr reference(regex_compile_reference(pattern, 0, &error));
    ASSERT_TRUE(fast && reference);
    const RegexProgram& kept = regex_program_of(fast.get());
    const RegexProgram& all = regex_program_of(reference.get());
    EXPECT_TRUE(no_dead_states(kept, regex_start_of(fast.get())));
    // The strict comparison is made only where the reference has dead states; without any, equal
    // counts would be correct.
    if (!no_dead_states(all, regex_start_of(reference.get()))) {
      EXPECT_LT(kept.state_count, all.state_count);
      ++with_dead;
    }
  }
  EXPECT_GT(with_dead, 0) << "no pattern left dead states: the pruning went untested";
}

// Dead both ways: a state that leads to the accept but that the start never
// reaches goes, as does one the start reaches that leads nowhere. What stays
// keeps its order, its flags and its edges' order.
TEST(ProgramTest, PruningDropsStatesTheStartDoesNotReachAndDeadEnds) {
  int error = 0;
  ProgramPtr p = program_new(&error);
  ASSERT_TRUE(p);
  for (int i = 0; i < 5; ++i) program_state_new(p.get());
  // 1 is the start, 3 accepts; 0 only leads to 3, 4 is reached but a dead end.
  p->state_flags[3] = RS_ACCEPT;
  ASSERT_TRUE(program_edge_emit(p.get(), 0, 3, RE_CHAR, char_operand('u')));
  ASSERT_TRUE(program_edge_emit(p.get(), 1, 2, RE_CHAR, char_operand('a')));
  ASSERT_TRUE(program_edge_emit(p.get(), 1, 4, RE_CHAR, char_operand('d')));
  ASSERT_TRUE(program_edge_emit(p.get(), 2, 3, RE_CHAR, char_operand('b')));
  ASSERT_TRUE(program_edge_emit(p.get(), 2, 3, RE_CHAR, char_operand('c')));
  int start = -1;
  // Survivors are renumbered in their old order: 1, 2 and 3 become 0, 1 and 2. The start's new
  // number comes back through the last argument.
  ProgramPtr kept = program_prune(*p, 1, &start);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->state_count, 3) << "states 1, 2 and 3 are live, 0 and 4 dead";
  EXPECT_EQ(start, 0);
  EXPECT_EQ(kept->state_flags[0], 0);
  EXPECT_EQ(kept->state_flags[1], 0);
  EXPECT_EQ(kept->state_flags[2], RS_ACCEPT);
  // A state's edges, as (character, target), in their list's order.
  const auto edges_of = [](const RegexProgram& program, int u) {
    std::vector<std::pair<int, int>> edges;
    for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next)
      edges.emplace_back(program.edges[e].operand.character, program.edges[e].target);
    return edges;
  };
  // Of the five edges, u goes with its source 0 and d with its target 4; a, b and c remain.
  EXPECT_EQ(kept->edge_count, 3);
  EXPECT_EQ(edges_of(*kept, 0), (std::vector<std::pair<int, int>>{{'a', 1}}));
  // Old state 2 is new state 1, and both its edges led to 3, which is now 2. Only the targets are
  // rewritten, so the comparison also covers the order of the edges for b and c.
  std::vector<std::pair<int, int>> renumbered = edges_of(*p, 2);
  for (auto& edge : renumbered) edge.second = 2;
  EXPECT_EQ(edges_of(*kept, 1), renumbered);
  EXPECT_TRUE(edges_of(*kept, 2).empty());
}

// A program with no way to an accept keeps its start alone.
TEST(ProgramTest, PruningAProgramThatCannotAcceptKeepsTheStart) {
  int error = 0;
  ProgramPtr p = program_new(&error);
  ASSERT_TRUE(p);
  // No state gets RS_ACCEPT, so no state is useful, the start included. It stays all the same to
  // give the result a valid start, while its edge goes along with state 2.
  for (int i = 0; i < 3; ++i) program_state_new(p.get());
  ASSERT_TRUE(program_edge_emit(p.get(), 1, 2, RE_CHAR, char_operand('a')));
  ASSERT_TRUE(program_edge_emit(p.get(), 2, 0, RE_CHAR, char_operand('b')));
  int start = -1;
  ProgramPtr kept = program_prune(*p, 1, &start);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->state_count, 1);
  EXPECT_EQ(kept->edge_count, 0);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(kept->edge_heads[0], -1);
}

// A kept program holds its own copies of the string and set operands, so
// that it outlives the tree they came from.
TEST(ProgramTest, KeptProgramsHoldTheirOwnOperands) {
  Built b = program_from("x(abc|[d-f]gh)*[0-9]", true);
  ASSERT_TRUE(b.eliminate_ok);
  const RegexProgram& from = *b.second;
  int start = -1;
  ProgramPtr pruned = program_prune(from, b.start, &start);
  ProgramPtr compact = program_compact(from);
  ASSERT_TRUE(pruned && compact);
  // Lists each string or set operand as its address and a copy of its bytes. The copy of a string
  // includes the length byte, hence the + 1: a string of three characters takes four bytes.
  const auto operands = [](const RegexProgram& p) {
    std::vector<std::pair<const void*, std::string>> found;
    for (int e = 0; e < p.edge_count; ++e) {
      const RegexEdge& edge = p.edges[e];
      if (edge.kind == RE_STRING)
        found.emplace_back(edge.operand.string,
                           std::string(reinterpret_cast<const char*>(edge.operand.string),
                                       edge.operand.string[0] + 1u));
      else if (edge.kind == RE_SET)
        found.emplace_back(edge.operand.set, std::string(edge.operand.set->bits.begin(),
                                                         edge.operand.set->bits.end()));
    }
    return found;
  };
  const auto original = operands(from);
  // With nothing to compare, the loops below would pass without checking anything.
  ASSERT_FALSE(original.empty());
  for (const RegexProgram* kept : {pruned.get(), compact.get()}) {
    const auto copied = operands(*kept);
    ASSERT_FALSE(copied.empty());
    // Contents are looked up among all the originals, not at the same index, because a pass that
    // drops edges shifts the indexes of those behind them.
    for (const auto& [at, contents] : copied) {
      bool known = false;
      for (const auto& [old_at, old_contents] : original) {
        EXPECT_NE(at, old_at) << "an operand still points into the tree";
        known = known || contents == old_contents;
      }
      EXPECT_TRUE(known) << "an operand changed on the way";
    }
  }
  // Recorded while the sources still exist. The next assignment destroys what from refers to, so
  // from must not be used after it.
  const auto before = operands(*pruned);
  b = Built{};  // the tree and the first programs go
  EXPECT_EQ(operands(*pruned), before);
}

}  // namespace
