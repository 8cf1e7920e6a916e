/*
 * Wraps POSIX descriptor calls so that failures come back as return values; only the read and
 * write loops retry after a signal interrupts them.
 */
#include "platform/descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

static_assert(standard_output_descriptor == STDOUT_FILENO);

int stream_descriptor(std::FILE* stream) {
  return fileno(stream);
}

std::ptrdiff_t descriptor_read(int descriptor, char* to, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor, to, size);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;
  }
}

bool descriptor_write(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take only part: with 10 bytes asked and 4 taken, the loop goes on with the last
    // 6.
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool descriptor_status(int descriptor, DescriptorStatus& status) {
  struct stat system_status;
  if (fstat(descriptor, &system_status) != 0) return false;
  status.regular = S_ISREG(system_status.st_mode);
  status.size = system_status.st_size;
  return true;
}

bool descriptor_seek_back(int descriptor, std::size_t count) {
  // The cast to signed off_t comes before the minus, since negating the unsigned count would wrap
  // round.
  return lseek(descriptor, -static_cast<off_t>(count), SEEK_CUR) >= 0;
}

void pipe_grow([[maybe_unused]] int descriptor) {
#ifdef F_SETPIPE_SZ
  // A larger pipe lets the reader take our blocks while we write the next
  // ones, instead of each side waiting on the other.
  constexpr int pipe_size = 1 << 20;
  const int current = fcntl(descriptor, F_GETPIPE_SZ);
  // The size query gives -1 on anything but a pipe, and a larger pipe is not shrunk.
  if (current >= 0 && current < pipe_size) fcntl(descriptor, F_SETPIPE_SZ, pipe_size);
#endif
}
