// Reading the lines of an initialisation file as they stream past. A
// definition is the keyword language_create, white space and four
// double-quoted strings, after optional white space; every other line is
// ignored. A line may come in pieces of any size, and no more of it is held
// than its strings: a line of any length costs what a short one does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "languages/languages.h"

// The longest text a Language field holds.
inline constexpr std::size_t language_field_limit = 500;

class IniLineParser {
 public:
  explicit IniLineParser(LanguageTable& table) : table_(table) {}

  // The next bytes of the current line, without its newline. The line's
  // text ends at a NUL byte; the rest of the line is passed over.
  void feed(std::string_view piece);

  // Ends the current line: adds its definition to the table, or ends the
  // run through fatal when the definition is malformed (as soon as the line
  // is whole, as when lines were read whole before they were parsed).
  void line_end();

 private:
  enum class State {
    blanks_before_keyword,
    keyword,
    blank_after_keyword,
    blanks_before_string,
    string,
    escape,  // a backslash was read: the next character is taken as it is
    passed,  // the line is no definition, or its strings were all read
    failed,  // the string being read is malformed
  };

  void text_end();
  void step(char c);
  void fail() { state_ = State::failed; }

  LanguageTable& table_;
  State state_ = State::blanks_before_keyword;
  std::size_t keyword_read_ = 0;
  std::size_t field_ = 0;  // the string being read, or the number read
  std::string fields_[4];
  bool text_ended_ = false;
};
