// Public interface of the regular-expression library: compile a pattern to an
// automaton, match it anchored, search forwards or for the match that ends
// last, and substitute one match. The library never prints and never exits.
//
// Each compiled pattern carries one plan, made by regex_compile, saying which
// engine answers each call (prefilter, lazy DFA, passes and replay, or the
// memoised walk for back-references); regex/README.md tells how a call
// flows and what each engine keeps. Whatever the engine, every result is
// that of the exhaustive walk in regex/reference/.
//
// Texts are NUL-terminated; positions in results count from the text's
// first byte, which is also where "^" and the word tests look. An offset,
// and the length given to a search for the last match, must lie within the
// text (at most its length), and the length given to regex_search_length
// must be the text's: no call reads the text before the offset to check
// it, so that a loop over every match stays linear. Debug builds assert it.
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

// The compiled pattern (compile flags: REGEX_LOWERCASE), with *error 0; or
// null with *error the positive code of regex_error_text, nothing left
// allocated (1 for want of memory or a null pattern).
Regex* regex_compile(const char* pattern, int flags, int* error);
// Releases everything the pattern holds; null is allowed.
void regex_free(Regex* regex);
// The fewest characters any match takes; 0 for a null pattern.
int regex_min_length(const Regex* regex);
// A compiled pattern keeps its matches' scratch space: one pattern must not
// be matched from two threads at once.
//
// Match flags: REGEX_SHORTEST prefers the earliest end over the latest;
// REGEX_STOP_AT_ACCEPT ends each path at its first accepting state.
// Captures, when given, receive the groups of the reported path, outermost
// groups in order of opening (count, then that many pairs); they are left
// as they were when nothing is found.
//
// The length of the preferred match that begins exactly at `offset`, or -1
// when there is none (also for a null pattern or text, or a negative
// offset). The match need not reach the text's end.
int regex_match(const Regex* regex, int flags, const char* text, int offset,
                RegexCaptures* captures);
// 1 with *match_start and *match_length of the match from the first start
// at or after `offset` that has one, or 0 with both left unchanged (also
// for a null pattern or text, or a negative offset).
int regex_search(const Regex* regex, int flags, const char* text, int offset, int* match_start,
                 int* match_length, RegexCaptures* captures);
// As regex_search (the same result, outputs and captures), with the text's
// length given: text[length] is its NUL, which is the caller's duty like
// the offset (at most the length), asserted in debug builds only. Where
// every match must end at the text's end (a pattern ending in "$"), it
// reads from the end down only as far as a match can start, not the whole
// text from the offset.
int regex_search_length(const Regex* regex, int flags, const char* text, int length, int offset,
                        int* match_start, int* match_length, RegexCaptures* captures);
// Over every start from 0 and every match ending at or before `length`
// (at most the text's length): 1 with the start and length
// of the match that ends furthest on (ties: the earliest start, or with
// REGEX_SHORTEST the latest), or 0 with both left unchanged (also for a
// null pattern or text, or a negative length).
int regex_search_last(const Regex* regex, int flags, const char* text, int length, int* match_start,
                      int* match_length, RegexCaptures* captures);
// The bounded operations: as regex_match, regex_search,
// regex_search_length and regex_search_last, but each gives up after
// REGEX_WORK_BOUND steps of the matcher (a few hundredths of a second).
// *status then says REGEX_GAVE_UP and the result is that of no match (-1
// or 0), with the outputs untouched; else it says REGEX_COMPLETE and the
// result is the unbounded operation's. A match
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
int regex_search_length_bounded(const Regex* regex, int flags, const char* text, int length,
                                int offset, int* match_start, int* match_length,
                                RegexCaptures* captures, int* status);
int regex_search_last_bounded(const Regex* regex, int flags, const char* text, int length,
                              int* match_start, int* match_length, RegexCaptures* captures,
                              int* status);
// The message of an error code as a constant string: null for 0, "unknown
// error" for a code outside the table.
const char* regex_error_text(int code);
// Writes into `output` the text with its match (start and length) replaced
// by `replacement`, where "\\1" to "\\9" stand for the captures and a
// backslash before any other character stands for that character; then a
// NUL. 1 when all of it, without the NUL, fits in max_length characters
// (output needs one more for the NUL); else 0 with *error 22 (a backslash
// ends the replacement), 23 (a capture not recorded, or outside the text)
// or 24 (too long, a match outside the text, or a null argument).
int regex_substitute(const char* text, int match_start, int match_length,
                     const RegexCaptures* captures, const char* replacement, char* output,
                     int max_length, int* error);

#endif  // FLATTEN_REGEX_REGEX_H
