// Fast passes over a block of lines: the search for the next reserved
// comment, and the copy of plain lines behind an indentation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

// The wider vectors are taken where the processor has them and the compiler
// builds for them on request; not on Windows, whose stack the compiler may
// not align as they need.
#if defined(__x86_64__) && !defined(_WIN32) && !defined(__CYGWIN__)
#define LINE_SCAN_WIDE 1
#else
#define LINE_SCAN_WIDE 0
#endif

// A comment start (non-empty) prepared for compares at many places: one of
// 4 to 8 bytes, the usual, is two overlapping words, loaded here once, and
// that choice is made here once too, not at every compare.
// Compared here: a comment start is a few bytes, fewer than a call to memcmp
// costs.
class StartCompare {
 public:
  StartCompare() = default;
  explicit StartCompare(std::string_view start)
      : start_(start), in_words_(start.size() >= 4 && start.size() <= 8) {
    if (in_words_) {
      std::memcpy(&head_, start.data(), 4);
      std::memcpy(&tail_, start.data() + start.size() - 4, 4);
    }
  }

  std::string_view text() const { return start_; }
  std::size_t size() const { return start_.size(); }
  char first() const { return start_[0]; }

  // Whether the size() bytes at `at` are the start.
  bool matches(const char* at) const {
    if (in_words_) {
      std::uint32_t head, tail;
      std::memcpy(&head, at, 4);
      std::memcpy(&tail, at + start_.size() - 4, 4);
      return head == head_ && tail == tail_;
    }
    for (std::size_t i = 0; i < start_.size(); ++i) {
      if (at[i] != start_[i]) return false;
    }
    return true;
  }

 private:
  std::string_view start_;
  std::uint32_t head_ = 0;
  std::uint32_t tail_ = 0;
  bool in_words_ = false;
};

// Whether the start.size() bytes at `at` are `start`.
inline bool start_matches(const char* at, std::string_view start) {
  return StartCompare(start).matches(at);
}

// The offset of the first newline of `text`, or npos when it has none. The
// end of a reserved comment's line is a few bytes on: those are looked at
// here, one by one, and only a longer rest is left to memchr.
inline std::size_t newline_find(std::string_view text) {
  const std::size_t near = text.size() < 8 ? text.size() : 8;
  for (std::size_t at = 0; at < near; ++at) {
    if (text[at] == '\n') return at;
  }
  const void* found = std::memchr(text.data() + near, '\n', text.size() - near);
  return found == nullptr ? std::string_view::npos
                          : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// The offset of the last newline of `text`, or npos when it has none.
std::size_t last_newline_find(std::string_view text);

// How many newlines `text` holds.
std::size_t newline_count(std::string_view text);

// The offset of the first line of `text`, after its first line, that begins
// with `start` (non-empty), or text.size() when there is none. A line begins
// after a newline.
std::size_t line_start_find(std::string_view text, const StartCompare& start);
std::size_t line_start_find(std::string_view text, std::string_view start);

// Copies plain lines behind an indentation, prepared once for a comment
// start and an indentation: a call takes the text and the room alone and
// moves both on, so that nothing of it goes through memory but the two
// positions. It starts at a line start and copies the lines of the text,
// each behind the indentation, up to a line that begins with the start, the
// end of the text (which may end inside a line), or where the room has too
// little left for the next step. Its fast ways take an indentation of at
// most 32 bytes, read padded with blanks to 32 in one step; a longer one goes
// a line at a time.
class IndentedCopy {
 public:
  struct Stop {
    std::size_t lines;   // newlines among the bytes taken
    bool at_line_start;  // the copy stopped between two lines
  };

  IndentedCopy() = default;
  // The 32 bytes at `padded`.data() may be read and hold the indentation
  // followed by blanks.
  IndentedCopy(const StartCompare& start, std::string_view padded)
      : start_(start), padded_(padded.data()), indent_(padded.size()) {}

  void indentation_set(std::string_view padded) {
    padded_ = padded.data();
    indent_ = padded.size();
  }

  // Copies from `in` up to `in_end` into `out` up to `out_end`, leaving
  // `in` and `out` where it stopped. The text is not empty, its first line
  // does not begin with the start, and the room holds 32 bytes at least: the
  // caller has looked already.
  Stop copy(const char*& in, const char* in_end, char*& out, char* out_end) const;

  const StartCompare& start() const { return start_; }
  const char* padded() const { return padded_; }
  std::size_t indent() const { return indent_; }

 private:
  StartCompare start_;
  const char* padded_ = nullptr;
  std::size_t indent_ = 0;
};

// IndentedCopy::copy with the 16-byte vectors every build has, for the tests.
IndentedCopy::Stop indented_copy_narrow(const IndentedCopy& copy, const char*& in,
                                        const char* in_end, char*& out, char* out_end);

// Whether the processor has the wider vectors (never where LINE_SCAN_WIDE is
// 0): settled before main, and what IndentedCopy::copy and other copies built
// for them go by.
extern const bool line_scan_wide_vectors;

namespace line_scan_detail {
// The copy that takes them.
IndentedCopy::Stop indented_copy_wide(const IndentedCopy& copy, const char*& in, const char* in_end,
                                      char*& out, char* out_end);
}  // namespace line_scan_detail

inline IndentedCopy::Stop IndentedCopy::copy(const char*& in, const char* in_end, char*& out,
                                             char* out_end) const {
  if (line_scan_wide_vectors) {
    return line_scan_detail::indented_copy_wide(*this, in, in_end, out, out_end);
  }
  return indented_copy_narrow(*this, in, in_end, out, out_end);
}
