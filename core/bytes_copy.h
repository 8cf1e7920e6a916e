// The copy of a short text, a title or a prefix of a few dozen bytes, for
// which a call to memcpy costs more than the copy itself.
#pragma once

#include <cstddef>
#include <cstring>

// Copies `size` bytes in fixed-size moves that may overlap, reading and
// writing none outside the two ranges, which do not overlap.
inline void bytes_copy(char* to, const char* from, std::size_t size) {
  if (size >= 16) {
    for (std::size_t at = 0; at + 16 < size; at += 16) std::memcpy(to + at, from + at, 16);
    std::memcpy(to + size - 16, from + size - 16, 16);
  } else if (size >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
  } else if (size >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + size - 4, from + size - 4, 4);
  } else if (size > 0) {
    to[0] = from[0];
    to[size / 2] = from[size / 2];
    to[size - 1] = from[size - 1];
  }
}
