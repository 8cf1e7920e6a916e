// Where a match can begin: when every match takes its first character from
// a few bytes, or begins with one literal, searches skip straight to the
// next such place. The C string functions stop at the text's NUL, so no
// length is needed and nothing past the candidate is read.
#ifndef FLATTEN_REGEX_PREFILTER_H
#define FLATTEN_REGEX_PREFILTER_H

#include <string>

#include "regex/program.h"

struct Prefilter {
  enum Kind : unsigned char { kNone, kBytes, kLiteral };
  Kind kind = kNone;
  std::string bytes;    // kBytes: the possible first characters
  std::string literal;  // kLiteral: what every match begins with
};

// From the zero-width closure of the start state: none when an empty match
// is possible there, or when the first characters are too many.
Prefilter prefilter_make(const RegexProgram& program, int start_state);

// Whether a match may begin with c.
inline bool prefilter_allows(const Prefilter& filter, unsigned char c) {
  switch (filter.kind) {
    case Prefilter::kBytes:
      return c != 0 && filter.bytes.find(static_cast<char>(c)) != std::string::npos;
    case Prefilter::kLiteral:
      return c == static_cast<unsigned char>(filter.literal[0]);
    default:
      return true;
  }
}

// The first position from p on where a match may begin, or -1 when none is
// left before the text's end.
int prefilter_next(const Prefilter& filter, const unsigned char* text, int p);

#endif  // FLATTEN_REGEX_PREFILTER_H
