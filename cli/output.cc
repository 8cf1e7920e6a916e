#include "cli/output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/diagnostics.h"

namespace {

constexpr std::size_t buffer_size = 128 * 1024;

// The buffer of standard output: one per process, like the stream it stands
// in for.
struct OutputBuffer {
  char data[buffer_size];
  std::size_t used = 0;
};
OutputBuffer output;

void descriptor_write(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      output_fail();
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void output_flush() {
  // Cleared first: a failure exits, and the exit must not write it again.
  const std::size_t used = output.used;
  output.used = 0;
  descriptor_write(output.data, used);
}

void output_write(std::string_view text) {
  if (text.size() > buffer_size - output.used) {
    output_flush();
    if (text.size() >= buffer_size) {
      descriptor_write(text.data(), text.size());
      return;
    }
  }
  std::memcpy(output.data + output.used, text.data(), text.size());
  output.used += text.size();
}

void output_char(char c) {
  if (output.used == buffer_size) output_flush();
  output.data[output.used++] = c;
}

void output_repeat(char c, std::size_t count) {
  while (count > 0) {
    if (output.used == buffer_size) output_flush();
    const std::size_t piece = std::min(count, buffer_size - output.used);
    std::memset(output.data + output.used, c, piece);
    output.used += piece;
    count -= piece;
  }
}

void output_flush_at_exit() { std::atexit(output_flush); }
