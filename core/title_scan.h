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

// A fold start's text, when its title ends with a ':' before any escape,
// NUL or newline, one or two digits at most follow, and its line ends, all
// within the first fold_text_short bytes: where the title ends, the
// indentation number and the offset of the newline.
inline constexpr std::size_t fold_text_short = 48;
struct ShortFoldText {
  std::size_t colon;  // the title's length
  int number;
  std::size_t newline;
};

// Reads the fold_text_short + 1 bytes at `text`, which must be readable,
// in one pass; false for a text of any other form, which
// number_and_newline_read and the title's readers take.
inline bool short_fold_text_read(const char* text, ShortFoldText& read) {
  using namespace title_scan_detail;
  std::uint64_t stops = 0, colons = 0, newlines = 0, digits = 0;
  for (std::size_t i = 0; i < fold_text_short / width; ++i) {
    const Bytes v = bytes_load(text + i * width);
    const auto colon = v == ':';
    const auto newline = v == '\n';
    const unsigned shift = static_cast<unsigned>(i * width);
    colons |= std::uint64_t{lanes_mask(colon)} << shift;
    newlines |= std::uint64_t{lanes_mask(newline)} << shift;
    stops |= std::uint64_t{lanes_mask(colon | newline | (v == '\\') | (v == 0))} << shift;
    digits |= std::uint64_t{lanes_mask(v - '0' <= 9)} << shift;
  }
  const auto colon = static_cast<unsigned>(std::countr_zero(stops));
  // None in the bytes read gives 64, whose bit is none of the colons.
  if (colon >= fold_text_short || (colons >> colon & 1) == 0) return false;
  const unsigned after = colon + 1;
  const std::uint64_t rest_newlines = newlines >> after;
  const auto count = static_cast<unsigned>(std::countr_one(digits >> after));
  if (rest_newlines == 0 || count > 2) return false;
  const int first = text[after] - '0';
  const int two = first * 10 + (text[after + 1] - '0');
  read.colon = colon;
  read.number = count == 2 ? two : count == 1 ? first : 0;
  read.newline = after + static_cast<std::size_t>(std::countr_zero(rest_newlines));
  return true;
}
