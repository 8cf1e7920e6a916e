// Sets of states as rows of 64-bit words, for the passes that test and mark
// many states at once.
#ifndef FLATTEN_REGEX_BIT_WORDS_H
#define FLATTEN_REGEX_BIT_WORDS_H

#include <cstdint>

inline int bit_words_for(int count) {
  return (count + 63) / 64;
}

inline bool bit_test(const std::uint64_t* words, int i) {
  return (words[i / 64] >> (i % 64)) & 1;
}

// True when the bit was clear.
inline bool bit_set(std::uint64_t* words, int i) {
  const std::uint64_t bit = std::uint64_t{1} << (i % 64);
  if (words[i / 64] & bit) return false;
  words[i / 64] |= bit;
  return true;
}

inline void bit_clear(std::uint64_t* words, int i) {
  words[i / 64] &= ~(std::uint64_t{1} << (i % 64));
}

#endif  // FLATTEN_REGEX_BIT_WORDS_H
