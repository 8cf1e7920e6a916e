// Pattern lexer. Stateless: peek reads the token at a position, skip consumes
// exactly what peek read. Neither ever reads or moves past the NUL.
#include "regex/token.h"

#include <array>
#include <cctype>
#include <cstring>

namespace {

// Going through unsigned char keeps bytes from 0x80 up non-negative, as the special_bytes index
// and the <cctype> calls require.
unsigned char at(const char* p) {
  return static_cast<unsigned char>(*p);
}

// Looked up, not searched for: every literal byte of a pattern is tested.
constexpr std::array<bool, 256> special_bytes = [] {
  std::array<bool, 256> special{};
  // The loop stops at the NUL, so NUL stays unmarked and regex_literal_run has to test for it
  // separately.
  for (const char* c = "\\.[](){}?+*|^$<>~"; *c != 0; ++c)
    special[static_cast<unsigned char>(*c)] = true;
  return special;
}();

bool is_special(unsigned char c) {
  return special_bytes[c];
}

// 1 can mean "none" because the codes returned here are all negative.
int single_token(unsigned char c) {
  switch (c) {
    case '(':
      return RT_GROUP_OPEN;
    case ')':
      return RT_GROUP_CLOSE;
    case '*':
      return RT_STAR;
    case '+':
      return RT_PLUS;
    case '.':
      return RT_ANY;
    case '?':
      return RT_OPTIONAL;
    case '[':
      return RT_SET_OPEN;
    case ']':
      return RT_SET_CLOSE;
    case '^':
      return RT_TEXT_START;
    case '$':
      return RT_TEXT_END;
    case '{':
      return RT_COUNT_OPEN;
    case '|':
      return RT_ALT;
    case '}':
      return RT_COUNT_CLOSE;
    default:
      return 1;  // not a single-character token
  }
}

// The token of a backslash followed by d, or 1 when d starts a plain escape.
int escape_token(unsigned char d) {
  // \1 gives -2000 and \9 gives -1992, the zero-based group added to the base.
  if (d >= '1' && d <= '9') return RT_BACKREF_BASE + (d - '1');
  switch (d) {
    case '<':
      return RT_WORD_START;
    case '>':
      return RT_WORD_END;
    case 'B':
      return RT_NOT_BOUNDARY;
    case 'y':
      return RT_BOUNDARY;
    case '`':
      return RT_TEXT_START;
    case '\'':
      return RT_TEXT_END;
    case 'w':
      return RT_WORD;
    case 'W':
      return RT_NOT_WORD;
    case 'd':
      return RT_DIGIT;
    case 'D':
      return RT_NOT_DIGIT;
    case 's':
      return RT_SPACE;
    case 'S':
      return RT_NOT_SPACE;
    default:
      return 1;
  }
}

}  // namespace

// A non-digit gives 0, just as '0' does, so callers check with isxdigit first.
int regex_hex_digit(char ch) {
  unsigned char c = static_cast<unsigned char>(ch);
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// p stands just after the backslash. One or two hex digits are taken: x4a gives 4 * 16 + 10 = 74,
// x4 before a non-digit gives 4, and x with no digit is a plain 'x'.
int regex_escape_value(const char* p) {
  unsigned char c = at(p);
  if (c == 'x' && std::isxdigit(at(p + 1))) {
    int value = regex_hex_digit(p[1]);
    if (std::isxdigit(at(p + 2))) value = value * 16 + regex_hex_digit(p[2]);
    return value;
  }
  switch (c) {
    case 'b':
      return 8;
    case 'e':
      return 27;
    case 'f':
      return 12;
    case 'n':
      return 10;
    case 'r':
      return 13;
    case 't':
      return 9;
    default:
      return c;
  }
}

// Must consume the same bytes that regex_escape_value reads, or peek and skip drift apart.
const char* regex_escape_skip(const char* p) {
  if (at(p) == 0) return p;  // a backslash that ends the pattern
  if (at(p) == 'x' && std::isxdigit(at(p + 1))) return std::isxdigit(at(p + 2)) ? p + 3 : p + 2;
  return p + 1;
}

// The cap of 255 keeps r - 1 at 254 or less, the highest length regex_token_is_string accepts.
int regex_literal_run(const char* p) {
  int n = 0;
  while (n < 255 && at(p + n) != 0 && !is_special(at(p + n))) ++n;
  return n;
}

int regex_token_peek(const char* p) {
  unsigned char c = at(p);
  if (int t = single_token(c); t != 1) return t;
  if (c == '\\') {
    if (int t = escape_token(at(p + 1)); t != 1) return t;
    return regex_escape_value(p + 1);
  }
  if (c == '~') {
    unsigned char d = at(p + 1);
    if (d == '\\') return RT_NOT_CHAR_BASE + regex_escape_value(p + 2);
    if (d != 0) return RT_NOT_CHAR_BASE + d;
    return '~';
  }
  int r = regex_literal_run(p);
  // The run's last byte is left for the next token, so a repeat after it binds to that byte alone:
  // abcd* gives a string of 3, then 'd', then the star.
  if (r >= 3) return RT_STRING_BASE + (r - 1);
  return c;
}

const char* regex_token_skip(const char* p) {
  unsigned char c = at(p);
  if (c == 0) return p;
  if (single_token(c) != 1) return p + 1;
  if (c == '\\') {
    unsigned char d = at(p + 1);
    if ((d >= '1' && d <= '9') || std::strchr("<>By`'wW", d) != nullptr) {
      // strchr also finds the terminating NUL, so a trailing backslash gets in here; it must fall
      // through to regex_escape_skip, which stays on the NUL.
      if (d != 0) return p + 2;
    }
    return regex_escape_skip(p + 1);
  }
  if (c == '~') {
    unsigned char d = at(p + 1);
    if (d == '\\') return regex_escape_skip(p + 2);
    return d != 0 ? p + 2 : p + 1;
  }
  int r = regex_literal_run(p);
  return r >= 3 ? p + (r - 1) : p + 1;
}

const char* regex_number_read(const char* p, std::uint64_t* number) {
  if (!std::isdigit(at(p))) return nullptr;
  std::uint64_t value = 0;
  for (; std::isdigit(at(p)); ++p) {
    value = value * 10 + (at(p) - '0');
    // Capping at every digit keeps value * 10 + 9 far below 64-bit overflow, while the remaining
    // digits are still consumed.
    if (value > REGEX_NUMBER_CAP) value = REGEX_NUMBER_CAP;
  }
  *number = value;
  return p;
}
