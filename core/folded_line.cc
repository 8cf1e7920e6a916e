#include "core/folded_line.h"

#include <algorithm>
#include <cstring>

#include "base/text_scan.h"

namespace {

// The length of the run of title characters at the start of `text` that
// stand for themselves: up to a ':', a '\\' or a NUL.
std::size_t plain_run(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && text[at] != ':' && text[at] != '\\' && text[at] != '\0') ++at;
  return at;
}

}  // namespace

void TitleDecoder::run_store(std::string_view run) {
  const std::size_t kept = std::min(run.size(), title_limit - length_);
  std::memcpy(title_.data() + length_, run.data(), kept);
  length_ += kept;
  if (kept < run.size() && dropped_first_ < 0)
    dropped_first_ = static_cast<unsigned char>(run[kept]);
}

std::size_t TitleDecoder::feed(std::string_view piece) {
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

int TitleDecoder::finish() {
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
