// Bracket expressions: the 256-bit RegexSet, the POSIX class table and the
// bracket parser. A finished set never holds NUL.
#ifndef FLATTEN_REGEX_SET_H
#define FLATTEN_REGEX_SET_H

#include <array>
#include <memory>

struct RegexSet {
  std::array<unsigned char, 32> bits{};
};

// Bit for character c is regex_set_masks[c % 8] of byte c / 8.
inline constexpr unsigned char regex_set_masks[8] = {0x80, 0x40, 0x20, 0x10,
                                                     0x08, 0x04, 0x02, 0x01};

inline bool regex_set_has(const RegexSet& set, int c) {
  return (set.bits[c / 8] & regex_set_masks[c % 8]) != 0;
}
inline void regex_set_add(RegexSet& set, int c) {
  set.bits[c / 8] |= regex_set_masks[c % 8];
}
void regex_set_complement(RegexSet& set);

constexpr int RB_END = 0;
constexpr int RB_CLOSE = -1;
constexpr int RB_CARET = -2;
constexpr int RB_RANGE = -3;
constexpr int RB_COLLATING = -4;
constexpr int RB_EQUIVALENCE = -5;
constexpr int RB_BAD_CLASS = -6;
constexpr int RB_CLASS_BASE = -30;  // + row, row from 0 to 10

struct PosixClass {
  int length;
  const char* name;
  bool (*member)(int c);
};
extern const PosixClass regex_posix_classes[11];

int regex_class_find(const char* position);
int regex_set_element_peek(const char* position);
const char* regex_set_element_skip(const char* position);

// Parses from just after "["; on success *end is just after the "]".
// On failure gives null and stores the error code.
std::unique_ptr<RegexSet> regex_set_parse(const char* position, const char** end, int flags,
                                          int* error);

#endif  // FLATTEN_REGEX_SET_H
