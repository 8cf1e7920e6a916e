// Pattern lexer: token codes and the stateless peek/skip pair the parser
// drives. A skip never moves past the pattern's terminating NUL.
#ifndef FLATTEN_REGEX_TOKEN_H
#define FLATTEN_REGEX_TOKEN_H

#include <cstdint>

constexpr int RT_END = 0;
constexpr int RT_ANY = -1;
constexpr int RT_WORD = -2;
constexpr int RT_NOT_WORD = -3;
constexpr int RT_DIGIT = -4;
constexpr int RT_NOT_DIGIT = -5;
constexpr int RT_SPACE = -6;
constexpr int RT_NOT_SPACE = -7;
constexpr int RT_SET_OPEN = -8;
constexpr int RT_SET_CLOSE = -9;
constexpr int RT_GROUP_OPEN = -10;
constexpr int RT_GROUP_CLOSE = -11;
constexpr int RT_COUNT_OPEN = -12;
constexpr int RT_COUNT_CLOSE = -13;
constexpr int RT_OPTIONAL = -14;
constexpr int RT_PLUS = -15;
constexpr int RT_STAR = -16;
constexpr int RT_ALT = -17;
constexpr int RT_TEXT_START = -18;
constexpr int RT_TEXT_END = -19;
constexpr int RT_WORD_START = -20;
constexpr int RT_WORD_END = -21;
constexpr int RT_NOT_BOUNDARY = -22;
constexpr int RT_BOUNDARY = -23;
constexpr int RT_STRING_BASE = -1000;   // + n, n from 2 to 254
constexpr int RT_NOT_CHAR_BASE = 1000;  // + c, c from 0 to 255
constexpr int RT_BACKREF_BASE = -2000;  // + g, g from 0 to 8

constexpr bool regex_token_is_string(int t) {
  return t >= RT_STRING_BASE + 2 && t <= RT_STRING_BASE + 254;
}
constexpr bool regex_token_is_not_char(int t) {
  return t >= RT_NOT_CHAR_BASE && t <= RT_NOT_CHAR_BASE + 255;
}
constexpr bool regex_token_is_backref(int t) {
  return t >= RT_BACKREF_BASE && t <= RT_BACKREF_BASE + 8;
}

int regex_token_peek(const char* position);
const char* regex_token_skip(const char* position);
int regex_literal_run(const char* position);
int regex_escape_value(const char* position);
const char* regex_escape_skip(const char* position);
int regex_hex_digit(char c);

// Counts at or above this saturate, so an oversized count is detectable.
constexpr std::uint64_t REGEX_NUMBER_CAP = std::uint64_t{1} << 32;
// Reads a decimal number; null when no digit stands at the position.
const char* regex_number_read(const char* position, std::uint64_t* number);

#endif  // FLATTEN_REGEX_TOKEN_H
