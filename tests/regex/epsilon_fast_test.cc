#include "regex/epsilon_fast.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "regex/reference/epsilon.h"
#include "regex/regex.h"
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
      "a" + repeated("*", 498),            // an empty path through all 500 states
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

// Runs body on a thread whose stack holds `bytes`; false when no such
// thread could be made.
bool on_small_stack(std::size_t bytes, void* (*body)(void*)) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  const bool made = pthread_attr_setstacksize(&attr, bytes) == 0 &&
                    pthread_create(&thread, &attr, body, nullptr) == 0;
  pthread_attr_destroy(&attr);
  return made && pthread_join(thread, nullptr) == 0;
}

void* stars_compile_and_match(void*) {
  const std::string pattern = "a" + repeated("*", 498);
  int error = -1;
  Regex* regex = regex_compile(pattern.c_str(), 0, &error);
  int status = -1;
  const int end =
      regex ? regex_match_bounded(regex, REGEX_STOP_AT_ACCEPT, "aaa", 0, nullptr, &status) : -9;
  regex_free(regex);
  std::exit(error == 0 && end == 0 && status == REGEX_COMPLETE ? 0 : 2);
}

// The walk over empty paths follows a run of stars through every state: its
// depth must not be the call stack's. A crash here is the child's death.
TEST(EpsilonFastTest, LongEmptyPathsNeedNoDeepStack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!on_small_stack(64 * 1024, stars_compile_and_match)) std::exit(3);
      },
      ::testing::ExitedWithCode(0), "")
      << "compiling a run of 498 stars on a 64 KB stack crashed (exit 2: wrong result, 3: no "
         "thread)";
}

}  // namespace
