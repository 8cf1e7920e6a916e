#include "core/folded_line.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#include "base/line_scan.h"
#include "base/text_scan.h"
#include "core/bytes_copy.h"

namespace {

// Sixteen bytes at a time, as vector compares where the target has them.
using Bytes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t width = sizeof(Bytes);

// One bit set in each byte of the 16 at `at` that is special in a title,
// as two 64-bit halves in memory order.
struct Specials {
  std::uint64_t halves[2];
};
Specials specials_find(const char* at) {
  Bytes v;
  std::memcpy(&v, at, width);
  const auto special = (v == ':') | (v == '\\') | (v == 0);
  Specials found;
  std::memcpy(found.halves, &special, sizeof found.halves);
  return found;
}

// The offset of the first special byte of the 16, or `width` for none.
std::size_t special_first(Specials found) {
  if (found.halves[0] != 0) return static_cast<std::size_t>(std::countr_zero(found.halves[0])) / 8;
  if (found.halves[1] != 0)
    return 8 + static_cast<std::size_t>(std::countr_zero(found.halves[1])) / 8;
  return width;
}

// The length of the run of title characters at the start of `text` that
// stand for themselves: up to a ':', a '\\' or a NUL.
std::size_t plain_run(std::string_view text) {
  const std::size_t size = text.size();
  if constexpr (std::endian::native == std::endian::little) {
    if (size >= width) {
      for (std::size_t at = 0;; at += width) {
        if (at + width > size) {
          // The last bytes, as the block that ends the text: those before
          // `at` in it hold nothing special, as was seen.
          const std::size_t from = size - width;
          return from + special_first(specials_find(text.data() + from));
        }
        const std::size_t first = special_first(specials_find(text.data() + at));
        if (first < width) return at + first;
      }
    }
  }
  std::size_t at = 0;
  while (at < size && !title_special(text[at])) ++at;
  return at;
}

}  // namespace

bool escaped_title_read(std::string_view text, std::size_t stop, PlainTitle& read,
                        std::span<char, title_limit + 1> decoded) {
  const char* const begin = text.data();
  const std::size_t size = text.size();
  // Escapes make the title shorter than its text: a text that fits, fits.
  char* out = decoded.data();  // the end of what is decoded so far
  std::size_t from = 0;        // of the text not yet decoded
  while (stop < size && begin[stop] == '\\' && stop <= title_limit) {
    bytes_copy(out, begin + from, stop - from);
    out += stop - from;
    std::size_t at = stop + 1;
    unsigned code = 0;
    for (; at < size && digit_check(begin[at]); ++at) code = code * 10 + (begin[at] - '0');
    // Modulo 256, as the decoder keeps it.
    code &= 0xff;
    if (at == size || code == 0 || begin[at] == '\n' || begin[at] == '\r' || begin[at] == '\0')
      return false;
    *out++ = static_cast<char>(code);
    from = at + 1;  // the character after the digits is dropped
    stop = from + title_stop_find(std::string_view(begin + from, size - from));
  }
  if (stop == size || begin[stop] != ':' || stop > title_limit) return false;
  bytes_copy(out, begin + from, stop - from);
  out += stop - from;
  return plain_title_end(
      text, stop, std::string_view(decoded.data(), static_cast<std::size_t>(out - decoded.data())),
      read);
}

void TitleDecoder::run_store(std::string_view run) {
  const std::size_t kept = std::min(run.size(), title_limit - length_);
  std::memcpy(title_.data() + length_, run.data(), kept);
  length_ += kept;
  if (kept < run.size() && dropped_first_ < 0)
    dropped_first_ = static_cast<unsigned char>(run[kept]);
}

std::size_t TitleDecoder::bytes_decode(std::string_view piece) {
  std::size_t colon_after = std::string_view::npos;
  for (std::size_t at = 0; at < piece.size() && !ended_; ++at) {
    if (state_ == State::title) {
      // Most of a title stands for itself: taken a run at a time.
      const std::size_t run = plain_run(piece.substr(at));
      run_store(piece.substr(at, run));
      at += run;
      if (at == piece.size()) break;
    }
    const unsigned char c = static_cast<unsigned char>(piece[at]);
    // A reserved comment is text, which a NUL ends; an escape before it ends
    // as at the line's end.
    if (c == '\0') {
      ended_ = true;
      break;
    }
    switch (state_) {
      case State::title:
        if (c == ':') {
          state_ = State::number;
          colon_after = at + 1;
        } else if (c == '\\') {
          state_ = State::escape;
          code_ = 0;
        } else {
          store(c);
        }
        break;
      case State::escape:
        // Digits give the code modulo 256; the character after them is
        // dropped.
        if (digit_check(static_cast<char>(c))) {
          code_ = static_cast<unsigned char>(code_ * 10 + (c - '0'));
        } else {
          store(code_);
          state_ = State::title;
        }
        break;
      case State::number:
        if (digit_check(static_cast<char>(c))) {
          number_ = digit_append(number_, static_cast<char>(c));
        } else {
          ended_ = true;
        }
        break;
    }
  }
  return colon_after;
}

std::size_t TitleDecoder::feed(std::string_view piece) {
  if (piece.empty()) return std::string_view::npos;
  // More of the line follows the CR that waited: it is the line's own.
  if (cr_waits_) bytes_decode("\r");
  cr_waits_ = piece.back() == '\r';
  if (cr_waits_) piece.remove_suffix(1);
  return bytes_decode(piece);
}

int TitleDecoder::finish(bool crlf) {
  if (cr_waits_ && !crlf) bytes_decode("\r");
  cr_waits_ = false;
  if (state_ == State::escape) store(code_);  // the line ended after the digits
  title_[length_] = '\0';
  return number_;
}

std::string_view title_read(std::string_view text, std::span<char, title_limit + 1> title,
                            bool* cut) {
  TitleDecoder decoder(title);
  const std::size_t colon_after = decoder.feed(text);
  decoder.finish();
  if (cut != nullptr) *cut = decoder.cut();
  return text.substr(colon_after == std::string_view::npos ? text.size() : colon_after);
}

int indent_read(std::string_view text) {
  int value = 0;
  number_read(text, value);
  return value;
}
