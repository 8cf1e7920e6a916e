// The compiled pattern record and the compilation steps that the fast and
// the reference interfaces share.
#ifndef FLATTEN_REGEX_COMPILED_H
#define FLATTEN_REGEX_COMPILED_H

#include <cstdint>

#include "regex/matcher_fast.h"
#include "regex/node.h"
#include "regex/program.h"

struct Regex {
  NodePtr tree;  // string and set operands of the program point into it
  std::uint32_t min_length = 0;
  ProgramPtr program;
  int start = 0;
  bool backref = false;  // back-references need the exhaustive walk
  ProgramShape shape;    // for the fast matcher
};

using EliminateFunction = int (*)(int start, int end, RegexProgram* first, RegexProgram* second);

// regex_compile with the given epsilon elimination.
Regex* regex_compile_with(const char* pattern, int flags, int* error, EliminateFunction eliminate);

// The length of a text from which a match at the offset may be tried; false
// for a null text, an offset outside it, or a text too long for an int.
bool regex_text_length(const char* text, int offset, int* length);

#endif  // FLATTEN_REGEX_COMPILED_H
