/*
 * Takes text apart from the front by returning what is left, so that title_read's result can go to
 * indent_read, which gets its number through number_read.
 */
#include "cli/folded_line.h"

#include <climits>

namespace {
bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

std::string_view space_skip(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && is_space(text[at])) ++at;
  return text.substr(at);
}

std::string_view number_read(std::string_view text, int& value) {
  std::size_t at = 0;
  int number = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    const int digit = text[at] - '0';
    // Tested before multiplying, so that nothing overflows; once at INT_MAX, further digits keep
    // it there.
    number = number > (INT_MAX - digit) / 10 ? INT_MAX : number * 10 + digit;
  }
  value = number;
  return text.substr(at);
}

std::string_view title_read(std::string_view text, std::span<char, title_limit + 1> title) {
  std::size_t length = 0;
  std::size_t at = 0;
  while (at < text.size() && text[at] != ':') {
    unsigned char code = static_cast<unsigned char>(text[at++]);
    if (code == '\\') {
      // Digits give the code modulo 256; one more character is dropped,
      // unless the line has ended.
      code = 0;
      for (; at < text.size() && is_digit(text[at]); ++at) {
        code = static_cast<unsigned char>(code * 10 + (text[at] - '0'));
      }
      // Even a ':' is dropped here without ending the title: \65:b: decodes to "Ab".
      if (at < text.size()) ++at;
    }
    // Past the limit decoding goes on, since the ':' before the indentation number must still be
    // found.
    if (length < title_limit) title[length++] = static_cast<char>(code);
  }
  title[length] = '\0';
  if (at < text.size()) ++at;  // the ':'
  return text.substr(at);
}

int indent_read(std::string_view text) {
  int value = 0;
  number_read(text, value);
  return value;
}
