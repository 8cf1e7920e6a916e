/*
 * Pins the exact programs built from patterns: program_from builds one and program_text turns its
 * states into strings to compare. Further tests cover strings shared between counted copies and
 * the limit on states.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/regex/program_text.h"

namespace {

struct Case {
  std::string pattern;
  int start;
  int end;
  // One entry per state, in number order: its edges as label>target, separated by spaces. An e
  // edge consumes nothing; an empty entry is a state with no way out.
  std::vector<std::string> states;
};

TEST(BuildTest, ProgramStructure) {
  // In a{2,4} each copy adds two states to the outer 0 and 1. States 5 and 7, after the second and
  // third copy, have an extra e>1 to leave early.
  const std::vector<Case> cases = {
      {"", 0, 1, {"e>1", ""}},
      {"a", 0, 1, {"a>1", ""}},
      {"a++", 0, 1, {"a>1", "e>0"}},
      {"a|b", 4, 5, {"a>1", "e>5", "b>3", "e>5", "e>2 e>0", ""}},
      {"ab", 0, 3, {"a>1", "e>2", "b>3", ""}},
      {"abc", 0, 3, {"\"ab\">1", "e>2", "c>3", ""}},
      {"a?", 2, 3, {"a>1", "e>3", "e>0 e>3", ""}},
      {"a*", 2, 2, {"a>1", "e>2", "e>0"}},
      {"(a*)", 3, 4, {"a>1", "e>2", ")>4 e>0", "(>2", ""}},
      {"a{2,4}", 0, 1, {"e>2", "", "a>3", "e>4", "a>5", "e>6 e>1", "a>7", "e>8 e>1", "a>9", "e>1"}},
      {"a{2,}", 0, 1, {"e>2", "", "a>3", "e>4", "a>5", "e>6 e>1", "a>7", "e>6 e>1"}},
      {"a{0}", 0, 1, {"e>1", ""}},
      {"^$\\<\\>\\B\\y",
       0,
       11,
       {"^>1", "e>2", "$>3", "e>4", "\\<>5", "e>6", "\\>>7", "e>8", "\\B>9", "e>10", "\\y>11", ""}},
      {"(a)\\1", 2, 5, {"a>1", ")>3", "(>0", "e>4", "\\1>5", ""}},
      {"~x.\\w[a]", 0, 7, {"~x>1", "e>2", ".>3", "e>4", "\\w>5", "e>6", "[]>7", ""}},
  };
  for (const auto& c : cases) {
    Built b = program_from(c.pattern, false);
    ASSERT_TRUE(b.build_ok) << c.pattern;
    EXPECT_EQ(b.start, c.start) << c.pattern;
    EXPECT_EQ(b.end, c.end) << c.pattern;
    EXPECT_EQ(program_text(*b.first), c.states) << c.pattern;
  }
}

TEST(BuildTest, CountedCopiesShareTheNodesString) {
  Built b = program_from("(abc){3}", false);
  ASSERT_TRUE(b.build_ok);
  const unsigned char* shared = nullptr;
  int strings = 0;
  for (int e = 0; e < b.first->edge_count; ++e) {
    if (b.first->edges[e].kind != RE_STRING) continue;
    if (!shared) shared = b.first->edges[e].operand.string;
    EXPECT_EQ(b.first->edges[e].operand.string, shared);
    ++strings;
  }
  // Each copy has one string edge, for ab, as c gets its own edge. The count also proves that the
  // loop compared something.
  EXPECT_EQ(strings, 3);
}

TEST(BuildTest, StateTableThreshold) {
  Built fits = program_from("a{249}", false);
  EXPECT_TRUE(fits.build_ok);
  // Two outer states and two per copy: 2 + 2 * 249 = 500. Another copy would need 502.
  EXPECT_EQ(fits.first->state_count, 500);
  EXPECT_FALSE(program_from("a{250}", false).build_ok);
  // Large counts fail quickly: copies stop when the table is full.
  EXPECT_FALSE(program_from("a{2147483647}", false).build_ok);
  EXPECT_FALSE(program_from("a{0,2147483647}", false).build_ok);
  EXPECT_FALSE(program_from("(a{1000}){1000}", false).build_ok);
}

}  // namespace
