// The compilation as the definition reads: recursive parse, walkers and
// construction, and the exhaustive epsilon walks. The interface's
// compilation must give exactly the same error or program; tests, fuzzers
// and benchmarks compare the two. Matching the result with the reference
// operations of regex/reference.h completes the reference.
#ifndef FLATTEN_REGEX_REFERENCE_COMPILE_H
#define FLATTEN_REGEX_REFERENCE_COMPILE_H

#include "regex/program.h"
#include "regex/regex.h"

// Recursion grows with the pattern: meant for patterns of a few thousand
// characters at most. Dead states are kept: the interface's program is this
// one pruned (program_prune).
Regex* regex_compile_reference(const char* pattern, int flags, int* error);

// The matching program and its start state, for comparing compilations.
const RegexProgram& regex_program_of(const Regex* regex);
int regex_start_of(const Regex* regex);

#endif  // FLATTEN_REGEX_REFERENCE_COMPILE_H
