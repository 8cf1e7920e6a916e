// What a whole match of a pattern can end with, read from the pattern's text
// alone: a guess of a file's language tries every pattern of its table, and
// most of them cannot end with the name's last two bytes, so they need not
// be compiled to be ruled out.
#ifndef FLATTEN_REGEX_LAST_BYTES_H
#define FLATTEN_REGEX_LAST_BYTES_H

#include <array>
#include <cstddef>
#include <cstdint>

// False only when no match of the pattern (compiled with `flags`), under any
// match flags and zero-width tests, can cover the whole `length` bytes of
// `text`: they are empty and no match is, or no match ends with their last
// byte, or, for two bytes or more, with their last two. Never false for a
// text some match covers. Reads only the tokens of groups, alternatives,
// "?", "*", "+", characters, strings and bracket expressions; any other
// construct, REGEX_LOWERCASE, nesting deeper than 16 groups, a null pattern
// or a want of memory gives true. So does a back-reference: a bounded match
// of its pattern may give up, which a caller may need to hear even on a
// text the pattern could never match. For a pattern that does not compile
// the answer means nothing.
bool regex_last_bytes_allow(const char* pattern, int flags, const char* text, std::size_t length);

// The same answers for one pattern and its flags, asked about many texts:
// each reading also tells whether any match ends with the text's last byte,
// and a byte that none ends with is kept, so that a later text ending with
// it is ruled out without reading again.
class RegexLastBytes {
 public:
  // regex_last_bytes_allow(pattern, flags, text, length), for the pattern
  // and flags of every call on this object.
  bool allow(const char* pattern, int flags, const char* text, std::size_t length);
  // True only when allow would be false for what has been read so far: the
  // text ends with a byte that no match ends with. Reads nothing.
  bool refused(const char* text, std::size_t length) const;

 private:
  std::array<std::uint64_t, 4> refused_{};  // bit c % 64 of word c / 64
};

#endif  // FLATTEN_REGEX_LAST_BYTES_H
