// Small scanners over one line of text: white space and decimal numbers.
// Every routine works inside the text it is given and never reads past its
// end.
#pragma once

#include <climits>
#include <string_view>

// The text after its leading white space (blank, tab, newline, vertical tab,
// form feed, carriage return).
std::string_view space_skip(std::string_view text);

// Reads the decimal digits at the start of `text` into `value` (0 when there
// are none; a number too large for an int stays at INT_MAX) and returns the
// text after them.
std::string_view number_read(std::string_view text, int& value);

inline bool digit_check(char c) {
  return c >= '0' && c <= '9';
}

// `number` with the decimal digit `c` after it, INT_MAX at most.
inline int digit_append(int number, char c) {
  const int digit = c - '0';
  return number > (INT_MAX - digit) / 10 ? INT_MAX : number * 10 + digit;
}
