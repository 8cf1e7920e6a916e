// Finds the bytes that matter in a reserved comment's line sixteen at a
// time: those that end a run of title characters, the digits of a fold
// start's indentation number and the newline. Every routine reads only inside the text it is given.
#pragma once

#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/byte_lanes.h"

// The wider vectors are taken where the indented copy takes them.
#include "base/line_scan.h"
#if LINE_SCAN_WIDE
#include <immintrin.h>
#endif

namespace title_scan_detail {

using byte_lanes::Bytes;
using byte_lanes::bytes_load;
using byte_lanes::lanes_mask;
using byte_lanes::width;

}  // namespace title_scan_detail

// Whether `c` ends a run of title characters that stand for themselves.
inline bool title_special(char c) {
  return c == ':' || c == '\\' || c == '\0';
}

// One bit for each of the 16 bytes at `at` that is special in a title or a
// newline: bit i for the byte at at + i.
inline std::uint32_t title_stops(const char* at) {
  using namespace title_scan_detail;
  const Bytes v = bytes_load(at);
  return lanes_mask((v == ':') | (v == '\\') | (v == 0) | (v == '\n'));
}

// The offset of the first byte of `text` that is special in a title or a
// newline; text.size() for none.
inline std::size_t title_stop_find(std::string_view text) {
  using title_scan_detail::width;
  const std::size_t size = text.size();
  std::size_t at = 0;
  for (; at + width <= size; at += width) {
    const std::uint32_t stops = title_stops(text.data() + at);
    if (stops != 0) return at + static_cast<std::size_t>(std::countr_zero(stops));
  }
  while (at < size && !title_special(text[at]) && text[at] != '\n') ++at;
  return at;
}

// What follows a title's ':' on its line: the indentation number, read as
// digit_append reads it (INT_MAX at most), and the offset of the newline.
struct NumberAndNewline {
  int number;
  std::size_t newline;  // from the start of the text; npos for none
};

inline NumberAndNewline number_and_newline_read(std::string_view text) {
  using namespace title_scan_detail;
  const char* const at = text.data();
  std::size_t digits;
  std::size_t newline = std::string_view::npos;
  if (text.size() >= width) {
    // Nearly always the number and the newline lie in the first 16 bytes.
    const Bytes v = bytes_load(at);
    digits = static_cast<std::size_t>(std::countr_one(lanes_mask(v - '0' <= 9)));
    const std::uint32_t newlines = lanes_mask(v == '\n');
    if (newlines != 0) newline = static_cast<std::size_t>(std::countr_zero(newlines));
  } else {
    digits = 0;
    while (digits < text.size() && at[digits] >= '0' && at[digits] <= '9') ++digits;
  }
  if (newline == std::string_view::npos) {
    // The digits, then the rest of the line: anything but a newline.
    if (digits == width) {
      while (digits < text.size() && at[digits] >= '0' && at[digits] <= '9') ++digits;
    }
    const void* found = std::memchr(at + digits, '\n', text.size() - digits);
    if (found != nullptr) newline = static_cast<std::size_t>(static_cast<const char*>(found) - at);
  }
  // One or two digits, nearly always; the two bytes may be read then.
  if (digits <= 2 && text.size() >= 2) {
    const int first = at[0] - '0';
    const int two = first * 10 + (at[1] - '0');
    return {digits == 2 ? two : digits == 1 ? first : 0, newline};
  }
  // Below 2^63 however many digits: each step keeps it at INT_MAX at most.
  std::int64_t number = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    number = number * 10 + (at[i] - '0');
    if (number > INT_MAX) number = INT_MAX;
  }
  return {static_cast<int>(number), newline};
}

// The offset of the first newline of `text`, or npos for none: at the end of
// a reserved comment's line it is a few bytes on, in the first 16.
inline std::size_t newline_near(std::string_view text) {
  using namespace title_scan_detail;
  std::size_t from = 0;
  if (text.size() >= width) {
    const std::uint32_t newlines = lanes_mask(bytes_load(text.data()) == '\n');
    if (newlines != 0) return static_cast<std::size_t>(std::countr_zero(newlines));
    from = width;
  }
  const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// A fold start's text, when its title ends with a ':' before any NUL or
// newline and holds only escapes of the usual form (digits that give a code
// of 1 to 255, then a character on the line), one or two digits at most
// follow, and its line ends, all within the first fold_text_short bytes:
// the title, the indentation number and the offset of the newline.
inline constexpr std::size_t fold_text_short = 48;
struct ShortFoldText {
  const char* title;  // in the text, or in the buffer given when it held escapes
  std::size_t length;
  int number;
  std::size_t newline;
};

// The title of a short fold text whose first stop, at `stop`, is an escape,
// decoded into `decoded` as the title's decoder decodes it: the offset of the
// first stop that is no escape and the title's length. False for an escape
// the decoder is there for: code 0, or one that the line, a CR or a NUL ends,
// or that runs past the bytes read. `stops` and `digits` have bit i for byte
// i of the text; reads and writes less than 2 * fold_text_short bytes.
inline bool short_escapes_decode(const char* text, std::uint64_t stops, std::uint64_t digits,
                                 char* decoded, unsigned& stop, std::size_t& length) {
  char* out = decoded;
  unsigned from = 0;  // of the text not yet decoded
  do {
    // One fixed copy: `out` is never past `from`, so it stays in the bounds.
    std::memcpy(out, text + from, fold_text_short);
    out += stop - from;
    const unsigned first = stop + 1;
    // The bits past the bytes read are no digits: a run to their end fails.
    const unsigned after = first + static_cast<unsigned>(std::countr_one(digits >> first));
    if (after >= fold_text_short) return false;
    unsigned code = 0;
    for (unsigned i = first; i < after; ++i)
      code = code * 10 + static_cast<unsigned>(text[i] - '0');
    // Modulo 256, as the decoder keeps it.
    code &= 0xff;
    const char ender = text[after];
    if (code == 0 || ender == '\n' || ender == '\r' || ender == '\0') return false;
    *out++ = static_cast<char>(code);
    from = after + 1;  // the character after the digits is dropped
    stop = from + static_cast<unsigned>(std::countr_zero(stops >> from));
  } while (stop < fold_text_short && text[stop] == '\\');
  if (stop >= fold_text_short) return false;
  std::memcpy(out, text + from, fold_text_short);
  length = static_cast<std::size_t>(out - decoded) + (stop - from);
  return true;
}

// Bit i for each byte i of a fold start's text that is special in a title
// or a newline, that is a newline, and that is a digit: of the first
// fold_text_short bytes, or of more where the wider vectors read further.
struct FoldTextMasks {
  std::uint64_t stops;
  std::uint64_t newlines;
  std::uint64_t digits;
};

inline FoldTextMasks fold_text_masks(const char* text) {
  using namespace title_scan_detail;
  FoldTextMasks masks{0, 0, 0};
  for (std::size_t i = 0; i < fold_text_short / width; ++i) {
    const Bytes v = bytes_load(text + i * width);
    const auto newline = v == '\n';
    const unsigned shift = static_cast<unsigned>(i * width);
    masks.newlines |= std::uint64_t{lanes_mask(newline)} << shift;
    masks.stops |= std::uint64_t{lanes_mask((v == ':') | newline | (v == '\\') | (v == 0))}
                   << shift;
    masks.digits |= std::uint64_t{lanes_mask(v - '0' <= 9)} << shift;
  }
  return masks;
}

#if LINE_SCAN_WIDE
namespace title_scan_detail {
using WideBytes = unsigned char __attribute__((vector_size(32)));

template <typename Marks>
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t wide_mask(Marks marked) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(marked)));
}
}  // namespace title_scan_detail

// fold_text_masks of the first 64 bytes, 32 at a time.
[[gnu::target("avx2")]] inline FoldTextMasks fold_text_masks_wide(const char* text) {
  using namespace title_scan_detail;
  FoldTextMasks masks{0, 0, 0};
  for (unsigned i = 0; i < 2; ++i) {
    WideBytes v;
    std::memcpy(&v, text + i * 32, 32);
    const auto newline = v == '\n';
    const unsigned shift = i * 32;
    masks.newlines |= wide_mask(newline) << shift;
    masks.stops |= wide_mask((v == ':') | newline | (v == '\\') | (v == 0)) << shift;
    masks.digits |= wide_mask(v - '0' <= 9) << shift;
  }
  return masks;
}
#endif

// Reads the 2 * fold_text_short bytes at `text`, which must be readable, in
// one pass, decoding the title's escapes into `decoded`, which has room for
// 2 * fold_text_short bytes; false for a text of any other form, which
// number_and_newline_read and the title's readers take. `wide` only where
// the processor has the wider vectors and the caller is built for them.
template <bool wide>
[[gnu::always_inline]] inline bool short_fold_text_read(const char* text, char* decoded,
                                                        ShortFoldText& read) {
  FoldTextMasks masks;
#if LINE_SCAN_WIDE
  if constexpr (wide) {
    masks = fold_text_masks_wide(text);
  } else {
    masks = fold_text_masks(text);
  }
#else
  masks = fold_text_masks(text);
#endif
  const std::uint64_t stops = masks.stops, newlines = masks.newlines, digits = masks.digits;
  // None in the bytes read gives 64.
  auto colon = static_cast<unsigned>(std::countr_zero(stops));
  if (colon >= fold_text_short) return false;
  read.title = text;
  read.length = colon;
  if (text[colon] == '\\') {
    if (!short_escapes_decode(text, stops, digits, decoded, colon, read.length)) return false;
    read.title = decoded;
  }
  if (text[colon] != ':') return false;
  const unsigned after = colon + 1;
  const std::uint64_t rest_newlines = newlines >> after;
  const auto count = static_cast<unsigned>(std::countr_one(digits >> after));
  if (rest_newlines == 0 || count > 2) return false;
  const int first = text[after] - '0';
  const int two = first * 10 + (text[after + 1] - '0');
  read.number = count == 2 ? two : count == 1 ? first : 0;
  read.newline = after + static_cast<std::size_t>(std::countr_zero(rest_newlines));
  return true;
}
