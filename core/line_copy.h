// The copy of one plain line behind its indentation, for the lines between
// fold lines, where a line or two at a time lie between two stops: a fixed
// 64 bytes a step, so that most lines take one step and one branch. It reads
// and writes only inside the limits it is given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/byte_lanes.h"

// The wider vectors are taken where the indented copy takes them.
#include "base/line_scan.h"
#if LINE_SCAN_WIDE
#include <immintrin.h>
#endif

namespace line_copy_detail {

inline constexpr std::size_t step = 4 * byte_lanes::width;

// Bit i for each byte i of the 16 at `at` that is a newline.
inline std::uint64_t newlines_of(const char* at) {
  return byte_lanes::lanes_mask(byte_lanes::bytes_load(at) == '\n');
}

}  // namespace line_copy_detail

// The room a plain_line_copy step may read beyond its place in the text and
// write beyond its place in the output, of either width.
inline constexpr std::size_t line_copy_reach = 2 * line_copy_detail::step;

// Where plain_line_copy left off: after the newline in the text and in the
// output, or both null when it took nothing.
struct LineCopied {
  const char* in;
  char* out;
};

// Copies the line at `in` with its newline to `out`, behind the padded
// indentation at `padded` (32 readable bytes, of which the first `indent`
// are the indentation). Gives nothing when no newline comes before `in_last`
// or the output comes to `out_last` first. `in` lies below `in_last` and
// `out` below `out_last`, whose room is 32 bytes more than the text's, which
// the first step takes as given. Reads below `in_last` + line_copy_reach and
// writes below `out_last` + line_copy_reach + 32.
[[gnu::always_inline]] inline LineCopied plain_line_copy(const char* in, const char* in_last,
                                                         char* out, const char* out_last,
                                                         const char* padded, std::size_t indent) {
  using namespace line_copy_detail;
  using byte_lanes::width;
  std::memcpy(out, padded, 32);
  out += indent;
  for (bool first = true;; first = false) {
    if (!first && (in >= in_last || out >= out_last)) return {nullptr, nullptr};
    char block[step];
    std::memcpy(block, in, step);
    std::memcpy(out, block, step);
    const std::uint64_t newlines = newlines_of(block) | newlines_of(block + width) << 16 |
                                   newlines_of(block + 2 * width) << 32 |
                                   newlines_of(block + 3 * width) << 48;
    if (newlines != 0) {
      const auto length = static_cast<std::size_t>(std::countr_zero(newlines)) + 1;
      return {in + length, out + length};
    }
    in += step;
    out += step;
  }
}

#if LINE_SCAN_WIDE
namespace line_copy_detail {
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wide_load(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_store(char* at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}
// Bit i for each byte i of the 32 that is a newline.
[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t wide_newlines(__m256i v) {
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
}
}  // namespace line_copy_detail

// plain_line_copy with 32-byte vectors, 128 bytes a step: nearly every line
// takes one. Inlined only into a caller built for the wider vectors.
[[gnu::target("avx2,bmi")]] inline LineCopied wide_line_copy(const char* in, const char* in_last,
                                                             char* out, const char* out_last,
                                                             const char* padded,
                                                             std::size_t indent) {
  using namespace line_copy_detail;
  wide_store(out, wide_load(padded));
  out += indent;
  for (bool first = true;; first = false) {
    if (!first && (in >= in_last || out >= out_last)) return {nullptr, nullptr};
    const __m256i a = wide_load(in), b = wide_load(in + 32), c = wide_load(in + 64),
                  d = wide_load(in + 96);
    wide_store(out, a);
    wide_store(out + 32, b);
    wide_store(out + 64, c);
    wide_store(out + 96, d);
    const std::uint64_t low = wide_newlines(a) | wide_newlines(b) << 32;
    const std::uint64_t high = wide_newlines(c) | wide_newlines(d) << 32;
    if ((low | high) != 0) {
      // Without a branch on which half holds the newline, which is hard to
      // foresee: the count of an empty low half is 64.
      const auto low_count = static_cast<std::size_t>(std::countr_zero(low));
      const auto high_count = static_cast<std::size_t>(std::countr_zero(high));
      const std::size_t length = low_count + (high_count & (std::size_t{0} - (low == 0))) + 1;
      return {in + length, out + length};
    }
    in += 2 * step;
    out += 2 * step;
  }
}
#endif

// The copy of either width; `wide` only where the processor has the wider
// vectors and the caller is built for them.
template <bool wide>
[[gnu::always_inline]] inline LineCopied line_copy_of(const char* in, const char* in_last,
                                                      char* out, const char* out_last,
                                                      const char* padded, std::size_t indent) {
#if LINE_SCAN_WIDE
  if constexpr (wide) return wide_line_copy(in, in_last, out, out_last, padded, indent);
#endif
  return plain_line_copy(in, in_last, out, out_last, padded, indent);
}
