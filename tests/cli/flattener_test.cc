/*
 * Checks that title_word_copy skips leading blanks and copies a title's first word, where a quote
 * makes the next character literal and a quote at the very end stands for itself.
 */
#include "cli/flattener.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

TEST(TitleWordCopy, FirstWordWithQuotes) {
  struct Case {
    std::string title;
    std::string word;
  } cases[] = {
      {"inc/defs.h the definitions", "inc/defs.h"},
      {"  \t lead.h", "lead.h"},
      {"tab\tafter", "tab"},
      {"my' file.c rest", "my file.c"},
      {"a''b", "a'b"},
      {"q'\tt x", "q\tt"},
      {"trailing'", "trailing'"},
      {"", ""},
      {"   ", ""},
      {"$(HOME)/x.c", "$(HOME)/x.c"},
  };
  for (const auto& c : cases) {
    std::array<char, title_limit + 1> word;
    // Filler in place of zeros, so a missing terminator shows up.
    word.fill('#');
    title_word_copy(c.title.c_str(), word);
    EXPECT_EQ(std::string(word.data()), c.word) << c.title;
  }
}

TEST(TitleWordCopy, LongestTitleFits) {
  // With its terminator this title fills the buffer exactly.
  const std::string title(title_limit, 'w');
  std::array<char, title_limit + 1> word;
  title_word_copy(title.c_str(), word);
  EXPECT_EQ(std::string(word.data()), title);
}

}  // namespace
