// The substitution of one match against a model written from its
// definition: the text before the match, the template with \1 to \9
// replaced by the captured texts and any other escaped character taken
// as itself, and the text after the match, within a maximum length; a lone
// backslash at the template's end, a capture the match did not record and a
// result too long each fail with their own code. The output buffer is
// exactly as large as the maximum allows, so that a write beyond it is
// caught.
//
// Input: byte 0 is the maximum length (0 to 255), bytes 1 and 2 place the
// match in the text, byte 3 gives the captures' count (modulo 10) and bytes
// 4 to 21 place nine captures; then the template up to a NUL, then the
// text up to the next NUL.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "regex/regex.h"

namespace {

constexpr int no_error = -1;

struct Result {
  bool ok = false;
  int error = no_error;
  std::string output;
};

Result model_substitute(std::string_view text, int start, int length, const RegexCaptures& captures,
                        std::string_view replacement, int limit) {
  Result result;
  const auto fits = [&](std::size_t more) {
    return result.output.size() + more <= static_cast<std::size_t>(limit);
  };
  if (start > limit) return {false, 24, {}};
  result.output = text.substr(0, static_cast<std::size_t>(start));
  for (std::size_t at = 0; at < replacement.size(); ++at) {
    std::string_view piece = replacement.substr(at, 1);
    if (replacement[at] == '\\') {
      if (at + 1 == replacement.size()) return {false, 22, {}};
      const char next = replacement[++at];
      if (next >= '1' && next <= '9') {
        const int group = next - '1';
        if (group >= captures.count) return {false, 23, {}};
        piece = text.substr(static_cast<std::size_t>(captures.pairs[group].start),
                            static_cast<std::size_t>(captures.pairs[group].length));
      } else {
        piece = replacement.substr(at, 1);
      }
    }
    if (!fits(piece.size())) return {false, 24, {}};
    result.output += piece;
  }
  const std::string_view after = text.substr(static_cast<std::size_t>(start + length));
  if (!fits(after.size())) return {false, 24, {}};
  result.output += after;
  result.ok = true;
  return result;
}

// A place in `text` of `size` characters: a start and a length that fit.
RegexCapturePair place(std::uint8_t first, std::uint8_t second, int size) {
  const int start = first % (size + 1);
  return {start, second % (size - start + 1)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t header = 22;
  if (size < header) return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data + header), size - header);
  const std::size_t cut = rest.find('\0');
  const std::string replacement(rest.substr(0, cut));
  const std::string_view after = cut == std::string_view::npos ? "" : rest.substr(cut + 1);
  const std::string text(after.substr(0, after.find('\0')));
  const int text_size = static_cast<int>(text.size());

  const int limit = data[0];
  const RegexCapturePair match = place(data[1], data[2], text_size);
  RegexCaptures captures{};
  captures.count = data[3] % 10;
  for (int i = 0; i < REGEX_MAX_CAPTURES; ++i) {
    captures.pairs[i] = place(data[4 + 2 * i], data[5 + 2 * i], text_size);
  }

  const auto output = std::make_unique<char[]>(static_cast<std::size_t>(limit) + 1);
  int error = no_error;
  const int ok = regex_substitute(text.c_str(), match.start, match.length, &captures,
                                  replacement.c_str(), output.get(), limit, &error);
  const Result expected =
      model_substitute(text, match.start, match.length, captures, replacement, limit);
  const bool same = ok == (expected.ok ? 1 : 0) && error == expected.error &&
                    (!ok || std::string_view(output.get()) == expected.output);
  if (!same) {
    std::fprintf(stderr,
                 "substitute \"%s\" for %d+%d in \"%s\" (limit %d): gave %d, error %d, \"%s\"; "
                 "expected %d, error %d, \"%s\"\n",
                 replacement.c_str(), match.start, match.length, text.c_str(), limit, ok, error,
                 ok ? output.get() : "", expected.ok ? 1 : 0, expected.error,
                 expected.output.c_str());
    std::abort();
  }
  return 0;
}
