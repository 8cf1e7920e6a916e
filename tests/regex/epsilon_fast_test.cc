#include "regex/epsilon_fast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/reference/epsilon.h"
#include "tests/regex/program_text.h"

namespace {

std::string repeated(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

struct Eliminated {
  int ok = 0;
  ProgramPtr second;
};

Eliminated eliminate(const std::string& pattern, bool fast) {
  Built b = program_from(pattern, false);
  Eliminated out;
  if (!b.build_ok) return out;
  int error = 0;
  out.second = program_new(&error);
  out.ok = fast ? program_epsilon_eliminate_fast(b.start, b.end, b.first.get(), out.second.get())
                : program_epsilon_eliminate(b.start, b.end, b.first.get(), out.second.get());
  for (int s = 0; s < b.first->state_count; ++s)
    EXPECT_EQ(b.first->state_flags[s] & RS_ON_PATH, 0) << pattern;
  return out;
}

// Patterns whose empty paths are many, or whose class edges are copied once
// per path, or whose copies fill the edge table part way: the fast walk must
// give the reference's program, or fail where it fails.
TEST(EpsilonFastTest, SameProgramAsTheExhaustiveWalks) {
  const std::vector<std::string> patterns = {
      "",
      "a*",
      "\\w\\w\\w",
      "y*?\\w",
      "((|)(|)(|)\\w)",
      "((|)(|)(|)(|)(|)(|)(|)(|)\\w\\d)",
      "(\\w|(|)(|)(|))*",  // the class edge is reached again only across the path
      "((\\w?)?(\\s|)*)*x",
      "(a|\\w)*(b|\\d)*",
      "(()|())*\\w",
      repeated("a??", 12) + "b",
      repeated("a?", 54),
      repeated("a?", 55),  // the closures need 1540 edges
      repeated("\\w?", 54),
      repeated("\\w?", 55),
      "(" + repeated("(|)", 10) + "\\w)",  // 1024 copies of one class edge
      "(" + repeated("(|)", 11) + "\\w)",  // 2048: too many
  };
  for (const std::string& pattern : patterns) {
    SCOPED_TRACE(pattern);
    Eliminated reference = eliminate(pattern, false);
    Eliminated fast = eliminate(pattern, true);
    ASSERT_TRUE(reference.second && fast.second);
    ASSERT_EQ(fast.ok, reference.ok);
    if (!reference.ok) continue;
    EXPECT_EQ(program_text(*fast.second), program_text(*reference.second));
    for (int s = 0; s < reference.second->state_count; ++s)
      EXPECT_EQ(fast.second->state_flags[s], reference.second->state_flags[s]) << s;
    EXPECT_EQ(fast.second->edge_count, reference.second->edge_count);
  }
}

TEST(EpsilonFastTest, ThresholdsOfTheEdgeTable) {
  // The last count of each unit that compiles, and the first that does not.
  // The class edge is copied once per empty path: 1024 copies fit, 2048 not.
  EXPECT_TRUE(eliminate("(" + repeated("(|)", 10) + "\\w)", true).ok);
  EXPECT_FALSE(eliminate("(" + repeated("(|)", 11) + "\\w)", true).ok);
  EXPECT_TRUE(eliminate(repeated("a?", 54), true).ok);
  EXPECT_FALSE(eliminate(repeated("a?", 55), true).ok);
}

// Exponentially many empty paths, which the exhaustive walks cannot finish.
TEST(EpsilonFastTest, PathologicalPatternsFinish) {
  const std::string diamonds = "(" + repeated("(|)", 60) + ")";
  Eliminated d = eliminate(diamonds, true);
  ASSERT_TRUE(d.ok);
  // Every state the group edges lead to ends at the close edge: one edge each.
  EXPECT_EQ(d.second->edge_count, 2);

  Eliminated lazy = eliminate(repeated("a??", 80) + "b", true);
  EXPECT_FALSE(lazy.ok);  // 81 + 80 + ... closure edges: far beyond 1500

  Eliminated classes = eliminate("(" + repeated("(|)", 60) + "\\w)", true);
  EXPECT_FALSE(classes.ok);  // 2^60 copies of the class edge
}

}  // namespace
