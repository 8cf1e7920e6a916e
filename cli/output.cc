#include "cli/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "cli/diagnostics.h"

namespace output_detail {

Buffer buffer;

namespace {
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

void write_through(std::string_view text) {
  output_flush();
  if (text.size() >= buffer_size) {
    descriptor_write(text.data(), text.size());
    return;
  }
  std::memcpy(buffer.data, text.data(), text.size());
  buffer.used = text.size();
}

}  // namespace output_detail

using output_detail::buffer;
using output_detail::buffer_size;

void output_flush() {
  // Cleared first: a failure exits, and the exit must not write it again.
  const std::size_t used = buffer.used;
  buffer.used = 0;
  output_detail::descriptor_write(buffer.data, used);
}

void output_repeat(char c, std::size_t count) {
  while (count > 0) {
    if (buffer.used == buffer_size) output_flush();
    const std::size_t piece = std::min(count, buffer_size - buffer.used);
    std::memset(buffer.data + buffer.used, c, piece);
    buffer.used += piece;
    count -= piece;
  }
}

void output_start() {
  std::atexit(output_flush);
#ifdef F_SETPIPE_SZ
  // A larger pipe lets the reader take our blocks while we write the next
  // ones, instead of each side waiting on the other. Nothing happens when
  // standard output is no pipe.
  constexpr int pipe_size = 1 << 20;
  const int current = fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
  if (current >= 0 && current < pipe_size) fcntl(STDOUT_FILENO, F_SETPIPE_SZ, pipe_size);
#endif
}
