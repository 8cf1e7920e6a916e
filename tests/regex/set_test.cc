/*
 * Feeds the set parser the text that follows an opening "[" and checks the resulting membership,
 * error code and end position. Most tests are tables of cases passed through one helper, which
 * parses a row and turns the set into a string by asking about every byte value. The expected
 * strings are built in the same ascending byte order, so plain string equality compares whole
 * sets. The last test goes one level down, to the functions that classify and step over a single
 * set element.
 */
#include "regex/set.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "regex/error.h"
#include "regex/regex.h"

namespace {

// Members of the set parsed from the text after "[", as a sorted string.
std::string members(const std::string& rest, int flags = 0, int* error_out = nullptr) {
  int error = 0;
  const char* end = nullptr;
  auto set = regex_set_parse(rest.c_str(), &end, flags, &error);
  // Copied out before the null check, so a caller expecting a failure still receives its code.
  if (error_out) *error_out = error;
  if (!set) return "<error>";
  EXPECT_EQ(error, REGEX_ERR_NONE);
  std::string out;
  // Walking the byte values upwards sorts the result and drops duplicates: "cab]" gives "abc".
  // Starting at 0 makes a NUL member show up as an extra byte.
  for (int c = 0; c < 256; ++c)
    if (regex_set_has(*set, c)) out.push_back(static_cast<char>(c));
  return out;
}

// Starts at 1 because a negated set is expected to leave out NUL; "^]" therefore has 255 members,
// not 256.
std::string all_but(const std::string& excluded) {
  std::string out;
  for (int c = 1; c < 256; ++c)
    if (excluded.find(static_cast<char>(c)) == std::string::npos)
      out.push_back(static_cast<char>(c));
  return out;
}

// Both ends are included. The int counter lets the loop finish when the upper end is 0xff.
std::string range(int from, int to) {
  std::string out;
  for (int c = from; c <= to; ++c) out.push_back(static_cast<char>(c));
  return out;
}

std::string of_class(int (*predicate)(int)) {
  std::string out;
  for (int c = 0; c < 256; ++c)
    if (predicate(c)) out.push_back(static_cast<char>(c));
  return out;
}

// A reversed range keeps only its start, so "c-a]" yields "c". An end point can open the next
// range: in "a-c-e]" the "c" serves twice. The cntrl row begins at 1, since NUL is never expected
// as a member.
TEST(SetTest, Members) {
  struct Case {
    std::string rest;
    std::string expected;
  } cases[] = {
      {"abc]", "abc"},
      {"cab]", "abc"},
      {"^abc]", all_but("abc")},
      {"]", ""},
      {"^]", all_but("")},
      {"a-c]", "abc"},
      {"c-a]", "c"},
      {"a-c-e]", "abcde"},
      {"[:digit:]_]", "0123456789_"},
      {"[]", "["},
      {"\\]]", "]"},
      {"\\-]", "-"},
      {"\\d]", "d"},
      {"\\x41-\\x43]", "ABC"},
      {"a^]", "^a"},
      {"^^]", all_but("^")},
      {"[:cntrl:]]", range(1, 31) + "\x7f"},
      {"[:blank:]]", "\t "},
      {"[:xdigit:]]", "0123456789ABCDEFabcdef"},
      {"[:print:]]", range(32, 126)},
      {"[:space:]]", "\t\n\v\f\r "},
      {"\xe0-\xff]", range(0xe0, 0xff)},
      {"\xfe]", "\xfe"},
      {"*--]", range('*', '-')},  // "-" ends a range as itself
      {"]-^]", ""},               // leading "]" closes at once
      {"Z-^]", "Z[\\]^"},         // "^" ends a range as itself
  };
  for (const auto& c : cases) EXPECT_EQ(members(c.rest), c.expected) << "[" << c.rest;
}

// These six predicates reject 0, so a full scan from 0 agrees with sets that have no NUL.
TEST(SetTest, ClassesMatchTheCLibrary) {
  struct Case {
    const char* rest;
    int (*predicate)(int);
  } cases[] = {{"[:alnum:]]", isalnum}, {"[:alpha:]]", isalpha}, {"[:digit:]]", isdigit},
               {"[:lower:]]", islower}, {"[:punct:]]", ispunct}, {"[:upper:]]", isupper}};
  for (const auto& c : cases) EXPECT_EQ(members(c.rest), of_class(c.predicate)) << c.rest;
}

// Lowercasing comes before negation: "^A]" excludes "a" but still contains "A".
TEST(SetTest, LowercaseFlag) {
  struct Case {
    std::string rest;
    std::string expected;
  } cases[] = {
      {"ABC]", "abc"},           {"[:upper:]]", range('A', 'Z')},  // classes are not lowercased
      {"A-Z]", range('a', 'z')},  // ranges are lowercased member by member
      {"a-z]", range('a', 'z')}, {"A-C-E]", "abcde"},
      {"^A]", all_but("a")},
  };
  for (const auto& c : cases) EXPECT_EQ(members(c.rest, REGEX_LOWERCASE), c.expected) << c.rest;
}

// An escaped NUL counts as the end of the pattern, so "a\x00]" is unfinished despite its bracket.
// After "a-", a class reports the unfinished range even when its name is bad.
TEST(SetTest, Errors) {
  struct Case {
    std::string rest;
    int error;
  } cases[] = {
      {"-a]", REGEX_ERR_UNEXPECTED_RANGE},
      {"^-a]", REGEX_ERR_UNEXPECTED_RANGE},
      {"[:alpha:]-z]", REGEX_ERR_UNEXPECTED_RANGE},
      {"a-]", REGEX_ERR_UNFINISHED_RANGE},
      {"a-", REGEX_ERR_UNFINISHED_RANGE},
      {"a", REGEX_ERR_UNFINISHED_SET},
      {"", REGEX_ERR_UNFINISHED_SET},
      {"[:foo:]]", REGEX_ERR_BAD_CLASS},
      {"[:alpha]]", REGEX_ERR_BAD_CLASS},
      {"[:alph", REGEX_ERR_BAD_CLASS},
      {"[:graph:]]", REGEX_ERR_BAD_CLASS},
      {"[.a.]]", REGEX_ERR_COLLATING},
      {"[=a=]]", REGEX_ERR_EQUIVALENCE},
      {"a\\x00]", REGEX_ERR_UNFINISHED_SET},
      {"a\\", REGEX_ERR_UNFINISHED_SET},
      {"a-[:digit:]]", REGEX_ERR_UNFINISHED_RANGE},
      {"a-[.x.]]", REGEX_ERR_UNFINISHED_RANGE},
      {"a-[=x=]]", REGEX_ERR_UNFINISHED_RANGE},
      {"a-[:bad:]]", REGEX_ERR_UNFINISHED_RANGE},
      {"a-\\x00]", REGEX_ERR_UNFINISHED_RANGE},
  };
  for (const auto& c : cases) {
    int error = 0;
    EXPECT_EQ(members(c.rest, 0, &error), "<error>") << c.rest;
    EXPECT_EQ(error, c.error) << c.rest;
  }
}

TEST(SetTest, EndIsJustAfterTheClosingBracket) {
  // Kept in a named string because the end pointer points into its buffer. The "]" inside the
  // class must not close the set; the one at offset 12 does, leaving the end at 13.
  const std::string rest = "[:alpha:]x-y]tail";
  const char* end = nullptr;
  int error = 0;
  auto set = regex_set_parse(rest.c_str(), &end, 0, &error);
  ASSERT_TRUE(set);
  EXPECT_STREQ(end, "tail");
}

TEST(SetTest, ElementCodes) {
  EXPECT_EQ(regex_set_element_peek(""), RB_END);
  EXPECT_EQ(regex_set_element_peek("]"), RB_CLOSE);
  EXPECT_EQ(regex_set_element_peek("^"), RB_CARET);
  EXPECT_EQ(regex_set_element_peek("-"), RB_RANGE);
  EXPECT_EQ(regex_set_element_peek("\\x00"), RB_END);
  EXPECT_EQ(regex_set_element_peek("[:xdigit:]"), RB_CLASS_BASE + 10);
  EXPECT_EQ(regex_set_element_peek("[:alnum:]"), RB_CLASS_BASE + 0);
  // Without a class opener after it, "[" is an ordinary character.
  EXPECT_EQ(regex_set_element_peek("[a"), '[');
  EXPECT_EQ(regex_class_find("q"), 'q');
  const char* cls = "[:xdigit:]z";
  EXPECT_EQ(*regex_set_element_skip(cls), 'z');
}

}  // namespace
