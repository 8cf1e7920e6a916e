// The straightforward versions of the interface: exhaustive epsilon walks
// and the exhaustive matcher run from every start position. They define the
// results; the interface's fast paths must give exactly the same, and tests
// compare the two. Back-references always take the matcher of this kind.
#ifndef FLATTEN_REGEX_REFERENCE_H
#define FLATTEN_REGEX_REFERENCE_H

#include "regex/program.h"
#include "regex/regex.h"

Regex* regex_compile_reference(const char* pattern, int flags, int* error);
int regex_match_reference(const Regex* regex, int flags, const char* text, int offset,
                          RegexCaptures* captures);
int regex_search_reference(const Regex* regex, int flags, const char* text, int offset,
                           int* match_start, int* match_length, RegexCaptures* captures);
int regex_search_last_reference(const Regex* regex, int flags, const char* text, int length,
                                int* match_start, int* match_length, RegexCaptures* captures);

// The matching program and its start state, for comparing compilations.
const RegexProgram& regex_program_of(const Regex* regex);
int regex_start_of(const Regex* regex);

#endif  // FLATTEN_REGEX_REFERENCE_H
