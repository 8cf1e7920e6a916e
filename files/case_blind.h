// Name comparison as the DOS-family file systems make it: byte by byte with
// ASCII letters folded to lower case, each byte taken unsigned, so that the
// sign of the result is the same on every C library.
#pragma once

#include <cctype>

inline int case_blind_compare(const char* first, const char* second) {
  for (;; ++first, ++second) {
    const int a = std::tolower(static_cast<unsigned char>(*first));
    const int b = std::tolower(static_cast<unsigned char>(*second));
    if (a != b || a == 0) return a - b;
  }
}
