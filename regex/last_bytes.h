// What a whole match of a pattern can end with, read from the pattern's text
// alone: a guess of a file's language tries every pattern of its table, and
// most of them cannot end with the name's last byte, so they need not be
// compiled to be ruled out.
#ifndef FLATTEN_REGEX_LAST_BYTES_H
#define FLATTEN_REGEX_LAST_BYTES_H

#include <array>
#include <cstddef>
#include <cstdint>

struct RegexLastBytes {
  // Bit c % 64 of word c / 64: a match that reads a byte may end with c.
  std::array<std::uint64_t, 4> bytes{};
  bool empty = false;  // a match may read nothing
};

// Never too few: every byte that a match of the pattern (compiled with
// `flags`) can end with, under any match flags and zero-width tests, and
// empty when a match can be empty. Reads only the tokens of groups,
// alternatives, "?", "*", "+", characters, strings and bracket expressions;
// any other construct, REGEX_LOWERCASE, nesting deeper than 16 groups or a
// want of memory gives every byte and empty. So does a back-reference: a
// bounded match of its pattern may give up, which a caller may need to hear
// even on a text the pattern could never match. For a pattern that does not
// compile the answer means nothing.
RegexLastBytes regex_last_bytes(const char* pattern, int flags);

// False only when no match can cover the whole `length` bytes of `text`:
// they are empty and no match is, or their last byte ends none.
bool regex_last_bytes_allow(const RegexLastBytes& last, const char* text, std::size_t length);

// False only when no match can cover the whole `length` bytes of `text`
// for want of a match that ends with their last two bytes; true for fewer
// than two. Reads what regex_last_bytes reads, and stands for everything
// where it does.
bool regex_last_two_allow(const char* pattern, int flags, const char* text, std::size_t length);

#endif  // FLATTEN_REGEX_LAST_BYTES_H
