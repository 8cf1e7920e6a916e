// Name comparison as the DOS-family file systems make it: byte by byte with
// ASCII letters folded to lower case, each byte taken unsigned, so that the
// sign of the result is the same on every C library.
#pragma once

#include <cctype>

inline int case_blind_fold(char c) {
  return std::tolower(static_cast<unsigned char>(c));
}

inline bool case_blind_equal(char a, char b) {
  return case_blind_fold(a) == case_blind_fold(b);
}

inline int case_blind_compare(const char* first, const char* second) {
  for (;; ++first, ++second) {
    const int a = case_blind_fold(*first);
    const int b = case_blind_fold(*second);
    if (a != b || a == 0) return a - b;
  }
}
