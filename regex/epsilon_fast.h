// Epsilon elimination in polynomial time. It builds exactly the matching
// program of program_epsilon_eliminate (same flags, edges, list order and
// class-edge copies, and the same failure when the edge table fills), but
// skips the walks over empty paths that can add nothing.
#ifndef FLATTEN_REGEX_EPSILON_FAST_H
#define FLATTEN_REGEX_EPSILON_FAST_H

#include "regex/program.h"

// `second` must be fresh from program_new. Sets RS_ACCEPT on `end` in
// `first` as the reference does and leaves RS_ON_PATH clear. 1 on success,
// 0 when the edge table became full.
int program_epsilon_eliminate_fast(int start, int end, RegexProgram* first, RegexProgram* second);

#endif  // FLATTEN_REGEX_EPSILON_FAST_H
