#include "base/line_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if LINE_SCAN_WIDE
#include <immintrin.h>
#endif

namespace {

// Sixteen bytes at a time: the compilers turn this into vector compares on
// every target that has them, and into plain loops elsewhere.
using Bytes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t width = sizeof(Bytes);

Bytes bytes_fill(unsigned char c) {
  Bytes v;
  for (std::size_t i = 0; i < width; ++i) v[i] = c;
  return v;
}

// Asked once a line: inlined, as the compilers do not always choose to.
[[gnu::always_inline]] inline bool start_at(std::string_view text, std::size_t at,
                                            const StartCompare& start) {
  return text.size() - at >= start.size() && text[at] == start.first() &&
         start.matches(text.data() + at);
}

// For each of the `width` bytes at `at`: all ones when it is a newline
// followed by `first`, else zero; as two 64-bit halves in memory order.
struct Hits {
  std::uint64_t halves[2];
  std::uint64_t either() const { return halves[0] | halves[1]; }
  bool any() const { return either() != 0; }
};

Hits block_hits(const char* at, Bytes newlines, Bytes firsts) {
  Bytes here, next;
  std::memcpy(&here, at, width);
  std::memcpy(&next, at + 1, width);
  const auto hits = (here == newlines) & (next == firsts);
  Hits result;
  std::memcpy(result.halves, &hits, sizeof result.halves);
  return result;
}

// The first newline among the hits of the block at `at` that starts a line
// with `start`, as the offset of that line; npos when none does.
std::size_t block_search(std::string_view text, std::size_t at, Hits hits,
                         const StartCompare& start) {
  for (std::size_t half = 0; half < 2; ++half) {
    std::uint64_t bits = hits.halves[half];
    const std::size_t base = at + half * 8;
    if constexpr (std::endian::native == std::endian::little) {
      while (bits != 0) {
        const std::size_t byte = static_cast<std::size_t>(std::countr_zero(bits)) / 8;
        if (start_at(text, base + byte + 1, start)) return base + byte + 1;
        bits &= ~(std::uint64_t{0xff} << (byte * 8));
      }
    } else if (bits != 0) {
      for (std::size_t i = base; i < base + 8; ++i) {
        if (text[i] == '\n' && start_at(text, i + 1, start)) return i + 1;
      }
    }
  }
  return std::string_view::npos;
}

// Sixteen bytes as one value, loaded and stored unaligned.
Bytes bytes_load(const char* at) {
  Bytes v;
  std::memcpy(&v, at, width);
  return v;
}
void bytes_store(char* at, Bytes v) {
  std::memcpy(at, &v, width);
}

// One bit for each byte of the 16 that is `c`, the first in the lowest bit.
std::uint32_t bytes_match(Bytes v, Bytes c) {
#ifdef __SSE2__
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v == c)));
#else
  const auto hits = v == c;
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) bits |= static_cast<std::uint32_t>(hits[i] & 1) << i;
  return bits;
#endif
}

// One bit for each of the 32 bytes at `at` that is a newline, the first
// byte in the lowest bit.
std::uint32_t newline_bits(const char* at) {
  const Bytes newline = bytes_fill('\n');
  return static_cast<std::uint32_t>(bytes_match(bytes_load(at), newline) |
                                    bytes_match(bytes_load(at + width), newline) << 16);
}

// The indented copy. Its fast ways start at a line start that the caller
// has found may be taken, with room for the indentation padded to 32
// readable bytes, and take the text a block at a
// time: each block is stored whole, then, for each newline in it, the padded
// indentation at the next line's start and the rest of the block behind it;
// a store that runs past its line is overwritten by the next one. The loads
// of a block reach a block and a byte past it, its stores as far again plus
// an indentation for each newline it might hold: where the text or the room
// left is too short for that, the line-by-line copy takes over.

// Where a copy stopped.
struct LinesCopied {
  std::size_t read;     // bytes of the text taken
  std::size_t written;  // bytes of the output filled
  bool at_line_start;   // the copy stopped between two lines
  std::size_t lines;    // newlines among the bytes taken
};

// Where a copy stands: offsets into the text and the output, newlines passed.
struct CopyState {
  std::size_t in, at, lines;
};

constexpr std::size_t padded_size = 32;

// Whether the line at `line`, whose first byte is that of `start`, begins
// with all of it; `end` is the text's end.
[[gnu::always_inline]] inline bool line_stops(const char* line, const char* end,
                                              const StartCompare& start) {
  return static_cast<std::size_t>(end - line) >= start.size() && start.matches(line);
}

// How many blocks of `block` bytes a fast way may take with `left` bytes of
// text and `room` bytes of output ahead. When the room is the smaller, a
// power of two stands for the room a block needs, at most twice that: no
// division, and the next count takes what is left.
template <std::size_t block>
std::size_t blocks_allowed(std::size_t left, std::size_t room, std::size_t indent) {
  constexpr std::size_t beyond = block + 1;
  if (left < block + beyond || room < block + beyond) return 0;
  const std::size_t blocks = (left - beyond) / block;
  if (room - beyond >= blocks * (block * (indent + 1))) return blocks;
  return (room - beyond) >> (std::bit_width(indent) + std::bit_width(block - 1));
}

// n / d for a multiple n of d, 1 <= d <= 32, without a division: a shift
// and a product with the inverse of d's odd part modulo 2^64.
constexpr auto odd_inverses = [] {
  std::array<std::uint64_t, 16> inverses{};
  for (std::uint64_t odd = 1; odd < 32; odd += 2) {
    std::uint64_t inverse = odd;  // right in 3 bits, each step doubles them
    for (int step = 0; step < 5; ++step) inverse *= 2 - odd * inverse;
    inverses[odd / 2] = inverse;
  }
  return inverses;
}();

[[maybe_unused]] std::size_t multiple_divide(std::size_t n, std::size_t d) {
  const int twos = std::countr_zero(d);
  return (n >> twos) * odd_inverses[(d >> twos) / 2];
}

// Copies the rest of the line at `state` up to its newline, a step of 32
// bytes at a time, keeping the part up to the newline of each. False when
// the text or the room ends first, after taking what fits.
bool line_rest_copy(std::string_view text, std::span<char> out, CopyState& state) {
  constexpr std::size_t step = 32;
  const char* const from = text.data();
  char* const to = out.data();
  const char* source = from + state.in;
  char* target = to + state.at;
  const char* const source_end = source + std::min(text.size() - state.in, out.size() - state.at);
  while (static_cast<std::size_t>(source_end - source) >= step) {
    std::memcpy(target, source, step);
    const std::uint32_t bits = newline_bits(source);
    if (bits == 0) {
      source += step;
      target += step;
      continue;
    }
    const std::size_t length = static_cast<std::size_t>(std::countr_zero(bits)) + 1;
    state.in = static_cast<std::size_t>(source - from) + length;
    state.at = static_cast<std::size_t>(target - to) + length;
    ++state.lines;
    return true;
  }
  state.in = static_cast<std::size_t>(source - from);
  state.at = static_cast<std::size_t>(target - to);
  // Less than a step before one of the ends (and none for memchr, which
  // may not be given a null text).
  if (state.in == text.size()) return false;
  const void* newline = std::memchr(source, '\n', text.size() - state.in);
  const std::size_t length =
      newline == nullptr ? text.size() - state.in
                         : static_cast<std::size_t>(static_cast<const char*>(newline) - source) + 1;
  const std::size_t taken = std::min(length, out.size() - state.at);
  std::memcpy(target, source, taken);
  state.in += taken;
  state.at += taken;
  if (newline == nullptr || taken < length) return false;
  ++state.lines;
  return true;
}

// The copy a line at a time, for what the fast ways leave: a text's last
// bytes, the last of the room, and an indentation longer than the padding
// (`padded` null).
LinesCopied lines_copy_rest(std::string_view text, const StartCompare& start,
                            std::string_view indentation, const char* padded, std::span<char> out,
                            CopyState state, bool at_line_start) {
  const std::size_t indent = indentation.size();
  for (;;) {
    if (at_line_start) {
      if (state.in == text.size() ||
          (text[state.in] == start.first() && start_at(text, state.in, start))) {
        return {state.in, state.at, true, state.lines};
      }
      const std::size_t stored = padded != nullptr ? padded_size : indent;
      if (out.size() - state.at < stored) return {state.in, state.at, true, state.lines};
      std::memcpy(out.data() + state.at, padded != nullptr ? padded : indentation.data(), stored);
      state.at += indent;
    }
    at_line_start = line_rest_copy(text, out, state);
    if (!at_line_start) return {state.in, state.at, false, state.lines};
  }
}

// The fast way with the vectors every build has: blocks of 32 bytes loaded
// as two halves, and the indentation stored as one vector or, when
// `two_stores`, as two. A block with one newline at most, the common case,
// takes no branch that depends on the text: a missing newline is taken as
// ending the block, whose stores the next block's then overwrite.
template <bool two_stores>
[[gnu::always_inline]] inline LinesCopied narrow_copy_from(std::string_view text,
                                                           const StartCompare& start,
                                                           const char* padded, std::size_t indent,
                                                           std::span<char> out, CopyState state) {
  constexpr std::size_t block = 2 * width;
  const char* const from = text.data();
  const char* const end = from + text.size();
  char* const to = out.data();
  char* const out_end = to + out.size();
  const char first = start.first();
  // A byte on from the text and output positions: where the line after a
  // newline begins.
  const char* next = from + state.in + 1;
  char* next_target = to + state.at + 1;
  std::size_t lines = state.lines;
  const Bytes newline = bytes_fill('\n');
  const Bytes indentation_low = bytes_load(padded);
  const Bytes indentation_high = bytes_load(padded + width);
  bytes_store(next_target - 1, indentation_low);
  bytes_store(next_target - 1 + width, indentation_high);
  next_target += indent;
  // The indentation and the rest of the block behind the line at `line`.
  const auto line_store = [&](std::size_t line, std::size_t shift) {
    bytes_store(next_target + line, indentation_low);
    if constexpr (two_stores) bytes_store(next_target + line + width, indentation_high);
    next_target += shift;
    bytes_store(next_target + line, bytes_load(next + line));
    bytes_store(next_target + line + width, bytes_load(next + line + width));
  };
  for (;;) {
    const std::size_t blocks =
        blocks_allowed<block>(static_cast<std::size_t>(end - (next - 1)),
                              static_cast<std::size_t>(out_end - (next_target - 1)), indent);
    if (blocks == 0) {
      return lines_copy_rest(text, start, std::string_view(padded, indent), padded, out,
                             {static_cast<std::size_t>(next - 1 - from),
                              static_cast<std::size_t>(next_target - 1 - to), lines},
                             false);
    }
    for (const char* const last = next + blocks * block; next != last;
         next += block, next_target += block) {
      const Bytes low = bytes_load(next - 1), high = bytes_load(next - 1 + width);
      bytes_store(next_target - 1, low);
      bytes_store(next_target - 1 + width, high);
      auto newlines = bytes_match(low, newline) | bytes_match(high, newline) << width;
      const auto first_line =
          static_cast<std::uint32_t>(std::countr_zero(newlines | std::uint32_t{1} << 31));
      if ((newlines & (newlines - 1)) == 0 && next[first_line] != first) {
        const std::size_t ended = newlines != 0;
        lines += ended;
        line_store(first_line, indent * ended);
        continue;
      }
      for (; newlines != 0; newlines &= newlines - 1) {
        const auto line = static_cast<std::uint32_t>(std::countr_zero(newlines));
        ++lines;
        if (next[line] == first && line_stops(next + line, end, start)) {
          return {static_cast<std::size_t>(next + line - from),
                  static_cast<std::size_t>(next_target + line - to), true, lines};
        }
        line_store(line, indent);
      }
    }
  }
}

[[gnu::always_inline]] inline LinesCopied narrow_copy_at(std::string_view text,
                                                         const StartCompare& start,
                                                         const char* padded, std::size_t indent,
                                                         std::span<char> out, CopyState state) {
  return indent <= width ? narrow_copy_from<false>(text, start, padded, indent, out, state)
                         : narrow_copy_from<true>(text, start, padded, indent, out, state);
}

#if LINE_SCAN_WIDE
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i wide_load(const char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}
[[gnu::target("avx2"), gnu::always_inline]] inline void wide_store(char* at, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v);
}

// The fast way in blocks of 32 bytes, each a single vector, and the padded
// indentation one store. Unless `counted`, the lines passed are not counted
// on the way but worked out at the end from how far the output ran ahead of
// the text, an indentation (not empty) a line.
template <bool counted>
[[gnu::target("avx2,bmi"), gnu::always_inline]] inline LinesCopied wide_copy_from(
    std::string_view text, const StartCompare& start, const char* padded, std::size_t indent,
    std::span<char> out, CopyState state) {
  constexpr std::size_t block = 32;
  const char* const from = text.data();
  const char* const end = from + text.size();
  char* const to = out.data();
  char* const out_end = to + out.size();
  const char first = start.first();
  // A byte on from the text and output positions: where the line after a
  // newline begins.
  const char* next = from + state.in + 1;
  char* next_target = to + state.at + 1;
  std::size_t lines = state.lines;
  const __m256i newline = _mm256_set1_epi8('\n');
  const __m256i firsts = _mm256_set1_epi8(first);
  const __m256i indentation = wide_load(padded);
  wide_store(next_target - 1, indentation);
  next_target += indent;
  // How far a block's first newline moves the output on: by an indentation,
  // or not at all for a block without one.
  const std::size_t shifts[2] = {indent, 0};
  // The lines passed when the copy stands at `source` and `target`, with
  // the indentation of the line there stored (`indented`) or not.
  const auto lines_passed = [&](const char* source, const char* target, bool indented) {
    if constexpr (counted) return lines;
    const auto ahead = static_cast<std::size_t>(target - (to + state.at)) -
                       static_cast<std::size_t>(source - (from + state.in));
    return state.lines + multiple_divide(ahead, indent) - (indented ? 1 : 0);
  };
  for (;;) {
    const std::size_t blocks =
        blocks_allowed<block>(static_cast<std::size_t>(end - (next - 1)),
                              static_cast<std::size_t>(out_end - (next_target - 1)), indent);
    if (blocks == 0) {
      return lines_copy_rest(
          text, start, std::string_view(padded, indent), padded, out,
          {static_cast<std::size_t>(next - 1 - from),
           static_cast<std::size_t>(next_target - 1 - to), lines_passed(next, next_target, true)},
          false);
    }
    for (const char* const last = next + blocks * block; next != last;
         next += block, next_target += block) {
      const __m256i bytes = wide_load(next - 1);
      wide_store(next_target - 1, bytes);
      const __m256i newline_bytes = _mm256_cmpeq_epi8(bytes, newline);
      auto newlines = static_cast<std::uint32_t>(_mm256_movemask_epi8(newline_bytes));
      // Whether a line of the block may begin with `start`, asked for the
      // whole block: a block where none does takes no look at its lines one
      // by one.
      const __m256i start_bytes = _mm256_cmpeq_epi8(wide_load(next), firsts);
      if (_mm256_testz_si256(newline_bytes, start_bytes) == 0) {
        const auto starts = static_cast<std::uint32_t>(_mm256_movemask_epi8(start_bytes));
        for (; newlines != 0; newlines &= newlines - 1) {
          const auto line = static_cast<std::uint32_t>(std::countr_zero(newlines));
          if constexpr (counted) ++lines;
          if ((starts >> line & 1) != 0 && line_stops(next + line, end, start)) {
            return {static_cast<std::size_t>(next + line - from),
                    static_cast<std::size_t>(next_target + line - to), true,
                    lines_passed(next, next_target, false)};
          }
          wide_store(next_target + line, indentation);
          next_target += indent;
          wide_store(next_target + line, wide_load(next + line));
        }
        continue;
      }
      // The first newline without a branch, as whether a block ends a line
      // is hard to foresee: without one, the stores are made at the next
      // block, whose own stores then overwrite them.
      const std::size_t first_line = static_cast<std::uint32_t>(std::countr_zero(newlines));
      // The count is 32 for none, the one count with that bit.
      const std::size_t none = first_line >> 5;
      if constexpr (counted) lines += none ^ 1;
      wide_store(next_target + first_line, indentation);
      next_target += shifts[none];
      wide_store(next_target + first_line, wide_load(next + first_line));
      for (newlines &= newlines - 1; newlines != 0; newlines &= newlines - 1) {
        const auto line = static_cast<std::uint32_t>(std::countr_zero(newlines));
        if constexpr (counted) ++lines;
        wide_store(next_target + line, indentation);
        next_target += indent;
        wide_store(next_target + line, wide_load(next + line));
        // Moved on here: the compilers would work it (and the count) out
        // again after the loop, a multiplication dearer than the adds.
        __asm__("" : "+r"(next_target), "+r"(lines));
      }
    }
  }
}

// The fast way without an indentation, where the output cannot tell the
// lines passed: they are counted on the way. Out of line, as it is rare.
[[gnu::target("avx2,bmi"), gnu::noinline]] LinesCopied wide_copy_counted(std::string_view text,
                                                                         const StartCompare& start,
                                                                         const char* padded,
                                                                         std::span<char> out) {
  return wide_copy_from<true>(text, start, padded, 0, out, {0, 0, 0});
}
#endif

// A copy whose indentation is longer than the padding: the fast ways store
// an indentation in one step of 32 bytes, so it goes a line at a time.
IndentedCopy::Stop long_indentation_copy(const IndentedCopy& copy, const char*& in,
                                         const char* in_end, char*& out, char* out_end) {
  const LinesCopied copied = lines_copy_rest(
      std::string_view(in, static_cast<std::size_t>(in_end - in)), copy.start(),
      std::string_view(copy.padded(), copy.indent()), nullptr,
      std::span<char>(out, static_cast<std::size_t>(out_end - out)), {0, 0, 0}, true);
  in += copied.read;
  out += copied.written;
  return {copied.lines, copied.at_line_start};
}

}  // namespace

std::size_t line_start_find(std::string_view text, const StartCompare& start) {
  const char* data = text.data();
  const std::size_t size = text.size();
  const Bytes newlines = bytes_fill('\n');
  const Bytes firsts = bytes_fill(static_cast<unsigned char>(start.first()));
  std::size_t at = 0;
  // Finds each newline followed by the first byte of the start, four blocks
  // at a time, and looks closer at those positions only.
  constexpr std::size_t stride = 4 * width;
  for (; at + stride + 1 <= size; at += stride) {
    const Hits hits[4] = {
        block_hits(data + at, newlines, firsts),
        block_hits(data + at + width, newlines, firsts),
        block_hits(data + at + 2 * width, newlines, firsts),
        block_hits(data + at + 3 * width, newlines, firsts),
    };
    if ((hits[0].either() | hits[1].either() | hits[2].either() | hits[3].either()) == 0) continue;
    for (std::size_t block = 0; block < 4; ++block) {
      if (!hits[block].any()) continue;
      const std::size_t found = block_search(text, at + block * width, hits[block], start);
      if (found != std::string_view::npos) return found;
    }
  }
  for (; at + 1 < size; ++at) {
    if (data[at] == '\n' && start_at(text, at + 1, start)) return at + 1;
  }
  return size;
}

std::size_t line_start_find(std::string_view text, std::string_view start) {
  return line_start_find(text, StartCompare(start));
}

IndentedCopy::Stop indented_copy_narrow(const IndentedCopy& copy, const char*& in,
                                        const char* in_end, char*& out, char* out_end) {
  if (copy.indent() > padded_size) return long_indentation_copy(copy, in, in_end, out, out_end);
  // Left in the object: it is looked at once a line that may stop the copy.
  const StartCompare& start = copy.start();
  const LinesCopied copied = narrow_copy_at(
      std::string_view(in, static_cast<std::size_t>(in_end - in)), start, copy.padded(),
      copy.indent(), std::span<char>(out, static_cast<std::size_t>(out_end - out)), {0, 0, 0});
  in += copied.read;
  out += copied.written;
  return {copied.lines, copied.at_line_start};
}

#if LINE_SCAN_WIDE
namespace {
// Asked once, before main.
bool wide_vectors_check() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
}
}  // namespace

const bool line_scan_wide_vectors = wide_vectors_check();
#else
const bool line_scan_wide_vectors = false;
#endif

namespace line_scan_detail {

#if LINE_SCAN_WIDE
[[gnu::target("avx2,bmi")]] IndentedCopy::Stop indented_copy_wide(const IndentedCopy& copy,
                                                                  const char*& in,
                                                                  const char* in_end, char*& out,
                                                                  char* out_end) {
  if (copy.indent() > padded_size) return long_indentation_copy(copy, in, in_end, out, out_end);
  // Left in the object: it is looked at once a line that may stop the copy.
  const StartCompare& start = copy.start();
  const std::string_view text(in, static_cast<std::size_t>(in_end - in));
  const std::span<char> room(out, static_cast<std::size_t>(out_end - out));
  const LinesCopied copied =
      copy.indent() != 0
          ? wide_copy_from<false>(text, start, copy.padded(), copy.indent(), room, {0, 0, 0})
          : wide_copy_counted(text, start, copy.padded(), room);
  in += copied.read;
  out += copied.written;
  return {copied.lines, copied.at_line_start};
}
#else
IndentedCopy::Stop indented_copy_wide(const IndentedCopy& copy, const char*& in, const char* in_end,
                                      char*& out, char* out_end) {
  return indented_copy_narrow(copy, in, in_end, out, out_end);
}
#endif

}  // namespace line_scan_detail

namespace {
// The sum of the 16 byte lanes.
std::size_t lanes_sum(Bytes lanes) {
#ifdef __SSE2__
  // Two sums of eight lanes each, small enough for 32 bits.
  const __m128i sums = _mm_sad_epu8(reinterpret_cast<__m128i>(lanes), _mm_setzero_si128());
  return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
         static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#else
  std::size_t sum = 0;
  for (std::size_t i = 0; i < width; ++i) sum += lanes[i];
  return sum;
#endif
}
}  // namespace

std::size_t newline_count(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const Bytes newline = bytes_fill('\n');
  constexpr std::size_t step = 4 * width;
  std::size_t count = 0;
  // Each byte's compare is all ones for a newline: subtracting it counts in
  // that byte's lane, which takes 63 steps of four before it can overflow.
  while (static_cast<std::size_t>(end - at) >= step) {
    std::size_t steps = std::min<std::size_t>(static_cast<std::size_t>(end - at) / step, 63);
    Bytes lanes{};
    for (; steps > 0; --steps, at += step) {
      lanes -= reinterpret_cast<Bytes>(bytes_load(at) == newline);
      lanes -= reinterpret_cast<Bytes>(bytes_load(at + width) == newline);
      lanes -= reinterpret_cast<Bytes>(bytes_load(at + 2 * width) == newline);
      lanes -= reinterpret_cast<Bytes>(bytes_load(at + 3 * width) == newline);
    }
    count += lanes_sum(lanes);
  }
  // The rest a block of 16 at a time, and the last few bytes as the end of
  // the text's last 16, those counted already masked off; a shorter text one
  // byte at a time. Counted in lanes too: a count of the bits of a compare's
  // mask is a call where the processor's own is not asked for.
  Bytes lanes{};
  for (; static_cast<std::size_t>(end - at) >= width; at += width) {
    lanes -= reinterpret_cast<Bytes>(bytes_load(at) == newline);
  }
  const auto left = static_cast<std::size_t>(end - at);
  if (left != 0 && text.size() >= width) {
    // All ones in the last `left` lanes.
    static constexpr std::array<unsigned char, 2 * width> ends = [] {
      std::array<unsigned char, 2 * width> bytes{};
      for (std::size_t i = width; i < 2 * width; ++i) bytes[i] = 0xff;
      return bytes;
    }();
    lanes -= reinterpret_cast<Bytes>(bytes_load(end - width) == newline) &
             bytes_load(reinterpret_cast<const char*>(ends.data()) + left);
    at = end;
  }
  count += lanes_sum(lanes);
  for (; at != end; ++at) count += *at == '\n' ? 1 : 0;
  return count;
}

std::size_t last_newline_find(std::string_view text) {
#if defined(__GLIBC__)
  // The C library's backward search takes whole words at a time; a line
  // longer than a block is scanned in full at every block.
  const void* found = memrchr(text.data(), '\n', text.size());
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
#else
  return text.rfind('\n');
#endif
}
