// Epsilon elimination: derives the matching program (no empty edges, same
// state numbers) from the constructed one.
#ifndef FLATTEN_REGEX_REFERENCE_EPSILON_H
#define FLATTEN_REGEX_REFERENCE_EPSILON_H

#include "regex/program.h"

// The exhaustive reference elimination. `second` must be fresh from
// program_new. Only the RS_ON_PATH bits of `first` are touched, and they are
// clear again on return. 1 on success, 0 when the edge table became full.
int program_epsilon_eliminate(int start, int end, RegexProgram* first, RegexProgram* second);

int epsilon_accept_check(RegexProgram* first, int state);
int state_closure_copy(RegexProgram* first, RegexProgram* second, int source, int state);

#endif  // FLATTEN_REGEX_REFERENCE_EPSILON_H
