#include "cli/folded_line.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>

namespace {

struct Decoded {
  std::string title;  // up to the first NUL, as it is used afterwards
  std::string rest;   // what follows the ':'
  int indent;
};

Decoded decode(std::string_view text) {
  std::array<char, title_limit + 1> title;
  title.fill('#');
  const std::string_view rest = title_read(text, title);
  return {title.data(), std::string(rest), indent_read(rest)};
}

TEST(TitleRead, DecodesEscapesAndEndsAtColon) {
  struct Case {
    std::string_view text;
    std::string title;
    std::string rest;
    int indent;
  } cases[] = {
      {"Parse args\\58;options:12 rest", "Parse args:options", "12 rest", 12},
      {"plain:", "plain", "", 0},
      {":7", "", "7", 7},
      {"t: 4", "t", " 4", 0},         // a blank before the digits: indentation 0
      {"a\\300;b:", "a,b", "", 0},    // codes are taken modulo 256
      {"a\\65xb:1", "aAb", "1", 1},   // the character after the digits is dropped
      {"a\\xb:", "a", "", 0},         // no digits: code 0, which cuts the title
      {"a\\:rest:3", "a", "3", 3},    // the ':' is the dropped character
      {"\\58\\:x:2", ":", "x:2", 0},  // the escape drops the backslash after it
      {"no colon at all", "no colon at all", "", 0},
      {"ends in digits\\65", "ends in digitsA", "", 0},
      {"ends in backslash\\", "ends in backslash", "", 0},
      {"\xe9t\xff:", "\xe9t\xff", "", 0},  // high bytes are title characters
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.text);
    EXPECT_EQ(d.title, c.title) << c.text;
    EXPECT_EQ(d.rest, c.rest) << c.text;
    EXPECT_EQ(d.indent, c.indent) << c.text;
  }
}

TEST(TitleRead, KeepsFirst500CharactersAndReadsOnToColon) {
  const std::string long_title = std::string(499, 'a') + "\\66;" + std::string(300, 'c');
  const Decoded d = decode(long_title + ":9");
  EXPECT_EQ(d.title, std::string(499, 'a') + "B");
  EXPECT_EQ(d.indent, 9);
}

TEST(TitleRead, NeverReadsPastTheLine) {
  // The colon and digits lie outside the view; they must not be seen.
  const std::string line = "abc\\12:5";
  const Decoded d = decode(std::string_view(line).substr(0, 5));
  EXPECT_EQ(d.title, std::string("abc\x01", 4));
  EXPECT_EQ(d.indent, 0);
}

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
