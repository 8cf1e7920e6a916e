#include "base/line_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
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
                                            std::string_view start) {
  return text.size() - at >= start.size() && text[at] == start[0] &&
         (start.size() < 2 || text[at + 1] == start[1]) && start_matches(text.data() + at, start);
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
std::size_t block_search(std::string_view text, std::size_t at, Hits hits, std::string_view start) {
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
std::uint64_t bytes_match(Bytes v, Bytes c) {
#ifdef __SSE2__
  return static_cast<std::uint16_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(v == c)));
#else
  const auto hits = v == c;
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) bits |= static_cast<std::uint64_t>(hits[i] & 1) << i;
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

struct Copied {
  std::size_t in, at;
  bool at_line_start;  // stopped before a line that begins with start[0]
  std::size_t lines;   // newlines passed
};

// The block loop of lines_indent_copy: from inside a line whose indentation
// is written, 32 bytes at a time. Each block is stored whole, then again
// from its line start on, behind the indentation (padded to 16 bytes, or 32
// when `wide`); a store that runs past the line is overwritten by the next
// one. A block with one line start at most, the common case, takes no
// branch that depends on the text: a missing start is taken as the next
// block's, whose stores then overwrite those made for it. Stops at a line
// start that begins with `first`, and before a block whose stores might pass
// the room's end or whose loads the text's end.
template <bool wide>
Copied blocks_indent_copy(std::string_view text, std::span<char> out, std::size_t in,
                          std::size_t at, const char* padded, std::size_t indent, char first) {
  constexpr std::size_t block = 2 * width;
  const char* const from = text.data();
  char* const to = out.data();
  const Bytes newline = bytes_fill('\n');
  const Bytes indentation_low = bytes_load(padded);
  const Bytes indentation_high = bytes_load(padded + width);
  // The indentation and the rest of the block behind the line start `line`.
  const auto line_store = [&](char* target, const char* source, std::size_t line,
                              std::size_t shift) {
    bytes_store(target + line, indentation_low);
    if constexpr (wide) bytes_store(target + line + width, indentation_high);
    target += shift;
    bytes_store(target + line, bytes_load(source + line));
    bytes_store(target + line + width, bytes_load(source + line + width));
    return target;
  };
  // Every byte of a block could end a line: then each adds an indentation,
  // and the stores reach a block past the last.
  const std::size_t block_room = block * (indent + 1);
  std::size_t lines = 0;
  for (;;) {
    // As many blocks as the text and the room surely allow; the room is
    // divided only when it is the smaller, as it seldom is.
    std::size_t blocks = (text.size() - in) / block;
    if (out.size() - at < blocks * block_room) blocks = (out.size() - at) / block_room;
    if (blocks < 2) return {in, at, false, lines};
    const char* source = from + in;
    char* target = to + at;
    for (--blocks; blocks > 0; --blocks, source += block, target += block) {
      const Bytes low = bytes_load(source), high = bytes_load(source + width);
      bytes_store(target, low);
      bytes_store(target + width, high);
      std::uint32_t newlines =
          static_cast<std::uint32_t>(bytes_match(low, newline) | bytes_match(high, newline) << 16);
      const auto line = std::size_t{
          static_cast<std::uint32_t>(std::countr_zero(newlines | std::uint32_t{1} << 31)) + 1};
      if ((newlines & (newlines - 1)) == 0 && source[line] != first) {
        // Without a branch: whether the block ends a line is hard to foresee.
        const auto ended = std::size_t{newlines != 0};
        lines += ended;
        target = line_store(target, source, line, indent * ended);
        continue;
      }
      for (; newlines != 0; newlines &= newlines - 1) {
        const auto start = static_cast<std::size_t>(std::countr_zero(newlines)) + 1;
        ++lines;
        if (source[start] == first) {
          return {static_cast<std::size_t>(source - from) + start,
                  static_cast<std::size_t>(target - to) + start, true, lines};
        }
        target = line_store(target, source, start, indent);
      }
    }
    in = static_cast<std::size_t>(source - from);
    at = static_cast<std::size_t>(target - to);
  }
}

}  // namespace

std::size_t line_start_find(std::string_view text, std::string_view start) {
  const char* data = text.data();
  const std::size_t size = text.size();
  const Bytes newlines = bytes_fill('\n');
  const Bytes firsts = bytes_fill(static_cast<unsigned char>(start[0]));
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

LinesCopied lines_indent_copy(std::string_view text, std::string_view start,
                              std::string_view indentation, std::span<char> out, bool at_line_start,
                              bool padded_given) {
  const char* const from = text.data();
  const std::size_t size = text.size();
  char* const to = out.data();
  const std::size_t room = out.size();
  const std::size_t indent = indentation.size();
  const char first = start[0];
  // A short indentation is stored as one fixed-size copy, padded.
  constexpr std::size_t padded_size = 32;
  char padded_own[padded_size];
  const bool indent_short = indent <= padded_size;
  const char* padded = padded_own;
  if (padded_given && indent_short) {
    padded = indentation.data();
  } else if (indent_short) {
    std::memset(padded_own, ' ', padded_size);
    std::memcpy(padded_own, indentation.data(), indent);
  }
  constexpr std::size_t step = 32;
  std::size_t in = 0;
  std::size_t at = 0;
  std::size_t lines = 0;
  for (;;) {
    if (at_line_start) {
      if (in == size || (from[in] == first && start_at(text, in, start))) break;
      if (indent_short) {
        if (room - at < padded_size) break;
        std::memcpy(to + at, padded, padded_size);
      } else {
        if (room - at < indent) break;
        std::memcpy(to + at, indentation.data(), indent);
      }
      at += indent;
      if (indent_short) {
        const Copied copied =
            indent <= width ? blocks_indent_copy<false>(text, out, in, at, padded, indent, first)
                            : blocks_indent_copy<true>(text, out, in, at, padded, indent, first);
        in = copied.in;
        at = copied.at;
        lines += copied.lines;
        if (copied.at_line_start) continue;
      }
    }
    // The line, a step at a time: each copies 32 bytes and keeps the part
    // up to the newline. Neither the text's end nor the room's is passed.
    const std::size_t ahead = std::min(size - in, room - at);
    const char* source = from + in;
    char* target = to + at;
    const char* const source_end = source + ahead;
    at_line_start = false;
    while (static_cast<std::size_t>(source_end - source) >= step) {
      std::memcpy(target, source, step);
      const std::uint32_t bits = newline_bits(source);
      if (bits == 0) {
        source += step;
        target += step;
        continue;
      }
      const std::size_t length = static_cast<std::size_t>(std::countr_zero(bits)) + 1;
      source += length;
      target += length;
      at_line_start = true;
      ++lines;
      break;
    }
    in = static_cast<std::size_t>(source - from);
    at = static_cast<std::size_t>(target - to);
    if (at_line_start) continue;
    // Less than a step before one of the ends.
    const void* newline = std::memchr(source, '\n', size - in);
    const std::size_t length =
        newline == nullptr
            ? size - in
            : static_cast<std::size_t>(static_cast<const char*>(newline) - source) + 1;
    if (length > room - at) {
      // The room ends first: as much of the line as fits.
      const std::size_t fits = room - at;
      std::memcpy(target, source, fits);
      return {in + fits, at + fits, false, lines};
    }
    std::memcpy(target, source, length);
    in += length;
    at += length;
    if (newline == nullptr) return {in, at, false, lines};
    at_line_start = true;
    ++lines;
  }
  return {in, at, true, lines};
}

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
#ifdef __SSE2__
    // Two sums of eight lanes each, small enough for 32 bits.
    const __m128i sums = _mm_sad_epu8(reinterpret_cast<__m128i>(lanes), _mm_setzero_si128());
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
#else
    for (std::size_t i = 0; i < width; ++i) count += lanes[i];
#endif
  }
  // The rest a block of 16 at a time: most counts are of a few lines.
  for (; static_cast<std::size_t>(end - at) >= width; at += width) {
    count += static_cast<std::size_t>(std::popcount(bytes_match(bytes_load(at), newline)));
  }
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
