// The library's face: compilation (parse, count groups, construct, eliminate
// empty edges), release, the three match operations and the error texts.
// Compilation either gives a complete Regex or leaves nothing allocated.
// Compilation and matching take the polynomial paths; their results are
// those of the exhaustive versions in reference.cc.
#include "regex/regex.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "regex/compiled.h"
#include "regex/epsilon_fast.h"
#include "regex/matcher_fast.h"
#include "regex/node.h"
#include "regex/program.h"
#include "regex/reference.h"
#include "regex/token.h"

namespace {

Regex* compile(const char* pattern, int flags, int* error, EliminateFunction eliminate) {
  auto regex = std::make_unique<Regex>();
  const char* end = pattern;
  regex->tree = regex_parse_alternation(pattern, &end, flags, error);
  if (!regex->tree) return nullptr;
  if (regex_token_peek(end) == RT_GROUP_CLOSE) {
    *error = 7;
    return nullptr;
  }
  if (regex_node_group_count(regex->tree.get()) > REGEX_MAX_GROUPS) {
    *error = 17;
    return nullptr;
  }
  regex->min_length = regex_node_min_length(regex->tree.get());
  ProgramPtr first = program_new(error);
  if (!first) return nullptr;
  int start = 0;
  int accept = 0;
  if (!program_build(regex->tree.get(), first.get(), &start, &accept)) {
    *error = 18;
    return nullptr;
  }
  int ignored = 0;
  regex->program = program_new(&ignored);
  if (!regex->program || !eliminate(start, accept, first.get(), regex->program.get())) {
    *error = 18;
    return nullptr;
  }
  regex->start = start;
  regex->backref = program_has_backref(*regex->program);
  if (!regex->backref) regex->shape = program_shape_make(*regex->program);
  return regex.release();
}

}  // namespace

Regex* regex_compile_with(const char* pattern, int flags, int* error, EliminateFunction eliminate) {
  *error = 0;
  if (!pattern) {
    *error = 1;  // nothing to compile; no better code exists
    return nullptr;
  }
  try {
    return compile(pattern, flags, error, eliminate);
  } catch (const std::bad_alloc&) {
    *error = 1;
    return nullptr;
  }
}

// Texts longer than an int can address have no representable match.
bool regex_text_length(const char* text, int offset, int* length) {
  if (!text || offset < 0) return false;
  const std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(INT_MAX) || static_cast<std::size_t>(offset) > n) return false;
  *length = static_cast<int>(n);
  return true;
}

Regex* regex_compile(const char* pattern, int flags, int* error) {
  return regex_compile_with(pattern, flags, error, program_epsilon_eliminate_fast);
}

void regex_free(Regex* regex) {
  std::unique_ptr<Regex> owner(regex);
}

int regex_min_length(const Regex* regex) {
  return regex ? static_cast<int>(regex->min_length) : 0;
}

// Patterns with back-references keep the exhaustive walk: what a path can
// reach then depends on what it captured. The fast paths keep tables that
// grow with the text; when they cannot be allocated the exhaustive walk,
// which needs less, answers instead (the fast paths write no result before
// their tables exist).
int regex_match(const Regex* regex, int flags, const char* text, int offset,
                RegexCaptures* captures) {
  if (!regex || regex->backref) return regex_match_reference(regex, flags, text, offset, captures);
  int length = 0;
  if (!regex_text_length(text, offset, &length)) return -1;
  try {
    std::ptrdiff_t end = program_run_fast(*regex->program, regex->shape, flags, text, offset,
                                          length, regex->start, captures);
    return end < 0 ? -1 : static_cast<int>(end - offset);
  } catch (const std::bad_alloc&) {
    return regex_match_reference(regex, flags, text, offset, captures);
  }
}

int regex_search(const Regex* regex, int flags, const char* text, int offset, int* match_start,
                 int* match_length, RegexCaptures* captures) {
  if (!regex || regex->backref)
    return regex_search_reference(regex, flags, text, offset, match_start, match_length, captures);
  int length = 0;
  if (!regex_text_length(text, offset, &length)) return 0;
  // 64-bit bound: no start is tried when the minimum length exceeds the rest.
  const long long last = static_cast<long long>(length) - regex->min_length;
  if (last < offset) return 0;
  int start = 0;
  int end = 0;
  try {
    if (!program_search_fast(*regex->program, regex->shape, flags, text, offset,
                             static_cast<int>(last), length, regex->start, &start, &end, captures))
      return 0;
  } catch (const std::bad_alloc&) {
    return regex_search_reference(regex, flags, text, offset, match_start, match_length, captures);
  }
  *match_start = start;
  *match_length = end - start;
  return 1;
}

int regex_search_last(const Regex* regex, int flags, const char* text, int length, int* match_start,
                      int* match_length, RegexCaptures* captures) {
  if (!regex || regex->backref)
    return regex_search_last_reference(regex, flags, text, length, match_start, match_length,
                                       captures);
  int text_length = 0;
  if (!regex_text_length(text, 0, &text_length) || length < 0) return 0;
  // No start may lie beyond the text's end, whatever length the caller gave.
  if (length > text_length) length = text_length;
  const long long last = static_cast<long long>(length) - regex->min_length;
  if (last < 0) return 0;
  int start = 0;
  int end = 0;
  try {
    if (!program_search_last_fast(*regex->program, regex->shape, flags, text,
                                  static_cast<int>(last), length, regex->start, &start, &end,
                                  captures))
      return 0;
  } catch (const std::bad_alloc&) {
    return regex_search_last_reference(regex, flags, text, length, match_start, match_length,
                                       captures);
  }
  *match_start = start;
  *match_length = end - start;
  return 1;
}

const char* regex_error_text(int code) {
  static const char* const messages[26] = {
      nullptr,
      "out of memory",
      "unfinished sub-expression",
      "unexpected range specifier '-'",
      "unfinished range specification",
      "unfinished character class",
      "unexpected ']'",
      "unexpected ')'",
      "unexpected '?'",
      "unexpected '+'",
      "unexpected '*'",
      "unexpected '{'",
      "unexpected '}'",
      "bad minimum in counted repetition",
      "bad maximum in counted repetition",
      "unfinished counted repetition",
      "bad counted repetition",
      "too many sub-expressions",
      "too complex",
      "POSIX collating symbols not supported",
      "POSIX equivalence classes not supported",
      "bad POSIX character class",
      "bad '\\' in substitution string",
      "bad backreference in substitution string",
      "substituted string is too long",
      "bad EBCDIC character class range",
  };
  if (code < 0 || code > 25) return "unknown error";
  return messages[code];
}
