/*
 * Pins what the public regex calls return, mostly through tables of patterns, texts and expected
 * values. A pattern is compiled into an owning pointer, then matched at one offset, searched
 * forwards or searched from the end, and the result is compared together with the positions and
 * captures written on the way. Outputs are often preset to values that a successful call would not
 * give, which shows whether a call wrote them. The last tests use patterns from thousands of
 * characters up to a megabyte to show that size and depth lead to an error code or a working
 * regex.
 */
#include "regex/regex.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "regex/error.h"
#include "regex/regex_ptr.h"

namespace {

// Checks for each pattern that a null result and a nonzero error go together. error starts at -1
// so that a successful compile which never set it to 0 would be noticed. Messages show 40
// characters at most, as some patterns here are a megabyte long.
RegexPtr compile(const std::string& pattern, int flags = 0, int* error_out = nullptr) {
  int error = -1;
  RegexPtr regex(regex_compile(pattern.c_str(), flags, &error));
  if (error_out) *error_out = error;
  EXPECT_EQ(regex != nullptr, error == 0) << pattern.substr(0, 40);
  return regex;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// REGEX_LOWERCASE is for compiling and REGEX_SHORTEST for matching, yet both are 1. A flag passed
// to the wrong call is therefore accepted and takes on the other meaning.
static_assert(REGEX_LOWERCASE == 1 && REGEX_SHORTEST == 1 && REGEX_STOP_AT_ACCEPT == 2);
static_assert(REGEX_MAX_CAPTURES == 9 && REGEX_MAX_GROUPS == 20);
static_assert(REGEX_MAX_STATES == 500 && REGEX_MAX_EDGES == 1500);

// The limit cases lie one step past those in CompilesAtTheThresholds: 21 groups against 20, a{250}
// against a{249} and 55 optional characters against 54. A change to how states, edges or groups
// are counted shows up in one of the two tests.
TEST(RegexTest, CompileErrors) {
  struct Case {
    std::string pattern;
    int error;
  } cases[] = {
      {"(a", REGEX_ERR_UNFINISHED_GROUP},
      {"[-a]", REGEX_ERR_UNEXPECTED_RANGE},
      {"[a-]", REGEX_ERR_UNFINISHED_RANGE},
      {"[a", REGEX_ERR_UNFINISHED_SET},
      {"a]", REGEX_ERR_UNEXPECTED_SET_CLOSE},
      {"a)", REGEX_ERR_UNEXPECTED_GROUP_CLOSE},
      {"())", REGEX_ERR_UNEXPECTED_GROUP_CLOSE},
      {"?", REGEX_ERR_UNEXPECTED_OPTIONAL},
      {"+", REGEX_ERR_UNEXPECTED_PLUS},
      {"*", REGEX_ERR_UNEXPECTED_STAR},
      {"{1}", REGEX_ERR_UNEXPECTED_COUNT_OPEN},
      {"}", REGEX_ERR_UNEXPECTED_COUNT_CLOSE},
      {"a{x}", REGEX_ERR_BAD_MINIMUM},
      {"a{1,x}", REGEX_ERR_BAD_MAXIMUM},
      {"a{1", REGEX_ERR_UNFINISHED_COUNT},
      {"a{2,1}", REGEX_ERR_BAD_COUNT},
      {repeat("(a)", 21), REGEX_ERR_TOO_MANY_GROUPS},
      {"a{250}", REGEX_ERR_TOO_COMPLEX},
      {repeat("a?", 55), REGEX_ERR_TOO_COMPLEX},
      {"[[.a.]]", REGEX_ERR_COLLATING},
      {"[[=a=]]", REGEX_ERR_EQUIVALENCE},
      {"[[:graph:]]", REGEX_ERR_BAD_CLASS},
      {"a{2147483648}", REGEX_ERR_BAD_MINIMUM},
      {"a{1,4294967295}", REGEX_ERR_BAD_MAXIMUM},
      {"a{4294967296,}", REGEX_ERR_BAD_MINIMUM},
      // Groups are counted after nested ones are stripped.
      {repeat("(a)", 10) + "((b)\\1)" + repeat("(c)", 9), REGEX_ERR_TOO_MANY_GROUPS},
  };
  for (const auto& c : cases) {
    int error = 0;
    RegexPtr regex = compile(c.pattern, 0, &error);
    EXPECT_FALSE(regex) << c.pattern;
    EXPECT_EQ(error, c.error) << c.pattern.substr(0, 40);
  }
}

// The back reference in the fourth case keeps the inner group from being stripped, so the groups
// add up to 10 + 2 + 8 = 20, the most allowed. With nine groups at the end it is 21, which
// CompileErrors expects to fail.
TEST(RegexTest, CompilesAtTheThresholds) {
  const std::string cases[] = {
      "",
      repeat("(a)", 20),
      repeat("((a)b)", 20),  // inner groups stripped: 20 groups
      repeat("(a)", 10) + "((b)\\1)" + repeat("(c)", 8),
      "a{249}",
      repeat("a?", 54),
      "~\\",
  };
  for (const auto& pattern : cases) {
    int error = -1;
    EXPECT_TRUE(compile(pattern, 0, &error)) << pattern;
    EXPECT_EQ(error, REGEX_ERR_NONE);
  }
}

TEST(RegexTest, ErrorTexts) {
  // The index is the error code. Entry 0 is null because success has no text, so a caller must
  // look at the code before using the result as a string.
  const char* expected[26] = {
      nullptr,
      "out of memory",
      "unfinished sub-expression",
      "unexpected range specifier '-'",
      "unfinished range specification",
      "unfinished character class",
      "unexpected ']'",
      "unexpected ')'",
      "unexpected '?'",
      "unexpected '+'",
      "unexpected '*'",
      "unexpected '{'",
      "unexpected '}'",
      "bad minimum in counted repetition",
      "bad maximum in counted repetition",
      "unfinished counted repetition",
      "bad counted repetition",
      "too many sub-expressions",
      "too complex",
      "POSIX collating symbols not supported",
      "POSIX equivalence classes not supported",
      "bad POSIX character class",
      "bad '\\' in substitution string",
      "bad backreference in substitution string",
      "substituted string is too long",
      "bad EBCDIC character class range",
  };
  EXPECT_EQ(regex_error_text(0), nullptr);
  for (int code = 1; code <= 25; ++code)
    EXPECT_STREQ(regex_error_text(code), expected[code]) << code;
  // One step outside the known codes on either side, then the extremes of int. The smallest is
  // written as a difference because 2147483648 does not fit an int.
  for (int code : {-1, 26, 1000, -2147483647 - 1, 2147483647})
    EXPECT_STREQ(regex_error_text(code), "unknown error") << code;
}

// expected is the number of characters matched from offset on, not a position in the text: b at
// offset 1 of abc gives 1, although the match ends at 2. Matching is tied to the offset, so b at
// offset 0 gives -1. That differs from 0, which is an empty match.
TEST(RegexTest, Match) {
  struct Case {
    std::string pattern;
    int compile_flags;
    std::string text;
    // With REGEX_STOP_AT_ACCEPT a path ends at the first accepting state it meets. So .*\.cc? on
    // foo.cc gives 5 and not 6, and a* on aaa gives 0, because its start already accepts.
    int flags;
    int offset;
    int expected;
  } cases[] = {
      {"", 0, "anything", 0, 0, 0},
      {"", 0, "", 0, 0, 0},
      {"b", 0, "abc", 0, 0, -1},
      {"b", 0, "abc", 0, 1, 1},
      {"b", 0, "abc", 0, 3, -1},
      {".*\\.c", 0, "foo.c", REGEX_STOP_AT_ACCEPT, 0, 5},
      {".*\\.c", 0, "src/main.c", REGEX_STOP_AT_ACCEPT, 0, 10},
      {".*\\.cc?", 0, "foo.cc", REGEX_STOP_AT_ACCEPT, 0, 5},
      {"a*", 0, "aaa", REGEX_STOP_AT_ACCEPT, 0, 0},
      {"x?", 0, "xxx", REGEX_STOP_AT_ACCEPT, 0, 0},
      {"[Mm]akefile", 0, "Makefile", REGEX_STOP_AT_ACCEPT, 0, 8},
      {"ABC", REGEX_LOWERCASE, "abc", 0, 0, 3},
      {"ABC", REGEX_LOWERCASE, "ABC", 0, 0, -1},  // the text is never folded
      {"[A-Z]+", REGEX_LOWERCASE, "hello", 0, 0, 5},
      {"[A-Z]+", REGEX_LOWERCASE, "HELLO", 0, 0, -1},
      {"a~\\", 0, "ab", 0, 0, 2},  // "~" and a final backslash: any character but NUL
      {"a~\\", 0, "a", 0, 0, -1},
      {"a\\x00b", 0, "a", 0, 0, 1},  // an escape of value 0 ends the pattern
  };
  for (const auto& c : cases) {
    RegexPtr regex = compile(c.pattern, c.compile_flags);
    // Stops the test here, since matching with a null regex returns -1 and would satisfy the cases
    // that expect -1.
    ASSERT_TRUE(regex) << c.pattern;
    EXPECT_EQ(regex_match(regex.get(), c.flags, c.text.c_str(), c.offset, nullptr), c.expected)
        << c.pattern << " on " << c.text;
  }
}

// The result is the length of the shortest text that can match: a{3}b needs 3 + 1 = 4, while
// (ab)*c|de needs 1, as the loop may run zero times and c is shorter than de. Each temporary regex
// lives until the end of its full expression, so the pointer from get() holds during the call.
TEST(RegexTest, MinLength) {
  EXPECT_EQ(regex_min_length(compile("a{3}b").get()), 4);
  EXPECT_EQ(regex_min_length(compile("").get()), 0);
  EXPECT_EQ(regex_min_length(compile("(ab)*c|de").get()), 1);
}

// Compared as a whole, so a case that finds nothing also checks that start and length were left
// alone.
struct Found {
  int result;
  int start;
  int length;
  bool operator==(const Found&) const = default;
};

// start and length begin at -1. A search without a match returns 0 and does not write them, hence
// {0, -1, -1} in the tables.
Found search(const std::string& pattern, const std::string& text, int flags, int offset) {
  RegexPtr regex = compile(pattern);
  Found f{-1, -1, -1};
  f.result = regex_search(regex.get(), flags, text.c_str(), offset, &f.start, &f.length, nullptr);
  return f;
}

// length bounds where a match may end, not only where it may start: in abcb, a length of 1
// excludes the b at 1, because it ends at 2.
Found search_last(const std::string& pattern, const std::string& text, int flags, int length) {
  RegexPtr regex = compile(pattern);
  Found f{-1, -1, -1};
  f.result =
      regex_search_last(regex.get(), flags, text.c_str(), length, &f.start, &f.length, nullptr);
  return f;
}

// Starts count from the beginning of the text, not from the offset: b searched from 2 in abcb is
// found at 3. The leftmost start wins even when its match is empty, so a* on baaa gives length 0
// at 0 and not the three letters at 1. An offset equal to the text's length is allowed.
TEST(RegexTest, Search) {
  struct Case {
    std::string pattern;
    std::string text;
    int flags;
    int offset;
    Found expected;
  } cases[] = {
      {"b", "abcb", 0, 0, {1, 1, 1}},
      {"b", "abcb", 0, 2, {1, 3, 1}},
      {"b", "abcb", 0, 4, {0, -1, -1}},
      {"a*", "baaa", 0, 0, {1, 0, 0}},
      {"a*", "baaa", 0, 4, {1, 4, 0}},  // an empty match at the text's end
      {"x", "abc", 0, 0, {0, -1, -1}},
      {"abcd", "abc", 0, 0, {0, -1, -1}},  // longer than the text: nothing tried
      {"bc", "abc", 0, 1, {1, 1, 2}},
      {"bc", "abc", 0, 2, {0, -1, -1}},
      {"^b", "ab", 0, 0, {0, -1, -1}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(search(c.pattern, c.text, c.flags, c.offset), c.expected)
        << c.pattern << " on " << c.text << " from " << c.offset;
}

// The furthest end wins first. Among matches with that end, the earliest start is taken, or the
// latest with REGEX_SHORTEST: ab|b on xab ends at 3 either way, but starts at 1 without the flag
// and at 2 with it. The end still comes first under the flag, so b|zabc$ on zabc gives the whole
// text and not the shorter b. A negative length finds nothing.
TEST(RegexTest, SearchLast) {
  struct Case {
    std::string pattern;
    std::string text;
    int flags;
    int length;
    Found expected;
  } cases[] = {
      {"b", "abcb", 0, 4, {1, 3, 1}},
      {"b", "abcb", 0, 2, {1, 1, 1}},
      {"b", "abcb", 0, 1, {0, -1, -1}},
      {"a*", "baaa", 0, 4, {1, 1, 3}},
      {"a*", "baaa", REGEX_SHORTEST, 4, {1, 4, 0}},
      {"ab|b", "xab", 0, 3, {1, 1, 2}},
      {"ab|b", "xab", REGEX_SHORTEST, 3, {1, 2, 1}},
      {"abcd", "abc", 0, 3, {0, -1, -1}},
      {"a", "a", 0, -5, {0, -1, -1}},
      // Read from the length down, past the place where the best end was
      // found only while an earlier start could still tie or beat it;
      // strings step over positions.
      {"a*b$", "xaab", 0, 4, {1, 1, 3}},
      {"a*b$", "xaab", REGEX_SHORTEST, 4, {1, 3, 1}},
      {"(ab|cd)*e$", "xabcde", 0, 6, {1, 1, 5}},
      {"(abc|d)*e\\>", "abcabcdde", 0, 9, {1, 0, 9}},
      {"abcd$|d$", "zabcd", 0, 5, {1, 1, 4}},
      {"b|zabc$", "zabc", REGEX_SHORTEST, 4, {1, 0, 4}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(search_last(c.pattern, c.text, c.flags, c.length), c.expected)
        << c.pattern << " on " << c.text << " to " << c.length;
}

TEST(RegexTest, SearchAndSearchLastCaptures) {
  RegexPtr regex = compile("(o) (w)");
  RegexCaptures captures{};
  int start = -1, length = -1;
  ASSERT_EQ(regex_search(regex.get(), 0, "hello world", 0, &start, &length, &captures), 1);
  EXPECT_EQ(start, 4);
  EXPECT_EQ(length, 3);
  ASSERT_EQ(captures.count, 2);
  // Capture starts count from the beginning of the text, as start does: in hello world the o is at
  // 4 and the w at 6.
  EXPECT_EQ(captures.pairs[0].start, 4);
  EXPECT_EQ(captures.pairs[1].start, 6);

  RegexPtr last = compile("(a)(b)?");
  // The last a has no b after it, so (b)? takes no part and one capture is reported. Captures
  // taken from the ab at the front would show as a count of 2.
  const char* text = "abxa";
  for (int flags : {0, REGEX_SHORTEST}) {
    RegexCaptures c{};
    // No match reports a count of -1, so a call that failed to fill in the captures would be seen.
    c.count = -1;
    ASSERT_EQ(regex_search_last(last.get(), flags, text, 4, &start, &length, &c), 1);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(length, 1);
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.pairs[0].start, 3);
    EXPECT_EQ(c.pairs[0].length, 1);
  }
}

TEST(RegexTest, OutOfRangeArgumentsFindNothing) {
  RegexPtr regex = compile("a*");
  // 9 lies outside the texts used here, so finding it unchanged shows that a failed search did not
  // write its outputs.
  int start = 9, length = 9;
  EXPECT_EQ(regex_match(regex.get(), 0, "aa", -1, nullptr), -1);
  EXPECT_EQ(regex_search(regex.get(), 0, "aa", -2147483647 - 1, &start, &length, nullptr), 0);
  EXPECT_EQ(start, 9);
  EXPECT_EQ(length, 9);
  // Null arguments give the same answers as no match: -1 from regex_match, 0 from the searches. A
  // null pattern gives a null regex and a nonzero code.
  EXPECT_EQ(regex_match(nullptr, 0, "a", 0, nullptr), -1);
  EXPECT_EQ(regex_match(regex.get(), 0, nullptr, 0, nullptr), -1);
  EXPECT_EQ(regex_search_last(nullptr, 0, "a", 1, &start, &length, nullptr), 0);
  int error = 0;
  EXPECT_EQ(regex_compile(nullptr, 0, &error), nullptr);
  EXPECT_NE(error, REGEX_ERR_NONE);
}

// An offset or length past the text's end breaks the interface's contract:
// the calls never read the text before the offset, so only debug builds
// can tell, and there they stop.
#ifndef NDEBUG
TEST(RegexDeathTest, PositionsPastTheTextAreCaughtInDebugBuilds) {
  RegexPtr regex = compile("a*");
  int start = 0, length = 0;
  // Offset 2, at the terminator of aa, is still valid, so 3 is the first one that is not.
  // EXPECT_DEATH runs the call in a child process, and the empty pattern accepts whatever message
  // it prints.
  EXPECT_DEATH(regex_match(regex.get(), 0, "aa", 3, nullptr), "");
  EXPECT_DEATH(regex_search(regex.get(), 0, "aa", 3, &start, &length, nullptr), "");
  EXPECT_DEATH(regex_search_last(regex.get(), 0, "aa", 1000, &start, &length, nullptr), "");
}
#endif

// Neither the length nor the nesting of a pattern changes what it gives:
// chains and nesting thousands deep get the codes of the definition.
TEST(RegexTest, CodesDoNotDependOnLengthOrDepth) {
  struct Case {
    std::string pattern;
    int error;
    const char* text;  // for the patterns that compile: matched whole
    int groups;        // and the captures that match reports
  } cases[] = {
      {"a" + std::string(1500, '+'), REGEX_ERR_NONE, "aaa", 0},
      {repeat("(a)", 3000), REGEX_ERR_TOO_MANY_GROUPS, nullptr, 0},
      {"a" + repeat("|b", 2000) + ")", REGEX_ERR_UNEXPECTED_GROUP_CLOSE, nullptr, 0},
      {repeat("x.", 2000) + "[", REGEX_ERR_UNFINISHED_SET, nullptr, 0},
      {std::string(1200, '(') + "a" + std::string(1200, ')'), REGEX_ERR_NONE, "a", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern.substr(0, 12) + "... of " + std::to_string(c.pattern.size()));
    int error = -1;
    RegexPtr regex = compile(c.pattern, 0, &error);
    EXPECT_EQ(error, c.error);
    // Patterns that are meant to fail have no text, and their code was checked above.
    if (!regex || !c.text) continue;
    RegexCaptures captures{};
    EXPECT_EQ(regex_match(regex.get(), 0, c.text, 0, &captures),
              static_cast<int>(std::string(c.text).size()));
    // The 1200 nested groups count as one: the inner ones are stripped, as nothing refers back to
    // them. Otherwise the pattern would exceed the limit of 20 groups.
    EXPECT_EQ(captures.count, c.groups);
  }
}

// Any pattern of up to 1 MB compiles or fails with its code; none crashes,
// however deep its tree.
TEST(RegexTest, MegabytePatterns) {
  // Repeat counts divide this by the length of the repeated piece and round down, so patterns come
  // close to a megabyte: mb / 3 is 349525, and that many copies of (a) make 1048575 characters.
  const int mb = 1 << 20;
  // Where a pattern has two faults, the table also fixes which code is reported. A syntax error
  // wins over a size limit: a with a long run of {1} is too complex, but the same pattern with one
  // more { gives the bad minimum.
  struct Case {
    std::string pattern;
    int error;
  } cases[] = {
      {std::string(mb, 'a'), REGEX_ERR_TOO_COMPLEX},
      {std::string(mb, '('), REGEX_ERR_UNFINISHED_GROUP},
      {std::string(mb, ')'), REGEX_ERR_UNEXPECTED_GROUP_CLOSE},
      {std::string(mb, '|'), REGEX_ERR_TOO_COMPLEX},
      {std::string(mb, '['), REGEX_ERR_UNFINISHED_SET},
      {std::string(mb, '\\'), REGEX_ERR_TOO_COMPLEX},  // 512K escaped backslashes
      {std::string(mb, '~'), REGEX_ERR_TOO_COMPLEX},
      {"a" + std::string(mb - 1, '+'), REGEX_ERR_NONE},  // each "+" repeats the same edge
      {"a" + std::string(mb - 1, '*'), REGEX_ERR_TOO_COMPLEX},
      {"a" + repeat("{0}", mb / 3), REGEX_ERR_NONE},  // the outermost count builds no copy
      {"a" + repeat("{1}", mb / 3), REGEX_ERR_TOO_COMPLEX},
      {"a" + repeat("{1}", mb / 3) + "{", REGEX_ERR_BAD_MINIMUM},
      {repeat("a?", mb / 2), REGEX_ERR_TOO_COMPLEX},
      {repeat("(a)", mb / 3), REGEX_ERR_TOO_MANY_GROUPS},
      {repeat("(a", mb / 2), REGEX_ERR_UNFINISHED_GROUP},
      {std::string(mb / 2, '(') + "a" + std::string(mb / 2, ')'), REGEX_ERR_NONE},
      {std::string(mb / 2, '(') + std::string(mb / 2, ')'), REGEX_ERR_NONE},
      {std::string(mb / 2, '(') + std::string(mb / 2, ')') + ")", REGEX_ERR_UNEXPECTED_GROUP_CLOSE},
      {repeat("(\\1", mb / 6) + std::string(mb / 6, ')'), REGEX_ERR_TOO_MANY_GROUPS},
      {repeat("(a|", mb / 4) + std::string(mb / 4, ')'), REGEX_ERR_TOO_COMPLEX},
      {"a" + repeat("|b", mb / 2 - 1) + ")", REGEX_ERR_UNEXPECTED_GROUP_CLOSE},
      {repeat("x.", mb / 2 - 1) + "[", REGEX_ERR_UNFINISHED_SET},
      {"[" + std::string(mb - 2, 'a') + "]", REGEX_ERR_NONE},
      {"a{" + std::string(mb - 3, '9') + "}", REGEX_ERR_BAD_MINIMUM},
      {"(" + std::string(mb - 1, 'a'), REGEX_ERR_UNFINISHED_GROUP},
      {repeat("\\1", mb / 2), REGEX_ERR_TOO_COMPLEX},
      {repeat("[[:alpha:]]", mb / 11), REGEX_ERR_TOO_COMPLEX},
  };
  for (const auto& c : cases) {
    int error = -1;
    // The helper has already checked that the regex is null exactly when the code is nonzero, so
    // comparing the code is enough here.
    RegexPtr regex = compile(c.pattern, 0, &error);
    EXPECT_EQ(error, c.error) << c.pattern.substr(0, 12) << "... of " << c.pattern.size();
  }
}

}  // namespace
