// Public interface of the regular-expression library: compile a pattern to an
// automaton, match it anchored, search forwards or for the match that ends
// last, and substitute one match. The library never prints and never exits.
#ifndef FLATTEN_REGEX_REGEX_H
#define FLATTEN_REGEX_REGEX_H

struct Regex;
struct RegexCapturePair {
  int start;
  int length;
};
struct RegexCaptures {
  int count;
  RegexCapturePair pairs[9];
};

constexpr int REGEX_LOWERCASE = 1;
constexpr int REGEX_SHORTEST = 1;
constexpr int REGEX_STOP_AT_ACCEPT = 2;
constexpr int REGEX_MAX_CAPTURES = 9;
constexpr int REGEX_MAX_GROUPS = 20;
constexpr int REGEX_MAX_STATES = 500;
constexpr int REGEX_MAX_EDGES = 1500;

Regex* regex_compile(const char* pattern, int flags, int* error);
void regex_free(Regex* regex);
int regex_min_length(const Regex* regex);
// A compiled pattern keeps its matches' scratch space: one pattern must not
// be matched from two threads at once.
int regex_match(const Regex* regex, int flags, const char* text, int offset,
                RegexCaptures* captures);
int regex_search(const Regex* regex, int flags, const char* text, int offset, int* match_start,
                 int* match_length, RegexCaptures* captures);
int regex_search_last(const Regex* regex, int flags, const char* text, int length, int* match_start,
                      int* match_length, RegexCaptures* captures);
// The bounded operations: as regex_match, regex_search and
// regex_search_last, but each gives up after REGEX_WORK_BOUND steps of the
// matcher (a few hundredths of a second). *status then says REGEX_GAVE_UP
// and the result is that of no match, with the outputs untouched; else it
// says REGEX_COMPLETE and the result is the unbounded operation's. A match
// that nothing left to walk could change (without REGEX_SHORTEST, one that
// ends at the text's end or the given length) ends the walk at once, so it
// is never given up. Patterns with back-references are what makes them give
// up; others only do where the slow walk stands in for the fast matcher (out
// of memory for its tables, or a text too long for its positions).
constexpr int REGEX_COMPLETE = 0;
constexpr int REGEX_GAVE_UP = 1;
constexpr long long REGEX_WORK_BOUND = 400000;
int regex_match_bounded(const Regex* regex, int flags, const char* text, int offset,
                        RegexCaptures* captures, int* status);
int regex_search_bounded(const Regex* regex, int flags, const char* text, int offset,
                         int* match_start, int* match_length, RegexCaptures* captures, int* status);
int regex_search_last_bounded(const Regex* regex, int flags, const char* text, int length,
                              int* match_start, int* match_length, RegexCaptures* captures,
                              int* status);
const char* regex_error_text(int code);
int regex_substitute(const char* text, int match_start, int match_length,
                     const RegexCaptures* captures, const char* replacement, char* output,
                     int max_length, int* error);

#endif  // FLATTEN_REGEX_REGEX_H
