/*
 * Checks two scanning helpers by what they hand back: the text still unread and, for number_read,
 * an int held at INT_MAX once the digits exceed it.
 */
#include "base/text_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <string_view>

namespace {

TEST(NumberRead, ReadsDigitsAndSaturates) {
  struct Case {
    std::string_view text;
    int value;
    std::string_view rest;
  } cases[] = {
      {"", 0, ""},
      {"x", 0, "x"},
      {"0012ab", 12, "ab"},
      {"2147483647", INT_MAX, ""},
      {"2147483648", INT_MAX, ""},
      {"99999999999999999999999 end", INT_MAX, " end"},
  };
  for (const auto& c : cases) {
    // Starts at -1, so a call that leaves value unset fails the cases that expect 0.
    int value = -1;
    EXPECT_EQ(number_read(c.text, value), c.rest) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(SpaceSkip, SkipsCLocaleWhiteSpaceOnly) {
  EXPECT_EQ(space_skip(" \t\n\v\f\rx y"), "x y");
  EXPECT_EQ(space_skip("   "), "");
  EXPECT_EQ(space_skip("\xa0x"), "\xa0x");  // no-break space is not white space here
}

}  // namespace
