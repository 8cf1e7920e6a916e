#include "regex/live_sets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "regex/bit_words.h"
#include "regex/compiled.h"
#include "regex/edges_into.h"
#include "regex/reference/matcher.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/compiled_pattern.h"
#include "tests/regex/failing_allocation.h"

namespace {

EdgesInto zero_width_into(const RegexProgram& program) {
  return edges_into_make(program, edge_kinds(RE_TEXT_START, RE_GROUP_CLOSE));
}

// The sets from the end down to position 0, each as the text of its
// program states' bits ("1" live).
std::vector<std::string> sets_down(LiveSets& sets, const RegexProgram& program,
                                   const std::string& text, int end, bool stop) {
  const auto* t = reinterpret_cast<const unsigned char*>(text.c_str());
  sets.begin(stop);
  std::vector<std::string> rows(static_cast<std::size_t>(end) + 1);
  int id = sets.at_end(t, end);
  for (int p = end;; --p) {
    std::string& row = rows[static_cast<std::size_t>(p)];
    for (int s = 0; s < program.state_count; ++s) row += bit_test(sets.set(id), s) ? '1' : '0';
    if (p == 0) break;
    id = sets.before(id, t, p - 1);
  }
  return rows;
}

// Every state's bit at every position against the exhaustive walk run from
// that state there: live exactly when the walk, with the end as limit,
// reaches the end. The walk refuses a group's close with no open before
// it, which a walk from inside a group meets; with every close made an
// open, it reaches what the program's edges reach. Strings, word tests,
// anchors and groups, with and without stopping at an accept, and every
// end a text has.
TEST(LiveSetsTest, SetsHoldTheStatesFromWhichTheWalkReachesTheEnd) {
  const char* const patterns[] = {
      "x([ab ]*)y",     "(ab|abc)*(c|bcd)", "\\<(a+)\\>( b)*", "^(a|b)*$", "(a*)(b?)a",
      "a(bab|ba)*b\\B", "(\\y|a)*b",        "((a|b)c)*",       "a*",
  };
  const char* const texts[] = {"xab by", "ababcbcd", "a ab b aa", "abab", "aabab", "abababb"};
  for (const char* pattern : patterns) {
    RegexPtr regex = compiled(pattern);
    ASSERT_TRUE(regex);
    const RegexProgram& program = *regex->program;
    const EdgesInto into = zero_width_into(program);
    LiveSets sets(program, into);
    ProgramPtr opened = program_compact(program);
    ASSERT_TRUE(opened);
    for (int e = 0; e < opened->edge_count; ++e)
      if (opened->edges[e].kind == RE_GROUP_CLOSE) opened->edges[e].kind = RE_GROUP_OPEN;
    for (const char* text : texts) {
      const std::string s = text;
      for (const bool stop : {false, true})
        for (int end = 0; end <= static_cast<int>(s.size()); ++end) {
          const std::vector<std::string> rows = sets_down(sets, program, s, end, stop);
          for (int p = 0; p <= end; ++p) {
            std::string walked;
            for (int u = 0; u < program.state_count; ++u)
              walked += program_run(*opened, stop ? REGEX_STOP_AT_ACCEPT : 0, text, p, end, u,
                                    nullptr) == end
                            ? '1'
                            : '0';
            ASSERT_EQ(rows[static_cast<std::size_t>(p)], walked)
                << pattern << " on «" << s << "» end " << end << " at " << p << " stop " << stop;
          }
        }
    }
  }
}

// A cache too small for the sets a text meets starts over many times and
// gives the same sets as one that holds them all, also when a set handed
// back as bits (as the replay does at a block's edge) was dropped.
TEST(LiveSetsTest, CacheThatFillsStartsOverWithTheSameSets) {
  // The states of the counted copies live where the byte some way on is an
  // "a": a set for each spelling of the next six bytes.
  RegexPtr regex = compiled("x(a|b){6}a(a|b\\B)*y");
  ASSERT_TRUE(regex);
  const RegexProgram& program = *regex->program;
  const EdgesInto into = zero_width_into(program);
  std::mt19937 random(20261225);
  std::string text = "x";
  for (int i = 0; i < 4000; ++i) text += "ab"[random() % 2];
  text += "y";
  const auto* t = reinterpret_cast<const unsigned char*>(text.c_str());
  const int end = static_cast<int>(text.size());
  LiveSets roomy(program, into);
  LiveSets tight(program, into, 400);
  roomy.begin(false);
  tight.begin(false);
  int a = roomy.at_end(t, end);
  int b = tight.at_end(t, end);
  const int words = roomy.words();
  for (int p = end - 1; p >= 0; --p) {
    a = roomy.before(a, t, p);
    if (p % 97 == 0) {
      const std::vector<std::uint64_t> kept(tight.set(b), tight.set(b) + words);
      b = tight.find(kept.data());
    }
    b = tight.before(b, t, p);
    ASSERT_TRUE(std::equal(roomy.set(a), roomy.set(a) + words, tight.set(b))) << "at " << p;
  }
  EXPECT_EQ(roomy.resets(), 0);
  EXPECT_GT(tight.resets(), 2);
}

// A step whose new set cannot get its room fails with std::bad_alloc and
// leaves the cache as it was: the replay then hands its call to the walk,
// and the pattern's next replay takes the same cache up again. Here the
// first allocation of every step fails, each time the pool, the steps or
// the table would grow, and the step is then made again.
TEST(LiveSetsTest, AStepThatCannotGrowTheCacheLeavesItWhole) {
  RegexPtr regex = compiled("x(a|b){6}a(a|b\\B)*y");
  ASSERT_TRUE(regex);
  const RegexProgram& program = *regex->program;
  const EdgesInto into = zero_width_into(program);
  std::mt19937 random(20261225);
  std::string text = "x";
  for (int i = 0; i < 4000; ++i) text += "ab"[random() % 2];
  text += "y";
  const auto* t = reinterpret_cast<const unsigned char*>(text.c_str());
  const int end = static_cast<int>(text.size());
  LiveSets roomy(program, into);
  LiveSets failing(program, into);
  roomy.begin(false);
  failing.begin(false);
  int a = roomy.at_end(t, end);
  int b = failing.at_end(t, end);
  const int words = roomy.words();
  int failures = 0;
  for (int p = end - 1; p >= 0; --p) {
    a = roomy.before(a, t, p);
    allocation_fail_at(1);
    try {
      const int made = failing.before(b, t, p);
      allocation_fail_at(0);
      b = made;
    } catch (const std::bad_alloc&) {
      allocation_fail_at(0);
      ++failures;
      b = failing.before(b, t, p);
    }
    ASSERT_TRUE(std::equal(roomy.set(a), roomy.set(a) + words, failing.set(b))) << "at " << p;
  }
  EXPECT_GT(failures, 5) << "the cache grew too seldom for the failures to tell";
}

}  // namespace
