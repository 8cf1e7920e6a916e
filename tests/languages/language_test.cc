/*
 * Checks that a Language returns its four texts unchanged and that their addresses survive a move
 * of the record.
 */
#include "languages/language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Language, HoldsItsFourTextsAsGiven) {
  const std::string longest(500, 'x');
  const std::vector<std::vector<std::string>> cases = {
      {"c", "/*@@", "*/", ".*\\.c"},        {"", "", "", ""},
      {longest, longest, longest, longest}, {"", "#", "", longest},
      {"\xff\x01", " ", "\t", "\\"},
  };
  for (const auto& texts : cases) {
    const Language language(texts[0], texts[1], texts[2], texts[3]);
    EXPECT_EQ(language.name(), texts[0]);
    EXPECT_EQ(language.comment_start(), texts[1]);
    EXPECT_EQ(language.comment_end(), texts[2]);
    EXPECT_EQ(language.pattern(), texts[3]);
  }
}

TEST(Language, TextsStayWhereTheyAreWhenTheRecordMoves) {
  std::vector<Language> languages;
  languages.emplace_back("first", "#", "", "x");
  const char* start = languages[0].comment_start();
  // A hundred more records make the vector reallocate and move the first one. The text is short on
  // purpose: a std::string with a small internal buffer would carry it inside the record, at a new
  // address.
  for (int i = 0; i < 100; ++i) languages.emplace_back("more", "", "", "");
  EXPECT_EQ(languages[0].comment_start(), start);  // what a flattening keeps a view of
  EXPECT_STREQ(start, "#");
}

}  // namespace
