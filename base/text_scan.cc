/*
 * Scans by index and returns the rest as a view into the caller's text.
 */
#include "base/text_scan.h"

namespace {
bool space_check(char c) {
  // Unlike isspace, this ignores the locale and accepts negative chars.
  return c == ' ' || (c >= '\t' && c <= '\r');
}
}  // namespace

std::string_view space_skip(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && space_check(text[at])) ++at;
  return text.substr(at);
}

std::string_view number_read(std::string_view text, int& value) {
  std::size_t at = 0;
  int number = 0;
  // Digits are still consumed once the number stays at INT_MAX.
  for (; at < text.size() && digit_check(text[at]); ++at) number = digit_append(number, text[at]);
  value = number;
  return text.substr(at);
}
