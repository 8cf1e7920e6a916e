// Reads a stream line by line in large blocks. A line is handed out whole,
// whatever its length or content (NUL bytes included), without its newline;
// a last line without a newline is still a line. A read error is reported as
// such and never taken for the end of the input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

class LineReader {
 public:
  enum class Status { line, end, error };

  // Reads the stream's descriptor directly, from where the stream stands;
  // nothing may have been read from the stream through its own buffer.
  explicit LineReader(std::FILE* stream);

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // On Status::line, `line` views the line until the next call.
  Status next(std::string_view& line) {
    // Inline for the common case of a whole line already in the buffer.
    const char* data = buffer_.data();
    if (const void* newline = std::memchr(data + start_, '\n', end_ - start_)) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
      line = std::string_view(data + start_, at - start_);
      start_ = at + 1;
      return Status::line;
    }
    return next_filled(line);
  }

  // On Status::line, `block` views every whole line buffered, newlines
  // included, or at the end of the input a last line without its newline.
  // It stays valid until the next call of either reader.
  Status block_next(std::string_view& block);

 private:
  Status next_filled(std::string_view& line);  // reads more input first
  Status rest_take(std::string_view& line);    // once no more input comes
  bool fill();  // false at end of input or on error (then failed_ is set)

  int descriptor_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool at_end_ = false;
  bool failed_ = false;
};
