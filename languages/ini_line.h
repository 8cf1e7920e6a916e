// Reading the lines of an initialisation file as they stream past. A
// definition is the keyword language_create, white space and four
// double-quoted strings, after optional white space; every other line is
// ignored. A fifth string, when well formed and a valid template, is the
// language's line marker template; anything else after the fourth string is
// ignored, as readers that know four strings do. A line may come in pieces of any size, and no more
// of it is held than its strings: a line of any length costs what a short one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "languages/languages.h"

// The longest text a Language field holds.
inline constexpr std::size_t language_field_limit = 500;

class IniLineParser {
 public:
  // Messages about a malformed definition begin with "file_name:line"
  // when a file name is given.
  explicit IniLineParser(LanguageTable& table, std::string_view file_name = {})
      : table_(table), file_name_(file_name) {}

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
  // Plain characters of the string being read.
  void run_append(std::string_view run);
  // What follows the fourth string and is no well-formed string is
  // ignored: no template, and no error.
  void fail() { state_ = field_ == 4 ? State::passed : State::failed; }

  LanguageTable& table_;
  std::string_view file_name_;
  std::uint64_t line_ = 1;
  State state_ = State::blanks_before_keyword;
  std::size_t keyword_read_ = 0;
  std::size_t field_ = 0;  // the string being read, or the number read
  std::string fields_[5];
  bool text_ended_ = false;
};
