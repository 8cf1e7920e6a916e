// The texts the search benchmarks read: lowercase words of 1 to 9 letters,
// the same for the same seed, with no "hello" (a "hellp" stands where one
// would) so that a benchmark plants its matches itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct WordText {
  std::string_view letters = "abcdefghijklmnopqrstuvwyz";  // no x
  std::uint32_t seed = 2024;
  bool lines = true;  // a newline after about every twelfth word, else blanks only
};

inline std::string word_text_make(std::size_t size, const WordText& how = {}) {
  std::string text;
  text.reserve(size + 16);
  std::uint32_t seed = how.seed;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  while (text.size() < size) {
    const std::uint32_t length = 1 + next(9);
    for (std::uint32_t i = 0; i < length; ++i)
      text += how.letters[next(static_cast<std::uint32_t>(how.letters.size()))];
    text += how.lines && next(12) == 0 ? '\n' : ' ';
  }
  text.resize(size);
  for (std::size_t at = text.find("hello"); at != std::string::npos; at = text.find("hello", at))
    text[at + 4] = 'p';
  return text;
}
