// Substitution: the text before the match, the template with \1 to \9
// replaced by captures, then the text after, into a bounded buffer. Bounds
// that lie outside the text are refused rather than read.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "regex/error.h"
#include "regex/regex.h"

namespace {

struct Output {
  char* buffer;
  long long max;
  long long n = 0;
  bool append(std::string_view piece) {
    if (n + static_cast<long long>(piece.size()) > max) return false;
    std::memcpy(buffer + n, piece.data(), piece.size());
    n += static_cast<long long>(piece.size());
    return true;
  }
};

int fail(int* error, RegexError code) {
  *error = code;
  return 0;
}

}  // namespace

int regex_substitute(const char* text, int match_start, int match_length,
                     const RegexCaptures* captures, const char* replacement, char* output,
                     int max_length, int* error) {
  if (!text || !replacement || !output || max_length < 0) return fail(error, REGEX_ERR_TOO_LONG);
  const std::string_view whole(text);
  if (match_start > max_length) return fail(error, REGEX_ERR_TOO_LONG);
  // A match outside the text has no "before" or "after" to copy.
  if (match_start < 0 || match_length < 0 ||
      static_cast<std::size_t>(match_start) + static_cast<std::size_t>(match_length) > whole.size())
    return fail(error, REGEX_ERR_TOO_LONG);
  const int count = captures ? std::min(captures->count, REGEX_MAX_CAPTURES) : 0;
  Output out{output, max_length};
  out.append(whole.substr(0, static_cast<std::size_t>(match_start)));
  for (const char* t = replacement; *t; ++t) {
    std::string_view piece(t, 1);
    if (*t == '\\') {
      const char d = t[1];
      if (d == 0) return fail(error, REGEX_ERR_BAD_ESCAPE);
      ++t;
      piece = std::string_view(t, 1);
      if (d >= '1' && d <= '9') {
        const int g = d - '1';
        if (g >= count) return fail(error, REGEX_ERR_BAD_BACKREF);
        const RegexCapturePair& pair = captures->pairs[g];
        // A pair outside the text cannot be what a match recorded.
        if (pair.start < 0 || pair.length < 0 ||
            static_cast<std::size_t>(pair.start) + static_cast<std::size_t>(pair.length) >
                whole.size())
          return fail(error, REGEX_ERR_BAD_BACKREF);
        piece = whole.substr(static_cast<std::size_t>(pair.start),
                             static_cast<std::size_t>(pair.length));
      }
    }
    if (!out.append(piece)) return fail(error, REGEX_ERR_TOO_LONG);
  }
  if (!out.append(whole.substr(static_cast<std::size_t>(match_start) +
                               static_cast<std::size_t>(match_length))))
    return fail(error, REGEX_ERR_TOO_LONG);
  output[out.n] = '\0';
  return 1;
}
