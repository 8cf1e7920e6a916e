/*
 * Pins down what program_run returns and records: the end of the match, the captures, and how
 * flags, start offset and limit change them. run() compiles a pattern with program_from, matches
 * once and folds the outcome into a Result that a table can compare. Other tests call program_run
 * directly, to vary the limit, to see that a failed match leaves the capture record alone, or to
 * compare it with RecursiveWalk. The last test goes through regex_compile and
 * regex_match_reference instead, on texts of a million characters.
 */
#include "regex/reference/matcher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "regex/reference/exhaustive.h"
#include "regex/regex.h"
#include "tests/regex/program_text.h"
#include "tests/regex/recursive_walk.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

struct Result {
  // An absolute index into the text, not a length: a$ on "ba" from offset 1 gives 2. Without a
  // match it is negative, -1 from the matcher and -2 from run() when the program could not be
  // built.
  long end;
  Pairs pairs;
  bool operator==(const Result&) const = default;
};

// Copies only the first c.count pairs, each as start and length, so whatever lies beyond the count
// never takes part in a comparison.
Pairs pairs_of(const RegexCaptures& c) {
  Pairs out;
  for (int i = 0; i < c.count; ++i) out.emplace_back(c.pairs[i].start, c.pairs[i].length);
  return out;
}

Result run(const std::string& pattern, const std::string& text, int flags, int offset = 0) {
  Built b = program_from(pattern, true);
  EXPECT_TRUE(b.eliminate_ok) << pattern;
  // EXPECT_TRUE does not leave the function, so this return keeps a failed build from being run.
  // No table entry expects -2, so the case fails visibly.
  if (!b.eliminate_ok) return {-2, {}};
  RegexCaptures captures{};
  long end = program_run(*b.second, flags, text.c_str(), offset, static_cast<long>(text.size()),
                         b.start, &captures);
  // Captures are dropped when nothing matched, so a failing case is written simply as {-1, {}}.
  return {end, end < 0 ? Pairs{} : pairs_of(captures)};
}

// Ends the walk at the first accept it reaches instead of going on to a longer end: x.* on "xyz"
// gives 1 with it and 3 without.
constexpr int kStop = REGEX_STOP_AT_ACCEPT;
// Asks for the smallest end: (a|ab)(c|bcd) on "abcd" gives 3 by ab and c, where the flagless run
// gives 4 by a and bcd.
constexpr int kShort = REGEX_SHORTEST;

// A group in a loop records a pair for each pass, not just the last: (a)* on "aaa" gives {0,1},
// {1,1}, {2,1}. Recording stops at nine pairs, so the pattern with ten groups matches all ten
// characters but lists nine. Nested groups may leave no pair of their own: ((a)b)\1 on "abab"
// records only {0,2}.
TEST(MatcherTest, PreferredEndsAndCaptures) {
  struct Case {
    std::string pattern;
    std::string text;
    int flags;
    int offset;
    Result expected;
  } cases[] = {
      {"a*", "aaa", 0, 0, {3, {}}},
      {"a*", "aaa", kStop, 0, {0, {}}},
      {"a*", "aaa", kShort, 0, {0, {}}},
      {"x.*", "xyz", 0, 0, {3, {}}},
      {"x.*", "xyz", kStop, 0, {1, {}}},
      {".*\\.cc?", "foo.cc", 0, 0, {6, {}}},
      {".*\\.cc?", "foo.cc", kStop, 0, {5, {}}},
      {"^a", "ba", 0, 1, {-1, {}}},
      {"\\<a", "ba", 0, 1, {-1, {}}},
      {"\\<a", " a", 0, 1, {2, {}}},
      {"a$", "ab", 0, 0, {-1, {}}},
      {"a$", "ba", 0, 1, {2, {}}},
      {"(a)*", "aaa", 0, 0, {3, {{0, 1}, {1, 1}, {2, 1}}}},
      {"(a)\\1", "aa", 0, 0, {2, {{0, 1}}}},
      {"(a)(\\1)", "aa", 0, 0, {-1, {}}},
      {"((a)b)\\1", "abab", 0, 0, {4, {{0, 2}}}},
      {"(a|ab)(c|bcd)", "abcd", 0, 0, {4, {{0, 1}, {1, 3}}}},
      {"(a|ab)(c|bcd)", "abcd", kShort, 0, {3, {{0, 2}, {2, 1}}}},
      {"(a*)(a*)", "aa", 0, 0, {2, {{0, 2}, {2, 0}}}},
      {"(a*)(a*)", "aa", kShort, 0, {0, {{0, 0}, {0, 0}}}},
      {"()*", "aa", 0, 0, {0, {}}},
      {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)",
       "abcdefghij",
       0,
       0,
       {10, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}}}},
      {"\\bx", "\bx", 0, 0, {2, {}}},  // "\b" is the backspace character
      {"a\\y", "ab", 0, 0, {-1, {}}},
      {"a\\y", "a b", 0, 0, {1, {}}},
      {"a\\Bb", "ab", 0, 0, {2, {}}},
      {"\\>", "", 0, 0, {-1, {}}},
      {"x\\>", "x", 0, 0, {1, {}}},
      {"~a", "", 0, 0, {-1, {}}},
      {"[^a]", "", 0, 0, {-1, {}}},
      {"abc", "ab", 0, 0, {-1, {}}},
      {"\\d\\D\\s\\S\\w\\W", "1x\tx_-", 0, 0, {6, {}}},
      {"\\w", "\xe9", 0, 0, {-1, {}}},  // bytes above 127 are in no class
      {"\\W", "\xe9", 0, 0, {1, {}}},
      {"(a)|b\\1", "b", 0, 0, {-1, {}}},  // a back-reference to no group never matches
      {"(A)\\1", "Aa", 0, 0, {-1, {}}},   // back-references compare exactly
  };
  for (const auto& c : cases)
    EXPECT_EQ(run(c.pattern, c.text, c.flags, c.offset), c.expected)
        << c.pattern << " on " << c.text << " flags " << c.flags;
}

// The limit bounds the end that may be returned. On "aaab", a*b? could end anywhere from 0 to 4;
// limit 2 makes 2 the longest end that counts, and limit 0 leaves just the empty match. These
// calls pass a null capture record because only the end matters.
TEST(MatcherTest, LimitFiltersRecordedEndsOnly) {
  Built b = program_from("a*b?", true);
  ASSERT_TRUE(b.eliminate_ok);
  EXPECT_EQ(program_run(*b.second, 0, "aaab", 0, 2, b.start, nullptr), 2);
  EXPECT_EQ(program_run(*b.second, 0, "aaab", 0, 0, b.start, nullptr), 0);
  Built x = program_from("ab", true);
  // The one possible end is 2, past the limit of 1, so there is no match at all rather than a
  // shortened one.
  EXPECT_EQ(program_run(*x.second, 0, "ab", 0, 1, x.start, nullptr), -1);
}

TEST(MatcherTest, CapturesUntouchedWithoutAMatch) {
  Built b = program_from("(a)b", true);
  ASSERT_TRUE(b.eliminate_ok);
  RegexCaptures captures{};
  // Marker values that a match of this pattern would overwrite. The text "ax" lets the group match
  // before b fails, so a walk that wrote captures as it went would be caught.
  captures.count = 5;
  captures.pairs[0] = {7, 7};
  EXPECT_EQ(program_run(*b.second, 0, "ax", 0, 2, b.start, &captures), -1);
  EXPECT_EQ(captures.count, 5);
  EXPECT_EQ(captures.pairs[0].start, 7);
}

// The heap-stack walk must agree with the recursive walk on every end and
// every capture, whatever the flags, offsets and limits.
TEST(MatcherTest, AgreesWithTheRecursiveWalk) {
  // These patterns stress loops whose body can match nothing, such as (()|a)*, back-references
  // inside repeated groups, and assertions under a star. The last has eleven groups before \9, and
  // "abcdefghijki" matches it because its final i repeats the ninth group.
  const char* patterns[] = {
      "a*",
      "(a*)*",
      "(a|ab)(c|bcd)(d*)",
      "((a)|b)*",
      "(a*)+b",
      "(()|a)*",
      "((a)\\1)*",
      "(a(b)\\1)*c",
      "x*(y|(z))*\\1?",
      "\\<\\w+\\>",
      "(\\y)*a",
      "(^)*a",
      "([ab]*)(b+)",
      "(a?){3}a{2}",
      "(.)(.)\\2\\1",
      "((a)(b)\\2)+",
      "(a|b)*\\yc",
      "(($)*)*",
      "a{2,}|(a)*",
      "((x)*\\1)*",
      "((.)\\2|a)*",
      "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)\\9",
  };
  const char* texts[] = {"",       "a",    "aab",   "abcd", "aaaa",         "abab",   "xyzzy",
                         "aaabbb", "abba", "ab ab", "xxz",  "abcdefghijki", "aabaabc"};
  for (const char* pattern : patterns) {
    Built b = program_from(pattern, true);
    ASSERT_TRUE(b.eliminate_ok) << pattern;
    for (const char* text : texts) {
      const int length = static_cast<int>(std::strlen(text));
      for (int flags = 0; flags < 4; ++flags) {
        // Includes offset == length, where only an empty match is possible; the empty text thus
        // still gets its one round.
        for (int offset = 0; offset <= length; ++offset) {
          // Half the length can lie before the offset, as with limit 2 and offset 3 on "abcd", so
          // both walks must also agree when no end can qualify.
          for (int limit : {length, length / 2}) {
            RegexCaptures mine{}, theirs{};
            // The same marker on both sides makes the count comparison meaningful after a failed
            // match too; the negative count then skips the pair loop.
            mine.count = theirs.count = -7;
            long end = program_run(*b.second, flags, text, offset, limit, b.start, &mine);
            RecursiveWalk walk(*b.second, flags, text, limit, &theirs);
            long expected = walk.run(offset, b.start);
            ASSERT_EQ(end, expected) << pattern << " on " << text << " flags " << flags
                                     << " offset " << offset << " limit " << limit;
            ASSERT_EQ(mine.count, theirs.count) << pattern << " on " << text;
            for (int i = 0; i < mine.count; ++i) {
              ASSERT_EQ(mine.pairs[i].start, theirs.pairs[i].start) << pattern << " on " << text;
              ASSERT_EQ(mine.pairs[i].length, theirs.pairs[i].length) << pattern << " on " << text;
            }
          }
        }
      }
    }
  }
}

// Walks a million steps deep without touching the call stack.
TEST(MatcherTest, MillionCharacterTexts) {
  // The long texts make a loop run once per character, and the third case must also back out of
  // all those passes to report -1. In the fourth, 500000 a's, 499999 b's and one c make exactly
  // 1000000. Matches of a million passes still report nine captures, the most that are recorded.
  struct Case {
    const char* pattern;
    std::string text;
    int flags;
    int expected;
    int captures;
  } cases[] = {
      {".*", std::string(1000000, 'x'), 0, 1000000, 0},
      {".*", std::string(1000000, 'x'), kShort, 0, 0},
      {"(a|b)*c", std::string(1000000, 'a'), 0, -1, 0},
      {"(a|b)*c", std::string(500000, 'a') + std::string(499999, 'b') + "c", 0, 1000000, 9},
      {"(a)*", std::string(1000000, 'a'), 0, 1000000, 9},
      {"(a)*", std::string(1000000, 'a'), kStop, 0, 0},
  };
  for (const auto& c : cases) {
    int error = 0;
    Regex* regex = regex_compile(c.pattern, 0, &error);
    ASSERT_TRUE(regex) << c.pattern;
    // The exhaustive walk, which back-references take; regex_match would
    // take the fast path for these patterns.
    RegexCaptures captures{};
    EXPECT_EQ(regex_match_reference(regex, c.flags, c.text.c_str(), 0, &captures), c.expected)
        << c.pattern;
    // Without a match the record is not written, so the captures column means nothing for that
    // case.
    if (c.expected >= 0) {
      EXPECT_EQ(captures.count, c.captures) << c.pattern;
    }
    // The regex is a plain pointer that must be freed by hand. The checks after the ASSERT are
    // EXPECTs, so a mismatch still reaches this call.
    regex_free(regex);
  }
}

}  // namespace
