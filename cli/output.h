// Standard output of the flattener, buffered here and written in large
// blocks: the flattener writes millions of short pieces, and going through
// the C library's stream for each of them costs more than the copying.
// Every write is checked; a failure ends the run through output_fail.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace output_detail {
inline constexpr std::size_t buffer_size = 64 * 1024;
// The one buffer of standard output, like the stream it stands in for.
struct Buffer {
  char data[buffer_size];
  std::size_t used = 0;
};
extern Buffer buffer;
void write_through(std::string_view text);  // flushes, then writes `text`
}  // namespace output_detail

inline void output_write(std::string_view text) {
  output_detail::Buffer& out = output_detail::buffer;
  if (text.size() > output_detail::buffer_size - out.used) {
    output_detail::write_through(text);
    return;
  }
  std::memcpy(out.data + out.used, text.data(), text.size());
  out.used += text.size();
}

inline void output_char(char c) {
  output_write(std::string_view(&c, 1));
}

// The indentation, the line and a newline.
inline void output_line(std::string_view indentation, std::string_view line) {
  output_detail::Buffer& out = output_detail::buffer;
  if (indentation.size() + line.size() >= output_detail::buffer_size - out.used) {
    output_write(indentation);
    output_write(line);
    output_char('\n');
    return;
  }
  char* at = out.data + out.used;
  std::memcpy(at, indentation.data(), indentation.size());
  at += indentation.size();
  std::memcpy(at, line.data(), line.size());
  at[line.size()] = '\n';
  out.used += indentation.size() + line.size() + 1;
}

void output_repeat(char c, std::size_t count);

// Writes out everything buffered. Must be called before anything else writes
// to standard output (the C library's stream), so that the order holds.
void output_flush();

// Makes the process exit flush the buffer as well, and prepares standard
// output for large writes.
void output_start();
