#include "cli/line_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

bool start_at(std::string_view text, std::size_t at, std::string_view start) {
  return text.size() - at >= start.size() && text[at] == start[0] &&
         (start.size() < 2 || text[at + 1] == start[1]) &&
         std::memcmp(text.data() + at, start.data(), start.size()) == 0;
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
