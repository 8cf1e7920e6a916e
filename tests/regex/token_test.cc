/*
 * Checks how a pattern is cut into tokens by a pair of functions: one names the token at a
 * position, the other steps over it. A helper alternates the two until the end token and collects
 * the codes, which tables compare with expected lists. Further tests call the smaller readers for
 * literal runs, escapes, hex digits and numbers directly, with attention to where each one stops.
 */
#include "regex/token.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every token up to RT_END, checking that no skip passes the terminator.
std::vector<int> lex(const std::string& pattern) {
  std::vector<int> tokens;
  const char* p = pattern.c_str();
  const char* stop = p + pattern.size();
  for (int t = regex_token_peek(p); t != RT_END; t = regex_token_peek(p)) {
    tokens.push_back(t);
    const char* next = regex_token_skip(p);
    // Each skip must advance, since the loop ends only by reaching the end token.
    EXPECT_GT(next, p) << pattern;
    EXPECT_LE(next, stop) << pattern;
    p = next;
  }
  return tokens;
}

// A string token that consumes n characters of a literal run of n + 1. The last character stays a
// token of its own, so in "abc*" the star applies to "c" alone: S(2), 'c', RT_STAR.
constexpr int S(int n) {
  return RT_STRING_BASE + n;
}
// Any character but c, written "~c"; an escape after "~" gives a character too, so "~\d" is N('d')
// and not a digit class.
constexpr int N(int c) {
  return RT_NOT_CHAR_BASE + c;
}

struct LexCase {
  std::string pattern;
  std::vector<int> tokens;
};

TEST(TokenTest, LexesPatterns) {
  const std::vector<LexCase> cases = {
      {"abc*", {S(2), 'c', RT_STAR}},
      {"ab", {'a', 'b'}},
      {"abcd", {S(3), 'd'}},
      {"a<b", {'a', '<', 'b'}},
      {"a>", {'a', '>'}},
      {"\\x41", {'A'}},
      {"\\x4", {4}},
      {"\\x414", {'A', '4'}},
      {"\\xg", {'x', 'g'}},
      {"\\n\\t\\e\\b\\f\\r", {10, 9, 27, 8, 12, 13}},
      {"\\q\\0\\.\\\\", {'q', '0', '.', '\\'}},
      {"\\d\\D\\w\\W\\s\\S",
       {RT_DIGIT, RT_NOT_DIGIT, RT_WORD, RT_NOT_WORD, RT_SPACE, RT_NOT_SPACE}},
      {"\\<\\>\\B\\y\\`\\'",
       {RT_WORD_START, RT_WORD_END, RT_NOT_BOUNDARY, RT_BOUNDARY, RT_TEXT_START, RT_TEXT_END}},
      {"^$.[](){}?+*|",
       {RT_TEXT_START, RT_TEXT_END, RT_ANY, RT_SET_OPEN, RT_SET_CLOSE, RT_GROUP_OPEN,
        RT_GROUP_CLOSE, RT_COUNT_OPEN, RT_COUNT_CLOSE, RT_OPTIONAL, RT_PLUS, RT_STAR, RT_ALT}},
      {"~a", {N('a')}},
      {"~\\n", {N(10)}},
      {"~\\d", {N('d')}},
      {"~\\x00a", {N(0), 'a'}},
      {"~(~~", {N('('), N('~')}},
      {"a~", {'a', '~'}},
      {"ab\\x00cd", {'a', 'b'}},
      {"ab\\", {'a', 'b'}},
      {"\\1\\9", {RT_BACKREF_BASE, RT_BACKREF_BASE + 8}},
      {"\xe9\xff", {0xe9, 0xff}},
      // "~" and a final backslash: any character but NUL, then the end.
      {"a~\\", {'a', N(0)}},
  };
  for (const auto& c : cases) EXPECT_EQ(lex(c.pattern), c.tokens) << c.pattern;
}

// Of 300 characters the first token takes 254 and leaves 46; the next takes 45 and leaves the
// final 'a'.
TEST(TokenTest, LongRunsAreCutAfter255Characters) {
  EXPECT_EQ(lex(std::string(300, 'a')), (std::vector<int>{S(254), S(45), 'a'}));
  EXPECT_EQ(regex_literal_run(std::string(300, 'a').c_str()), 255);
  EXPECT_EQ(lex(std::string(255, 'a')), (std::vector<int>{S(254), 'a'}));
  EXPECT_EQ(regex_literal_run("ab.c"), 2);
  EXPECT_EQ(regex_literal_run(""), 0);
}

TEST(TokenTest, TildeBackslashAtEndStopsOnTerminator) {
  const char* pattern = "~\\";
  EXPECT_EQ(regex_token_peek(pattern), N(0));
  // Two characters are skipped, not three: stepping over an escaped character that isn't there
  // would pass the terminator.
  EXPECT_EQ(regex_token_skip(pattern), pattern + 2);
  EXPECT_EQ(*regex_token_skip(pattern), '\0');
}

TEST(TokenTest, EscapeSkipLengths) {
  struct Case {
    const char* after_backslash;
    int length;
  } cases[] = {{"x41", 3}, {"x4", 2}, {"x4g", 2}, {"xg", 1}, {"n", 1}, {"", 0}};
  // Lengths count from after the backslash. "x" takes at most two hex digits, and with none it is
  // a plain letter of length 1.
  for (const auto& c : cases)
    EXPECT_EQ(regex_escape_skip(c.after_backslash) - c.after_backslash, c.length)
        << c.after_backslash;
}

TEST(TokenTest, HexDigits) {
  EXPECT_EQ(regex_hex_digit('0'), 0);
  EXPECT_EQ(regex_hex_digit('9'), 9);
  EXPECT_EQ(regex_hex_digit('a'), 10);
  EXPECT_EQ(regex_hex_digit('F'), 15);
  // An invalid digit gives 0, the same as '0', so the result alone cannot tell them apart.
  EXPECT_EQ(regex_hex_digit('g'), 0);
}

TEST(TokenTest, NumberRead) {
  std::uint64_t n = 7;
  EXPECT_EQ(regex_number_read("x", &n), nullptr);
  EXPECT_EQ(regex_number_read(" 1", &n), nullptr);
  // Failed reads leave the old value in place.
  EXPECT_EQ(n, 7u);
  const char* text = "0123,";
  EXPECT_EQ(regex_number_read(text, &n), text + 4);
  EXPECT_EQ(n, 123u);
  const char* huge = "99999999999999999999999}";
  // Digits beyond the cap are still consumed, so the result points at "}" while the value stays at
  // the cap.
  EXPECT_EQ(regex_number_read(huge, &n), huge + std::strlen(huge) - 1);
  EXPECT_EQ(n, REGEX_NUMBER_CAP);
}

}  // namespace
