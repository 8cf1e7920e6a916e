
/*
 * Checks the reference elimination of empty edges against small programs worked out by hand. Most
 * tests take both programs from one pattern, the built one and the one elimination fills, and
 * compare edges and flags state by state. The last builds only the first program and calls the
 * separate steps itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/reference/epsilon.h"
#include "tests/regex/program_text.h"

namespace {

// States come out in ascending order, so the expected lists must be ascending too.
std::vector<int> flagged(const RegexProgram& p, unsigned char flag) {
  std::vector<int> states;
  for (int s = 0; s < p.state_count; ++s)
    if (p.state_flags[s] & flag) states.push_back(s);
  return states;
}

// The index into states is the state number; an empty string is a state without edges.
struct Case {
  std::string pattern;
  std::vector<std::string> states;
  std::vector<int> accepting;
  std::vector<int> entries;
};

TEST(EpsilonTest, MatchingProgramStructure) {
  // Edge order and repeats count: "y*?\\w" expects \\w>6 twice in state 3, but "y*?." expects .>6
  // there once.
  const std::vector<Case> cases = {
      {"", {"", ""}, {0, 1}, {0}},
      {"a*", {"", "a>1", "a>1"}, {1, 2}, {1, 2}},
      {"a|b", {"", "", "", "", "a>1 b>3", ""}, {1, 3, 5}, {1, 3, 4}},
      {"ab*c", {"a>1", "b>3 c>6", "", "b>3 c>6", "", "", ""}, {6}, {0, 1, 3, 6}},
      {"\\w\\w\\w", {"\\w>1 \\w>1", "\\w>3", "", "\\w>5", "", ""}, {5}, {0, 1, 3, 5}},
      {"y*?\\w", {"", "y>1 \\w>6", "", "\\w>6 y>1 \\w>6", "", "", ""}, {6}, {1, 3, 6}},
      {"y*?.", {"", "y>1 .>6", "", "y>1 .>6", "", "", ""}, {6}, {1, 3, 6}},
      {"(a)", {"a>1", ")>3", "(>0", ""}, {3}, {0, 1, 2, 3}},
  };
  for (const auto& c : cases) {
    Built b = program_from(c.pattern, true);
    ASSERT_TRUE(b.eliminate_ok) << c.pattern;
    const RegexProgram& m = *b.second;
    EXPECT_EQ(m.state_count, b.first->state_count) << c.pattern;
    EXPECT_EQ(program_text(m), c.states) << c.pattern;
    EXPECT_EQ(flagged(m, RS_ACCEPT), c.accepting) << c.pattern;
    EXPECT_EQ(flagged(m, RS_ENTRY), c.entries) << c.pattern;
    EXPECT_TRUE(flagged(*b.first, RS_ON_PATH).empty()) << c.pattern;
    for (int e = 0; e < m.edge_count; ++e) EXPECT_NE(m.edges[e].kind, RE_EPSILON) << c.pattern;
  }
}

TEST(EpsilonTest, ClosureEdgeTableThreshold) {
  std::string pattern;
  for (int i = 0; i < 54; ++i) pattern += "a?";
  Built fits = program_from(pattern, true);
  ASSERT_TRUE(fits.eliminate_ok);
  // Each copy reaches its own edge and those of all later copies: 54 + 53 + ... + 1 = 1485. A 55th
  // copy would need 1540.
  EXPECT_EQ(fits.second->edge_count, 54 * 55 / 2);
  Built over = program_from(pattern + "a?", true);
  // The larger pattern must still build, so that the failure comes from elimination.
  ASSERT_TRUE(over.build_ok);
  EXPECT_EQ(over.first->state_count, 220);
  EXPECT_EQ(over.first->edge_count, 274);
  EXPECT_FALSE(over.eliminate_ok);
}

TEST(EpsilonTest, StepsCanBeRunOnTheirOwn) {
  Built b = program_from("a?b", false);
  ASSERT_TRUE(b.build_ok);
  // Elimination has not run here, so the end state is marked accepting by hand before the check
  // looks for it.
  b.first->state_flags[b.end] |= RS_ACCEPT;
  EXPECT_EQ(epsilon_accept_check(b.first.get(), b.start), 0);  // "b" must be consumed
  EXPECT_EQ(epsilon_accept_check(b.first.get(), b.end), 1);
  int error = 0;
  ProgramPtr second = program_new(&error);
  second->state_count = b.first->state_count;
  EXPECT_EQ(state_closure_copy(b.first.get(), second.get(), b.start, b.start), 1);
  EXPECT_EQ(program_text(*second)[b.start], "b>5 a>1");
}

}  // namespace
