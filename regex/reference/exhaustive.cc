// The reference interface: one exhaustive run per start position, as the
// search rules are written. Results and captures define what the fast
// paths of regex.cc must reproduce.
#include "regex/reference/exhaustive.h"

#include <climits>
#include <cstddef>
#include <cstring>

#include "regex/compiled.h"
#include "regex/reference/matcher.h"

namespace {

// The length of a text from which a match at the offset may be tried; false
// for a null text, an offset outside it, or a text too long for an int
// (which has no representable match).
bool regex_text_length(const char* text, int offset, int* length) {
  if (!text || offset < 0) return false;
  const std::size_t n = std::strlen(text);
  if (n > static_cast<std::size_t>(INT_MAX) || static_cast<std::size_t>(offset) > n) return false;
  *length = static_cast<int>(n);
  return true;
}

}  // namespace

int regex_match_reference(const Regex* regex, int flags, const char* text, int offset,
                          RegexCaptures* captures) {
  int length = 0;
  if (!regex || !regex_text_length(text, offset, &length)) return -1;
  std::ptrdiff_t end =
      program_run(*regex->program, flags, text, offset, length, regex->start, captures);
  return end < 0 ? -1 : static_cast<int>(end - offset);
}

int regex_search_reference(const Regex* regex, int flags, const char* text, int offset,
                           int* match_start, int* match_length, RegexCaptures* captures) {
  int length = 0;
  if (!regex || !regex_text_length(text, offset, &length)) return 0;
  // 64-bit bound: no start is tried when the minimum length exceeds the rest.
  const long long last = static_cast<long long>(length) - regex->min_length;
  for (long long s = offset; s <= last; ++s) {
    std::ptrdiff_t end =
        program_run(*regex->program, flags, text, s, length, regex->start, captures);
    if (end >= 0) {
      *match_start = static_cast<int>(s);
      *match_length = static_cast<int>(end - s);
      return 1;
    }
  }
  return 0;
}

int regex_search_last_reference(const Regex* regex, int flags, const char* text, int length,
                                int* match_start, int* match_length, RegexCaptures* captures) {
  int text_length = 0;
  if (!regex || !regex_text_length(text, 0, &text_length) || length < 0) return 0;
  // No start may lie beyond the text's end, whatever length the caller gave.
  if (length > text_length) length = text_length;
  const long long margin = (flags & REGEX_SHORTEST) ? 0 : 1;
  const long long last = static_cast<long long>(length) - regex->min_length;
  long long best = -1;
  RegexCaptures own{};
  for (long long s = 0; s <= last; ++s) {
    std::ptrdiff_t end = program_run(*regex->program, flags, text, s, length, regex->start, &own);
    if (end < 0 || (best >= 0 && end < best + margin)) continue;
    *match_start = static_cast<int>(s);
    *match_length = static_cast<int>(end - s);
    best = end;
    if (captures) {
      captures->count = own.count;
      for (int i = 0; i < own.count; ++i) captures->pairs[i] = own.pairs[i];
    }
  }
  return best >= 0 ? 1 : 0;
}
