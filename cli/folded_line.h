// Reading the parts of a folded file's lines: white space, numbers, and the
// encoded titles and indentation numbers of reserved comments. Every routine
// works inside the line it is given and never reads past its end.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The text after its leading white space (blank, tab, newline, vertical tab,
// form feed, carriage return).
std::string_view space_skip(std::string_view text);

// Reads the decimal digits at the start of `text` into `value` (0 when there
// are none; a number too large for an int stays at INT_MAX) and returns the
// text after them.
std::string_view number_read(std::string_view text, int& value);

// The longest title kept; the buffer for one holds this plus a NUL.
inline constexpr std::size_t title_limit = 500;

// Decodes the encoded title at the start of `text` (the characters after the
// kind letter) up to its ending ':' or, when there is none, the end of the
// line. The first title_limit decoded characters are stored NUL-terminated;
// a decoded code 0 therefore cuts the title. Returns the text after the ':'.
std::string_view title_read(std::string_view text, std::span<char, title_limit + 1> title);

// The indentation number at the start of what title_read returned.
int indent_read(std::string_view text);
