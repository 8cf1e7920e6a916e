// The back-reference matcher: dead back-references found at compile time,
// the memoised walk against the exhaustive one on cases where a wrong key
// or a wrong walk order shows, the work it needs, and the bounded
// operations that give up.
#include "regex/matcher_backref.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "regex/compiled.h"
#include "regex/reference/matcher.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "regex/text_end.h"
#include "tests/regex/program_compare.h"

namespace {

RegexPtr compiled(const char* pattern, int compile_flags = 0) {
  int error = 0;
  RegexPtr regex(regex_compile(pattern, compile_flags, &error));
  EXPECT_NE(regex, nullptr) << pattern << " error " << error;
  return regex;
}

TEST(BackrefPlanTest, BackReferencesThatCanNameNoCaptureAreDead) {
  struct Case {
    const char* pattern;
    bool live;
  };
  const Case cases[] = {
      {"(x\\9|y)", false},      // no group inside the group
      {"(a)(\\1)", false},      // the second group's level has no group
      {"\\1(a)", false},        // nothing has closed before it
      {"(a)\\2", false},        // one group only
      {"(\\1|(a))*", false},    // the inner group is another branch
      {"(a)\\1", true},         //
      {"(a)*\\2", true},        // a repeated group closes any number of times
      {"((a)\\1)", true},       // kept nested, read at its own level
      {"(|)*{33}\\9h", true},   // 33 repeated groups can close nine times
      {"(a)(b)\\2|\\3", true},  // one live, one dead
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const RegexPtr regex = compiled(c.pattern);
    ASSERT_NE(regex, nullptr);
    EXPECT_EQ(regex->plan.live, c.live);
  }
}

TEST(BackrefPlanTest, PathsThroughADeadBackReferenceFail) {
  const RegexPtr regex = compiled("(x\\9|y)");
  ASSERT_NE(regex, nullptr);
  RegexCaptures c{};
  EXPECT_EQ(regex_match(regex.get(), 0, "y", 0, &c), 1);
  EXPECT_EQ(c.count, 1);
  EXPECT_EQ(regex_match(regex.get(), 0, "x", 0, nullptr), -1);
  EXPECT_EQ(regex_match(regex.get(), 0, "x9", 0, nullptr), -1);
  int start = -1;
  int length = -1;
  EXPECT_EQ(regex_search(regex.get(), 0, "xxy", 0, &start, &length, nullptr), 1);
  EXPECT_EQ(start, 2);
}

// Each case once forward, once with REGEX_SHORTEST (the backward walk) and
// with both stop flags, against program_run; also without memory.
TEST(MatcherBackrefTest, GivesWhatTheExhaustiveWalkGives) {
  struct Case {
    const char* pattern;
    int compile_flags;
    const char* text;
  };
  const Case cases[] = {
      {"(a)\\1", 0, "aa"},
      {"(a)(\\1)", 0, "aa"},
      {"((a)b)\\1", 0, "abab"},
      {"(a*)*\\1b", 0, "aaaab"},
      {"(a*)*\\1b", 0, "aaaaaaaaaa"},
      {"(a*)(a*)\\2\\1", 0, "aaaaaa"},
      {"(a|aa)*\\1", 0, "aaaaaa"},
      {"((a)|b)*\\2", 0, "abab"},
      {"(|)*{9}\\9h", 0, "h"},
      {"(|)*{3}\\9h", 0, "h"},
      // same start, different lengths: the key needs the length
      {"(A||[\\n]?){3}\\1A", 1, "aabaaba"},
      // REGEX_SHORTEST: the last of many paths to the end gives the captures
      {"(|a\\2aab){2,3}\\2{1,}\\2|a\\2|aab", 1, "aba"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
    const RegexPtr regex = compiled(c.pattern, c.compile_flags);
    ASSERT_NE(regex, nullptr);
    const int length = static_cast<int>(std::string(c.text).size());
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      for (int offset = 0; offset <= length; ++offset) {
        EXPECT_EQ(backref_run_difference(regex.get(), flags, c.text, offset, length), "");
        EXPECT_EQ(backref_run_difference(regex.get(), flags, c.text, offset, length, false), "");
      }
    }
  }
}

// Counted copies of empty groups inside a repeated group, read back: the
// walk drops from its key the marks that can no longer change it. Each
// case is one where a mark could be taken for such and is not: the group
// has two ways out, something inside it consumes (before the copies or
// after them), a later back-reference reads the copies, or the copies
// repeat without a group around them.
TEST(MatcherBackrefTest, RepeatedEmptyGroupsKeepTheMarksThatMatter) {
  const char* const patterns[] = {
      "(()*{3}\\2)*x",          "(()*{3}\\2)*",
      "(()*{2}\\2()?)*x",       "(()*{2}\\2()*)*x",
      "(()*{2}\\2|()\\1)*x",    "((()|a)*{2}\\2)*x",
      "((a*)()*{2}\\3)*x",      "(()*{2}\\2)*(()*\\3)*x",
      "((()*{2}\\3)*)*x",       "(()*{2}\\2){2,}x",
      "(()?{3}\\3)*\\1x",       "((\\<)*{2}()\\2)*x",
      "(()*{2}\\2$)*(b|x)",     "(^()*{2}\\2)*a",
      "((()()){2}\\4)*x",       "(()+{2}\\2|a)*\\1x",
      "(()*{4}\\2()?)*x",       "(()*{4}\\2|()*{2}\\2)*x",
      "(()*{4}\\2()?)*\\2x",    "(((^)**(()|b){2,}\\1(){2,}\\1)+)*\\1",
      "(()*{2}b?\\2)*x",        "(()?{4}\\2()?)*\\2x",
      "(()*{4}\\2|()\\2)*\\2x",
  };
  for (const char* pattern : patterns) {
    const RegexPtr regex = compiled(pattern);
    ASSERT_NE(regex, nullptr);
    for (const char* text : {"", "x", "b", "ax", "aax", "xb", "ab"}) {
      SCOPED_TRACE(std::string(pattern) + " on " + text);
      const int length = static_cast<int>(std::string(text).size());
      for (int flags = 0; flags < 4; ++flags)
        for (int offset = 0; offset <= length; ++offset) {
          EXPECT_EQ(backref_run_difference(regex.get(), flags, text, offset, length), "")
              << "flags " << flags << " from " << offset;
          EXPECT_EQ(interface_difference(regex.get(), flags, text, offset), "")
              << "flags " << flags << " from " << offset;
        }
    }
  }
}

// A check of work, not of time: the walk that took 5 s on 24 "a"s and four
// times as long for every two more now needs a few thousand steps.
TEST(MatcherBackrefTest, NestedRepetitionWithABackReferenceIsPolynomial) {
  const RegexPtr regex = compiled("(a*)*\\1b");
  ASSERT_NE(regex, nullptr);
  for (const int n : {24, 48}) {
    const std::string text(static_cast<std::size_t>(n), 'a');
    KeySet memo;
    MatchBudget budget(static_cast<long long>(n) * n * 40);
    EXPECT_EQ(program_run_backref(*regex->program, regex->plan, REGEX_STOP_AT_ACCEPT, text.c_str(),
                                  0, n, regex->start, nullptr, &memo, budget),
              -1);
    EXPECT_FALSE(budget.spent()) << n;
  }
}

// Empty groups in counted copies inside a repeated group, read back, with
// nothing after that can match: every order of taking the copies at one
// position was a configuration of its own, about 3.5 times as many for each
// further copy. Now the walk grows with the square of the copies.
TEST(MatcherBackrefTest, RepeatedEmptyGroupsThatNeverMatchArePolynomial) {
  for (const int copies : {12, 24}) {
    const std::string pattern = "(()*{" + std::to_string(copies) + "}\\2)*x";
    SCOPED_TRACE(pattern);
    const RegexPtr regex = compiled(pattern.c_str());
    ASSERT_NE(regex, nullptr);
    for (int flags = 0; flags < 4; ++flags) {
      KeySet memo;
      MatchBudget budget(static_cast<long long>(copies) * copies * 20);
      EXPECT_EQ(program_run_backref(*regex->program, regex->plan, flags, "", 0, 0, regex->start,
                                    nullptr, &memo, budget),
                -1);
      EXPECT_FALSE(budget.spent()) << "flags " << flags;
    }
    const std::string text(40, 'a');
    int status = -1;
    int start = -1, length = -1;
    EXPECT_EQ(
        regex_search_bounded(regex.get(), 0, text.c_str(), 0, &start, &length, nullptr, &status),
        0);
    EXPECT_EQ(status, REGEX_COMPLETE);
  }
}

TEST(MatcherBackrefTest, ARunOutOfBudgetGivesNothing) {
  const RegexPtr regex = compiled("(a*)(a*)\\2\\1");
  ASSERT_NE(regex, nullptr);
  const std::string text(12, 'a');
  const RegexCaptures untouched = poisoned();
  RegexCaptures c = poisoned();
  KeySet memo;
  MatchBudget budget(50);
  EXPECT_EQ(program_run_backref(*regex->program, regex->plan, REGEX_SHORTEST, text.c_str(), 0, 12,
                                regex->start, &c, &memo, budget),
            -1);
  EXPECT_TRUE(budget.spent());
  EXPECT_EQ(captures_text(c, false), captures_text(untouched, false));
}

// What a run or a search gave, and the work it took.
std::string outcome(std::ptrdiff_t result, int start, const RegexCaptures& c,
                    const MatchBudget& budget) {
  return std::to_string(result) + " from " + std::to_string(start) + " " +
         captures_text(c, result >= 0) + (budget.spent() ? " gave up" : " left ") +
         std::to_string(budget.left());
}

// The search as it was written with the length measured first: every start
// up to the length less the shortest match, one memory of failures.
int search_given_length(const Regex* regex, int flags, const char* text, int offset,
                        int* match_start, int* match_end, RegexCaptures* captures,
                        MatchBudget& budget) {
  const auto length = static_cast<std::ptrdiff_t>(std::strlen(text));
  const long long last = static_cast<long long>(length) - regex->min_length;
  KeySet memo;
  for (int s = offset; s <= last; ++s) {
    const std::ptrdiff_t end = program_run_backref(*regex->program, regex->plan, flags, text, s,
                                                   length, regex->start, captures, &memo, budget);
    if (budget.spent()) return 0;
    if (end >= 0) {
      *match_start = s;
      *match_end = static_cast<int>(end);
      return 1;
    }
  }
  return 0;
}

// Every offset of a short text; on a long one those near its ends, and
// those from which a copy of 32 characters just fits or just does not.
std::vector<int> offsets_for(int length) {
  std::vector<int> offsets;
  for (int offset = 0; offset <= length; ++offset)
    if (length <= 8 || offset < 3 || offset > length - 3 ||
        (offset >= length - 34 && offset <= length - 31))
      offsets.push_back(offset);
  return offsets;
}

// The walk that finds the text's end at its NUL must be the walk given the
// length: the same end, captures and work under every budget up to what it
// needs, so the bounded operations give up exactly where they did (and
// without a bound, the same match). The cases put the end where it decides
// something: a copy that would run past it, "$", an end that settles the
// walk, a shortest match that no longer fits.
TEST(MatcherBackrefTest, FindingTheEndAtTheNulChangesNoResultAndNoWork) {
  const char* const patterns[] = {"(ab)\\1",    "(l+)o\\1",     "(a*)\\1$",      "(.*)\\1",
                                  "(a|b)*\\1",  "(a*)*\\1b",    "((a)|b)*\\2c?", "(a)\\1.*",
                                  "(a)\\1a{3}", "(\\<a*)\\1\\>"};
  // Copies of 32 characters and more are charged for.
  const std::string long_text = std::string(70, 'a') + "b";
  const char* const texts[] = {"",     "a",        "aa",     "abab",           "ababa",
                               "abba", "lol llol", "aaaaab", long_text.c_str()};
  for (const char* pattern : patterns) {
    const RegexPtr regex = compiled(pattern);
    ASSERT_NE(regex, nullptr);
    for (const char* text : texts) {
      const int length = static_cast<int>(std::strlen(text));
      for (int flags = 0; flags < 4; ++flags)
        for (const int offset : offsets_for(length)) {
          SCOPED_TRACE(std::string(pattern) + " on \"" + text + "\" flags " +
                       std::to_string(flags) + " from " + std::to_string(offset));
          auto given = [&](MatchBudget& budget) {
            RegexCaptures c = poisoned();
            KeySet memo;
            const std::ptrdiff_t end =
                program_run_backref(*regex->program, regex->plan, flags, text, offset, length,
                                    regex->start, &c, &memo, budget);
            return outcome(end, offset, c, budget);
          };
          auto found = [&](MatchBudget& budget) {
            RegexCaptures c = poisoned();
            KeySet memo;
            TextEnd end = TextEnd::at_nul(text, offset);
            const std::ptrdiff_t result =
                program_run_backref(*regex->program, regex->plan, flags, text, offset, end,
                                    regex->start, &c, &memo, budget);
            return outcome(result, offset, c, budget);
          };
          auto search_given = [&](MatchBudget& budget) {
            RegexCaptures c = poisoned();
            int start = -1, end = -1;
            const int result =
                search_given_length(regex.get(), flags, text, offset, &start, &end, &c, budget);
            return outcome(result ? end : -1, start, c, budget);
          };
          auto search_found = [&](MatchBudget& budget) {
            RegexCaptures c = poisoned();
            int start = -1, end = -1;
            TextEnd text_end = TextEnd::at_nul(text, offset);
            const int result = program_search_backref(*regex->program, regex->plan, flags, text,
                                                      offset, regex->min_length, text_end,
                                                      regex->start, &start, &end, &c, budget);
            return outcome(result ? end : -1, start, c, budget);
          };
          auto same_under = [&](long long units) {
            MatchBudget a(units), b(units), c(units), d(units);
            EXPECT_EQ(found(a), given(b)) << "budget " << units;
            EXPECT_EQ(search_found(c), search_given(d)) << "budget " << units;
            return std::max(units - b.left(), units - d.left());
          };
          const long long plenty = 1000000;
          const long long work = same_under(plenty);
          // Without a bound the search skips to where the prefilter lets a
          // match begin: the same match, with other work.
          MatchBudget unbounded = MatchBudget::unbounded(), bounded(plenty);
          const std::string skipping = search_found(unbounded);
          const std::string trying = search_found(bounded);
          EXPECT_EQ(skipping.substr(0, skipping.find(" left")),
                    trying.substr(0, trying.find(" left")));
          // Small budgets one by one, then every tenth more up to the work
          // needed, and either side of it.
          for (long long units = 0; units < work + 2; units += std::max(1LL, units / 10))
            same_under(units);
          same_under(work - 1);
          same_under(work);
          if (HasFailure()) return;
        }
    }
  }
}

// A loop over every match, each search from the end of the last, reads the
// text once to find its end; a walk that measured the rest of the text on
// every call would read it about as many times as there are matches.
TEST(MatcherBackrefTest, IteratingOverEveryMatchLooksForTheEndOnce) {
  const RegexPtr regex = compiled("(ab)\\1");
  ASSERT_NE(regex, nullptr);
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "abab cd ";
  std::size_t measured = 0;
  int count = 0;
  for (int from = 0;;) {
    TextEnd end = TextEnd::at_nul(text.c_str(), from);
    MatchBudget budget = MatchBudget::unbounded();
    int start = -1, stop = -1;
    const int found = program_search_backref(*regex->program, regex->plan, 0, text.c_str(), from,
                                             regex->min_length, end, regex->start, &start, &stop,
                                             nullptr, budget);
    measured += end.measured();
    if (!found) break;
    ++count;
    from = stop;
  }
  EXPECT_EQ(count, 2000);
  EXPECT_LE(measured, 2 * text.size());
  // The interface loops the same way and finds the same matches.
  int interface_count = 0;
  int start = 0, length = 0;
  for (int from = 0; regex_search(regex.get(), 0, text.c_str(), from, &start, &length, nullptr);
       from = start + length)
    ++interface_count;
  EXPECT_EQ(interface_count, count);
}

// A search confined to the first bytes of a long text reads nothing past
// them: its answer, and the work it costs, are those of that prefix alone.
TEST(BoundedMatchTest, TheTextPastTheLengthPlaysNoPart) {
  const RegexPtr regex = compiled("(a)\\1.*");
  const std::string prefix(5, 'a');
  const std::string text = prefix + std::string(300000, 'a');
  int start = -1, length = -1, status = -1;
  ASSERT_EQ(regex_search_last_bounded(regex.get(), 0, prefix.c_str(), 5, &start, &length, nullptr,
                                      &status),
            1);
  ASSERT_EQ(status, REGEX_COMPLETE);
  int long_start = -1, long_length = -1;
  status = -1;
  EXPECT_EQ(regex_search_last_bounded(regex.get(), 0, text.c_str(), 5, &long_start, &long_length,
                                      nullptr, &status),
            1);
  EXPECT_EQ(status, REGEX_COMPLETE);
  EXPECT_EQ(long_start, start);
  EXPECT_EQ(long_length, length);
}

TEST(BoundedMatchTest, GivesUpOnHostilePatternsAndLeavesTheOutputs) {
  const std::string name(500, 'a');
  for (const char* pattern : {"(a*)*\\1b", "(.*)(.*)(.*)\\1\\2\\3x", "((a*)*\\2)*b"}) {
    SCOPED_TRACE(pattern);
    const RegexPtr regex = compiled(pattern);
    ASSERT_NE(regex, nullptr);
    RegexCaptures c = poisoned();
    int status = -1;
    EXPECT_EQ(regex_match_bounded(regex.get(), REGEX_STOP_AT_ACCEPT, name.c_str(), 0, &c, &status),
              -1);
    EXPECT_EQ(status, REGEX_GAVE_UP);
    int start = -5;
    int length = -5;
    status = -1;
    EXPECT_EQ(regex_search_bounded(regex.get(), 0, name.c_str(), 0, &start, &length, &c, &status),
              0);
    EXPECT_EQ(status, REGEX_GAVE_UP);
    status = -1;
    EXPECT_EQ(
        regex_search_last_bounded(regex.get(), 0, name.c_str(), 500, &start, &length, &c, &status),
        0);
    EXPECT_EQ(status, REGEX_GAVE_UP);
    EXPECT_EQ(start, -5);
    EXPECT_EQ(length, -5);
    EXPECT_EQ(captures_text(c, false), captures_text(poisoned(), false));
  }
}

TEST(BoundedMatchTest, CompletesWhatItCanAnswer) {
  struct Case {
    const char* pattern;
    const char* text;
    int end;
  };
  const Case cases[] = {
      {"(a)\\1", "aa", 2},
      {"(a*)*\\1b", "aaaaaaaaaaaaaaaaaaaaaaaab", 25},
      {".*\\.c", "foo.c", 5},
      {"((a*)*b)*c", "ababababababababababababababababababababd", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const RegexPtr regex = compiled(c.pattern);
    ASSERT_NE(regex, nullptr);
    int status = -1;
    EXPECT_EQ(regex_match_bounded(regex.get(), 0, c.text, 0, nullptr, &status), c.end);
    EXPECT_EQ(status, REGEX_COMPLETE);
  }
}

// A path that reaches an accepting state at the limit settles the answer
// without REGEX_SHORTEST: no later end exists, and an equal one never
// replaces it. The rest of the walk, however hostile, must not turn that
// match into a give-up. Each pattern matches the whole name by a first
// branch without a back-reference, then offers a hostile one; short names
// are checked against the exhaustive reference, long ones against the
// whole name, which is where the reference would end too.
TEST(BoundedMatchTest, AMatchFoundAtTheLimitIsKept) {
  struct Case {
    const char* pattern;
    char last;
  };
  const Case cases[] = {
      {"(a*)*b|(a*)*\\2c", 'b'},
      {"(a*)*\\1b|(a*)*\\1c", 'b'},
      {"(a)\\1*b|(.*)(.*)(.*)\\1\\2\\3x", 'b'},
      {"((a*)*)*(b|\\2)", 'b'},
  };
  for (const Case& c : cases) {
    const RegexPtr regex = compiled(c.pattern);
    ASSERT_NE(regex, nullptr);
    for (const int n : {6, 60, 300}) {
      const std::string name = std::string(static_cast<std::size_t>(n) - 1, 'a') + c.last;
      SCOPED_TRACE(std::string(c.pattern) + " on " + std::to_string(n) + " characters");
      const char* text = name.c_str();
      if (n <= 6) {
        for (const int flags : {0, REGEX_STOP_AT_ACCEPT})
          EXPECT_EQ(regex_match(regex.get(), flags, text, 0, nullptr),
                    regex_match_reference(regex.get(), flags, text, 0, nullptr));
      }
      for (const int flags : {0, REGEX_STOP_AT_ACCEPT}) {
        int status = -1;
        EXPECT_EQ(regex_match_bounded(regex.get(), flags, text, 0, nullptr, &status), n)
            << "a whole-name match was dropped under flags " << flags;
        EXPECT_EQ(status, REGEX_COMPLETE) << "gave up after the answer was settled";
        int start = -1, length = -1;
        status = -1;
        EXPECT_EQ(regex_search_last_bounded(regex.get(), flags, text, n, &start, &length, nullptr,
                                            &status),
                  1);
        EXPECT_EQ(status, REGEX_COMPLETE) << "the search for the last match gave up";
        EXPECT_EQ(start, 0);
        EXPECT_EQ(length, n);
      }
    }
  }
}

// Empty groups repeated in a counted repetition and read back: every order
// of their zero-width edges at one position is a path of its own, more than
// any budget allows at fifteen copies. An end at the limit (or, with
// REGEX_SHORTEST and no captures, at the start) settles the walk before it
// meets them. Small counts are compared with the exhaustive reference.
TEST(MatcherBackrefTest, RepeatedEmptyGroupsSettleAtTheFirstEnd) {
  for (const char* pattern : {"(()*{3}\\2)*", "(()*{15}\\2)*"}) {
    const RegexPtr regex = compiled(pattern);
    ASSERT_NE(regex, nullptr);
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE(std::string(pattern) + " flags " + std::to_string(flags));
      KeySet memo;
      MatchBudget budget(20000);
      EXPECT_EQ(program_run_backref(*regex->program, regex->plan, flags, "", 0, 0, regex->start,
                                    nullptr, &memo, budget),
                0);
      EXPECT_FALSE(budget.spent()) << "the walk went on after an end that settles it";
      int status = -1;
      int start = -1, length = -1;
      EXPECT_EQ(regex_search_bounded(regex.get(), flags, "", 0, &start, &length, nullptr, &status),
                1);
      EXPECT_EQ(status, REGEX_COMPLETE);
      status = -1;
      EXPECT_EQ(
          regex_search_last_bounded(regex.get(), flags, "", 0, &start, &length, nullptr, &status),
          1);
      EXPECT_EQ(status, REGEX_COMPLETE);
      if (std::string(pattern).find("{3}") != std::string::npos) {
        EXPECT_EQ(interface_difference(regex.get(), flags, "", 0), "");
        EXPECT_EQ(backref_run_difference(regex.get(), flags, "", 0, 0), "");
      }
    }
  }
}

}  // namespace
