#include "core/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/diagnostics.h"

Output::Output(Sink sink, std::size_t capacity)
    : sink_(std::move(sink)),
      // Not zero-filled: only what was written is ever read.
      data_(std::make_unique_for_overwrite<char[]>(capacity)),
      capacity_(capacity) {}

void Output::flush() {
  // Cleared first: a failed write must not be tried again.
  const std::size_t used = used_;
  used_ = 0;
  if (failed_ || used == 0) return;
  try {
    sink_(std::string_view(data_.get(), used));
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void Output::write_through(std::string_view text) {
  flush();
  if (text.size() >= capacity_) {
    if (failed_) return;
    try {
      sink_(text);
    } catch (...) {
      failed_ = true;
      throw;
    }
    return;
  }
  std::memcpy(data_.get(), text.data(), text.size());
  used_ = text.size();
}

void Output::repeat(char c, std::size_t count) {
  while (count > 0) {
    if (used_ == capacity_) flush();
    const std::size_t piece = std::min(count, capacity_ - used_);
    std::memset(data_.get() + used_, c, piece);
    used_ += piece;
    count -= piece;
  }
}

Output::Sink descriptor_sink(int descriptor) {
  return [descriptor](std::string_view text) {
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
      const ssize_t written = ::write(descriptor, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        fatal("can't write output");
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  };
}

void pipe_grow([[maybe_unused]] int descriptor) {
#ifdef F_SETPIPE_SZ
  // A larger pipe lets the reader take our blocks while we write the next
  // ones, instead of each side waiting on the other.
  constexpr int pipe_size = 1 << 20;
  const int current = fcntl(descriptor, F_GETPIPE_SZ);
  if (current >= 0 && current < pipe_size) fcntl(descriptor, F_SETPIPE_SZ, pipe_size);
#endif
}
