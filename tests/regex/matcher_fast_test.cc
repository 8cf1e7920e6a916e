#include "regex/matcher_fast.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "regex/reference/exhaustive.h"
#include "regex/reference/matcher.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/failing_allocation.h"
#include "tests/regex/program_text.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

RegexPtr compiled(const std::string& pattern) {
  int error = 0;
  RegexPtr regex(regex_compile(pattern.c_str(), 0, &error));
  EXPECT_TRUE(regex) << pattern << " error " << error;
  return regex;
}

Pairs pairs_of(const RegexCaptures& c) {
  Pairs out;
  for (int i = 0; i < c.count; ++i) out.emplace_back(c.pairs[i].start, c.pairs[i].length);
  return out;
}

Pairs runs(int from, int count) {
  Pairs out;
  for (int i = 0; i < count; ++i) out.emplace_back(from + i, 1);
  return out;
}

constexpr int kShort = REGEX_SHORTEST;
constexpr int kStop = REGEX_STOP_AT_ACCEPT;

// Where the replay must choose among paths the way the walk orders them:
// ties between ends, zero-width loops stopped by the mark guard, anchors
// inside repetitions, nested frames.
TEST(MatcherFastTest, CapturesOfThePathTheWalkReports) {
  struct Case {
    const char* pattern;
    const char* text;
    int flags;
    int end;
    Pairs pairs;
  } cases[] = {
      {"(a|ab)(c|bcd)", "abcd", 0, 4, {{0, 1}, {1, 3}}},
      {"(a|ab)(c|bcd)", "abcd", kShort, 3, {{0, 2}, {2, 1}}},
      {"(a*)(a*)", "aa", 0, 2, {{0, 2}, {2, 0}}},
      {"(a*)(a*)", "aa", kShort, 0, {{0, 0}, {0, 0}}},
      {"()*", "aa", 0, 0, {}},
      {"(a)*", "aaa", 0, 3, {{0, 1}, {1, 1}, {2, 1}}},
      {"((a)b)*", "abab", 0, 4, {{0, 2}, {2, 2}}},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij", 0, 10, runs(0, 9)},
      {"(^|a)*b", "aab", 0, 3, {{0, 0}, {0, 1}, {1, 1}}},
      {"(\\<|a)*(\\>|b)*", "ab", 0, 2, {{0, 0}, {0, 1}, {1, 1}}},
      {"(()|a)*", "aa", kShort, 0, {{0, 0}}},
      {"(a|())*x", "aax", 0, 3, {{0, 1}, {1, 1}, {2, 0}}},
      {"x.*", "xyz", kStop, 1, {}},
      {".*\\.cc?", "foo.cc", kStop, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.text + " flags " + std::to_string(c.flags));
    RegexPtr regex = compiled(c.pattern);
    ASSERT_TRUE(regex);
    RegexCaptures fast{};
    RegexCaptures reference{};
    const int end = regex_match(regex.get(), c.flags, c.text, 0, &fast);
    ASSERT_EQ(end, regex_match_reference(regex.get(), c.flags, c.text, 0, &reference));
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(pairs_of(fast), c.pairs);
    EXPECT_EQ(pairs_of(reference), c.pairs);
  }
}

// The search reuses the pairs earlier starts proved dead; a start that
// reaches such a pair still finds its own, later match.
TEST(MatcherFastTest, SearchAfterDeadStarts) {
  struct Case {
    const char* pattern;
    const char* text;
    int flags;
    int start;
    int length;
  } cases[] = {
      {"a*b", "aaaab", 0, 0, 5},     {"(a|b)*c", "ababx abc", 0, 6, 3},
      {"\\<ab", "xab ab", 0, 4, 2},  {"a$", "aaxa", 0, 3, 1},
      {"b+", "aabbb", kShort, 2, 1}, {"(a|ab)(c|bcd)", "zabcd", 0, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    RegexPtr regex = compiled(c.pattern);
    ASSERT_TRUE(regex);
    int start = -1;
    int length = -1;
    RegexCaptures fast{};
    RegexCaptures reference{};
    ASSERT_EQ(regex_search(regex.get(), c.flags, c.text, 0, &start, &length, &fast), 1);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
    int rs = -1;
    int rl = -1;
    ASSERT_EQ(regex_search_reference(regex.get(), c.flags, c.text, 0, &rs, &rl, &reference), 1);
    EXPECT_EQ(pairs_of(fast), pairs_of(reference));
  }
}

// The tie rules of the search for the last match: without REGEX_SHORTEST
// the earliest start of the furthest end, with it the latest.
TEST(MatcherFastTest, SearchLastTies) {
  struct Case {
    const char* pattern;
    const char* text;
    int length;
    int flags;
    int start;
    int match_length;
  } cases[] = {
      {"b", "abcb", 4, 0, 3, 1},      {"b", "abcb", 2, 0, 1, 1},
      {"a*", "baaa", 4, 0, 1, 3},     {"a*", "baaa", 4, kShort, 4, 0},
      {"ab|b", "xab", 3, 0, 1, 2},    {"ab|b", "xab", 3, kShort, 2, 1},
      {"(a|b)*", "abab", 3, 0, 0, 3}, {"(a|b)*", "abab", 3, kShort | kStop, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " flags " + std::to_string(c.flags));
    RegexPtr regex = compiled(c.pattern);
    ASSERT_TRUE(regex);
    int start = -1;
    int length = -1;
    ASSERT_EQ(regex_search_last(regex.get(), c.flags, c.text, c.length, &start, &length, nullptr),
              1);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.match_length);
  }
}

TEST(MatcherFastTest, LimitsBeyondTheTextStopAtItsEnd) {
  Built b = program_from("a*", true);
  ASSERT_TRUE(b.eliminate_ok);
  EXPECT_EQ(program_run_fast(*b.second, 0, "aaa", 0, 1000, b.start, nullptr), 3);
  EXPECT_EQ(program_run_fast(*b.second, 0, "aaa", 2, 1, b.start, nullptr), -1);
  EXPECT_EQ(program_run_fast(*b.second, 0, "aaa", 1, 2, b.start, nullptr), 2);
}

TEST(MatcherFastTest, CapturesUntouchedWithoutAMatch) {
  RegexPtr regex = compiled("(a)(b)x");
  ASSERT_TRUE(regex);
  RegexCaptures captures{};
  captures.count = 5;
  captures.pairs[0] = {7, 7};
  int start = -1;
  int length = -1;
  EXPECT_EQ(regex_match(regex.get(), 0, "abab", 0, &captures), -1);
  EXPECT_EQ(regex_search(regex.get(), 0, "abab", 0, &start, &length, &captures), 0);
  EXPECT_EQ(regex_search_last(regex.get(), 0, "abab", 4, &start, &length, &captures), 0);
  EXPECT_EQ(captures.count, 5);
  EXPECT_EQ(captures.pairs[0].start, 7);
  EXPECT_EQ(start, -1);
}

// Nested repetitions against 10,000 characters, which the exhaustive walk
// could not finish. The captures follow the pattern seen on short texts.
TEST(MatcherFastTest, NestedRepetitionsOnLongTexts) {
  const std::string as(10000, 'a');
  const std::string asb = as + "b";
  RegexPtr any_x = compiled("(.*)*x");
  RegexPtr alt_b = compiled("(a|a)*b");
  RegexPtr star_b = compiled("(a*)*b");
  ASSERT_TRUE(any_x && alt_b && star_b);
  int start = -1;
  int length = -1;
  for (int flags = 0; flags < 4; ++flags) {
    for (const Regex* regex : {any_x.get(), alt_b.get(), star_b.get()}) {
      RegexCaptures c{};
      EXPECT_EQ(regex_match(regex, flags, as.c_str(), 0, &c), -1);
      EXPECT_EQ(regex_search(regex, flags, as.c_str(), 0, &start, &length, &c), 0);
      EXPECT_EQ(regex_search_last(regex, flags, as.c_str(), 10000, &start, &length, &c), 0);
    }
  }
  RegexCaptures c{};
  EXPECT_EQ(regex_match(alt_b.get(), 0, asb.c_str(), 0, &c), 10001);
  EXPECT_EQ(pairs_of(c), runs(0, 9));
  EXPECT_EQ(regex_match(star_b.get(), 0, asb.c_str(), 0, &c), 10001);
  EXPECT_EQ(pairs_of(c), (Pairs{{0, 10000}, {10000, 0}}));
  EXPECT_EQ(regex_match(star_b.get(), kShort, asb.c_str(), 0, &c), 10001);
  Pairs shortest{{0, 0}};
  for (const auto& pair : runs(0, 8)) shortest.push_back(pair);
  EXPECT_EQ(pairs_of(c), shortest);
  ASSERT_EQ(regex_search_last(alt_b.get(), kShort, asb.c_str(), 10001, &start, &length, &c), 1);
  EXPECT_EQ(start, 10000);  // "b" alone ends as far on, and starts last
  EXPECT_EQ(length, 1);
  EXPECT_EQ(pairs_of(c), Pairs{});
  ASSERT_EQ(regex_search_last(alt_b.get(), 0, asb.c_str(), 10001, &start, &length, &c), 1);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 10001);
  EXPECT_EQ(pairs_of(c), runs(0, 9));
}

// Found by the differential test: many copies of one assertion at a single
// position, whose orders the exhaustive walk tries one by one (seconds for
// the {3} form). The fast path answers at once and agrees where the walk
// can finish.
TEST(MatcherFastTest, ManyAssertionsAtOnePosition) {
  RegexPtr small = compiled("((\\>{1,2}+){2,3}|){2}");
  RegexPtr large = compiled("((\\>{1,2}+){2,3}|){3}");
  ASSERT_TRUE(small && large);
  for (int flags = 0; flags < 4; ++flags) {
    RegexCaptures fast{};
    RegexCaptures reference{};
    EXPECT_EQ(regex_match(small.get(), flags, "a", 1, &fast),
              regex_match_reference(small.get(), flags, "a", 1, &reference));
    EXPECT_EQ(pairs_of(fast), pairs_of(reference));
    EXPECT_EQ(regex_match(large.get(), flags, "a", 1, &fast), 0);
  }
}

TEST(MatcherFastTest, MillionCharacterTexts) {
  const std::string as(1000000, 'a');
  RegexPtr any = compiled(".*");
  RegexPtr group = compiled("(a)*");
  RegexPtr alt = compiled("(a|b)*c");
  ASSERT_TRUE(any && group && alt);
  RegexCaptures c{};
  EXPECT_EQ(regex_match(any.get(), 0, as.c_str(), 0, &c), 1000000);
  EXPECT_EQ(regex_match(group.get(), 0, as.c_str(), 0, &c), 1000000);
  EXPECT_EQ(pairs_of(c), runs(0, 9));
  EXPECT_EQ(regex_match(alt.get(), 0, as.c_str(), 0, &c), -1);
}

// Captures of matches far longer than the rows kept for one block: the
// replay works each block out again from the rows kept above it, also
// where strings step over a block's edge. On a short text, where every row
// is kept, the captures must be the walk's; on the long one of the same
// shape, the same with every place after the opening moved on.
TEST(MatcherFastTest, CapturesOfLongMatchesAcrossBlocksOfRows) {
  const int shorter = 1001;
  const int longer = 300001;
  auto text_of = [](int n) {
    std::string middle;
    while (static_cast<int>(middle.size()) < n) middle += "ab";
    return "ccx" + middle.substr(0, n) + "bycc";
  };
  for (const char* pattern :
       {"x([ab]*)(b*)(a|b)y", "x((ab|ba)*)(ab|b)?(a|b)*y", "x(a(ba)*)(b|ab)(ba|b)?y"}) {
    SCOPED_TRACE(pattern);
    RegexPtr regex = compiled(pattern);
    ASSERT_TRUE(regex);
    const std::string short_text = text_of(shorter);
    RegexCaptures walked{};
    int start = -1, length = -1;
    ASSERT_EQ(
        regex_search_reference(regex.get(), 0, short_text.c_str(), 0, &start, &length, &walked), 1);
    RegexCaptures fast{};
    int fast_start = -1, fast_length = -1;
    ASSERT_EQ(regex_search(regex.get(), 0, short_text.c_str(), 0, &fast_start, &fast_length, &fast),
              1);
    EXPECT_EQ(fast_start, start);
    EXPECT_EQ(fast_length, length);
    EXPECT_EQ(pairs_of(fast), pairs_of(walked));

    const int moved = longer - shorter;
    Pairs expected;
    for (const auto& [from, count] : pairs_of(walked)) {
      const bool opening = from <= 3;
      expected.emplace_back(opening ? from : from + moved,
                            opening && from + count > 3 ? count + moved : count);
    }
    const std::string long_text = text_of(longer);
    RegexCaptures c{};
    ASSERT_EQ(regex_search(regex.get(), 0, long_text.c_str(), 0, &fast_start, &fast_length, &c), 1);
    EXPECT_EQ(fast_start, start);
    EXPECT_EQ(fast_length, length + moved);
    EXPECT_EQ(pairs_of(c), expected);
  }
}

// The replay stays on a state's loop while it leads on, but only where no
// later edge of the state could be preferred: with REGEX_SHORTEST the last
// edge that leads wins, and here the group's close starts to lead while
// the loop still does.
TEST(MatcherFastTest, LoopsTheReplayStaysOnGiveWayToLaterEdges) {
  struct Case {
    const char* pattern;
    std::string text;
  };
  const Case cases[] = {
      {"x(a*)aa?b", "xaaaab"},
      {"x([ab]*)(ab|b)?b", "xabababbb"},
      {"x(a*)a{3}a?b", "x" + std::string(100000, 'a') + "b"},
      {"x([^y]*)(y)", "x" + std::string(70000, 'c') + "y"},
  };
  for (const Case& c : cases) {
    RegexPtr regex = compiled(c.pattern);
    ASSERT_TRUE(regex);
    for (int flags = 0; flags < 4; ++flags) {
      RegexCaptures fast{};
      RegexCaptures walked{};
      const int end = regex_match(regex.get(), flags, c.text.c_str(), 0, &fast);
      ASSERT_EQ(end, regex_match_reference(regex.get(), flags, c.text.c_str(), 0, &walked));
      EXPECT_EQ(pairs_of(fast), pairs_of(walked)) << c.pattern << " flags " << flags;
    }
  }
}

TEST(MatcherFastTest, BackReferencesKeepTheExhaustiveWalk) {
  Built b = program_from("(a)\\1", true);
  ASSERT_TRUE(b.eliminate_ok);
  EXPECT_TRUE(program_has_backref(*b.second));
  Built plain = program_from("(a)a", true);
  ASSERT_TRUE(plain.eliminate_ok);
  EXPECT_FALSE(program_has_backref(*plain.second));
  RegexPtr regex = compiled("(a)\\1");
  ASSERT_TRUE(regex);
  EXPECT_EQ(regex_match(regex.get(), 0, "aa", 0, nullptr), 2);
  EXPECT_EQ(regex_match(regex.get(), 0, "ab", 0, nullptr), -1);
}

// A match whose working space cannot be had hands its call to the walk,
// or gives std::bad_alloc where the walk cannot have its own; either way
// the pattern's next matches must be what they would have been. Each
// allocation of a pattern's first match with captures fails in turn: the
// replay's marks and their visits, over a short match, and its live sets
// over a long one.
TEST(MatcherFastTest, AFailedAllocationLeavesThePatternWhole) {
  struct Case {
    const char* pattern;
    std::string text;
  };
  const Case cases[] = {
      {"x(a|(b))*(c)?y", "xababcy"},
      {"x(a|b\\B)*(c)?y", "x" + std::string(300, 'a') + "bbcy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const char* text = c.text.c_str();
    RegexPtr reference = compiled(c.pattern);
    ASSERT_TRUE(reference);
    RegexCaptures walked{};
    const int end = regex_match_reference(reference.get(), 0, text, 0, &walked);
    ASSERT_GT(end, 0);
    int failures = 0;
    for (long n = 1;; ++n) {
      RegexPtr regex = compiled(c.pattern);
      ASSERT_TRUE(regex);
      RegexCaptures first{};
      allocation_fail_at(n);
      try {
        regex_match(regex.get(), 0, text, 0, &first);
      } catch (const std::bad_alloc&) {
      }
      allocation_fail_at(0);
      if (!allocation_failed()) break;  // past the match's last allocation
      ++failures;
      for (int again = 0; again < 2; ++again) {
        RegexCaptures fast{};
        ASSERT_EQ(regex_match(regex.get(), 0, text, 0, &fast), end) << "allocation " << n;
        EXPECT_EQ(pairs_of(fast), pairs_of(walked)) << "allocation " << n;
      }
    }
    EXPECT_GT(failures, 3);
  }
}

}  // namespace
