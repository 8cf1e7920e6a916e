// Sixteen bytes as one vector and the mask of a compare over them, which the
// scans of titles and of plain lines share. The compilers turn both into
// vector instructions where the target has them, and plain code elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace byte_lanes {

using Bytes = unsigned char __attribute__((vector_size(16)));
inline constexpr std::size_t width = sizeof(Bytes);

inline Bytes bytes_load(const char* at) {
  Bytes v;
  std::memcpy(&v, at, width);
  return v;
}

// Bit i for byte i of a compare's result, all ones where it holds.
template <typename Marks>
inline std::uint32_t lanes_mask(Marks marked) {
#ifdef __SSE2__
  return static_cast<std::uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marked)));
#else
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < width; ++i) bits |= static_cast<std::uint32_t>(marked[i] & 1) << i;
  return bits;
#endif
}

}  // namespace byte_lanes
