/*
 * Checks the replacement of one match inside a text, where the replacement may refer to captures
 * by number. A helper supplies a fixed text, match and pair of captures, and packs the return
 * value, output and error into one comparable record for the table tests. The remaining cases call
 * the function directly, because they need to see an untouched buffer or error, or to pass null or
 * out-of-range captures.
 */
#include <gtest/gtest.h>

#include <string>

#include "regex/error.h"
#include "regex/regex.h"

namespace {

struct Outcome {
  int result;
  std::string output;  // meaningful only on success
  int error;
  bool operator==(const Outcome&) const = default;
};

// "hello world" with the match "o w" at 4 and captures (4, 1) and (6, 1).
Outcome substitute(const char* replacement, int max_length, int count = 2, int start = 4,
                   int length = 3, const char* text = "hello world") {
  RegexCaptures captures{};
  captures.count = count;
  captures.pairs[0] = {4, 1};
  captures.pairs[1] = {6, 1};
  // One byte larger than the biggest maximum used here, 63, because the maximum does not count the
  // terminator.
  char buffer[64] = {};
  int error = 0;
  int result =
      regex_substitute(text, start, length, &captures, replacement, buffer, max_length, &error);
  return {result, result ? std::string(buffer) : "", error};
}

// In the first row "o w" becomes "w-o", so "hell" + "w-o" + "orld" makes 11 characters: a maximum
// of 11 fits and 10 fails. "\0" is no reference and yields a plain "0", while "\3" fails because
// only two captures exist.
TEST(SubstituteTest, Results) {
  struct Case {
    const char* replacement;
    int max_length;
    Outcome expected;
  } cases[] = {
      {"\\2-\\1", 63, {1, "hellw-oorld", 0}},
      {"\\2-\\1", 11, {1, "hellw-oorld", 0}},  // exactly the result's length
      {"\\2-\\1", 10, {0, "", REGEX_ERR_TOO_LONG}},
      {"\\\\n\\0", 63, {1, "hell\\n0orld", 0}},
      {"", 63, {1, "hellorld", 0}},
      {"\\3", 63, {0, "", REGEX_ERR_BAD_BACKREF}},
      {"\\9", 63, {0, "", REGEX_ERR_BAD_BACKREF}},
      {"x\\", 63, {0, "", REGEX_ERR_BAD_ESCAPE}},
      {"\\", 63, {0, "", REGEX_ERR_BAD_ESCAPE}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(substitute(c.replacement, c.max_length), c.expected) << c.replacement;
}

// The 4 characters before the match already exceed the maximum of 3, so the buffer must keep its
// old content.
TEST(SubstituteTest, FailsBeforeWritingWhenTheStartIsBeyondTheMaximum) {
  RegexCaptures captures{};
  char buffer[8] = "unused";
  int error = 0;
  EXPECT_EQ(regex_substitute("hello world", 4, 3, &captures, "x", buffer, 3, &error), 0);
  EXPECT_EQ(error, REGEX_ERR_TOO_LONG);
  EXPECT_STREQ(buffer, "unused");
}

TEST(SubstituteTest, NoCapturesMeansEveryReferenceIsBad) {
  EXPECT_EQ(substitute("\\1", 63, 0).error, REGEX_ERR_BAD_BACKREF);
  char buffer[16];
  int error = 0;
  // Null captures behave like a count of zero: references fail, but other escapes still work, "\b"
  // giving "b".
  EXPECT_EQ(regex_substitute("abc", 1, 1, nullptr, "\\1", buffer, 15, &error), 0);
  EXPECT_EQ(error, REGEX_ERR_BAD_BACKREF);
  EXPECT_EQ(regex_substitute("abc", 1, 1, nullptr, "[\\b]", buffer, 15, &error), 1);
  EXPECT_STREQ(buffer, "a[b]c");
}

TEST(SubstituteTest, SuccessLeavesTheErrorUnwritten) {
  RegexCaptures captures{};
  char buffer[16];
  // A value no call here would report, so any write on success is noticed. Callers must look at
  // the return value first. The match of length 0 makes this a pure insertion.
  int error = 99;
  EXPECT_EQ(regex_substitute("abc", 0, 0, &captures, "x", buffer, 15, &error), 1);
  EXPECT_EQ(error, 99);
  EXPECT_STREQ(buffer, "xabc");
}

// Bounds outside the text are refused instead of read.
TEST(SubstituteTest, RefusesBoundsOutsideTheText) {
  // The text has 11 characters: 4 + 8 = 12 runs past its end, and so does a start of 12 even with
  // length 0.
  struct Case {
    int start;
    int length;
    int count;
    int error;
  } cases[] = {
      {-1, 1, 2, REGEX_ERR_TOO_LONG}, {4, -1, 2, REGEX_ERR_TOO_LONG}, {4, 8, 2, REGEX_ERR_TOO_LONG},
      {12, 0, 2, REGEX_ERR_TOO_LONG}, {4, 3, 10, REGEX_ERR_NONE},
  };
  for (const auto& c : cases) {
    Outcome o = substitute("\\2", 63, c.count, c.start, c.length);
    EXPECT_EQ(o.result, c.error == 0 ? 1 : 0) << c.start << "," << c.length;
    EXPECT_EQ(o.error, c.error) << c.start << "," << c.length;
  }
  RegexCaptures captures{};
  captures.count = 1;
  // A capture reaching past the end of "abc" is reported as a bad reference, not as an overlong
  // result.
  captures.pairs[0] = {2, 50};
  char buffer[64];
  int error = 0;
  EXPECT_EQ(regex_substitute("abc", 0, 0, &captures, "\\1", buffer, 63, &error), 0);
  EXPECT_EQ(error, REGEX_ERR_BAD_BACKREF);
  EXPECT_EQ(regex_substitute("abc", 0, 0, &captures, "x", buffer, -1, &error), 0);
  EXPECT_EQ(error, REGEX_ERR_TOO_LONG);
}

}  // namespace
