// The straightforward match operations: the exhaustive matcher run from
// every start position. They define the results; the interface's fast paths
// must give exactly the same, and tests compare the two. Like the rest of
// regex/reference/, the program links none of it.
#ifndef FLATTEN_REGEX_REFERENCE_H
#define FLATTEN_REGEX_REFERENCE_H

#include "regex/regex.h"

int regex_match_reference(const Regex* regex, int flags, const char* text, int offset,
                          RegexCaptures* captures);
int regex_search_reference(const Regex* regex, int flags, const char* text, int offset,
                           int* match_start, int* match_length, RegexCaptures* captures);
int regex_search_last_reference(const Regex* regex, int flags, const char* text, int length,
                                int* match_start, int* match_length, RegexCaptures* captures);

#endif  // FLATTEN_REGEX_REFERENCE_H
