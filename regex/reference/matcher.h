// The matcher: runs a matching program over a text from one start position.
#ifndef FLATTEN_REGEX_MATCHER_H
#define FLATTEN_REGEX_MATCHER_H

#include <cstddef>

#include "regex/program.h"
#include "regex/regex.h"

// The exhaustive reference walk. `text` is NUL-terminated and `start` lies
// within it; ends after `limit` are not recorded. Gives the preferred end
// offset, or -1 when no accepting state was reached at or before the limit.
// When captures are given they hold the captures of the returned end's path;
// left as they were when nothing was found. The program is only read.
std::ptrdiff_t program_run(const RegexProgram& program, int flags, const char* text,
                           std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                           RegexCaptures* captures);

#endif  // FLATTEN_REGEX_MATCHER_H
