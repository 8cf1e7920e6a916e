#include "cli/diagnostics.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string message_format(const char* format, std::va_list args) {
  std::va_list copy;
  va_copy(copy, args);
  char small[257];
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (length < 0) return format;
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, length);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

void diagnostic_write(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_name, message.c_str());
}

// Set once the write failure has been reported, so that the exit-time check
// does not report it a second time.
bool output_failed = false;

void output_flush_check() {
  if (output_failed) return;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) output_fail();
}

}  // namespace

void fatal(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string message = message_format(format, args);
  va_end(args);
#if defined(FLATTEN_FATAL_THROWS)
  throw FatalError{message};
#else
  diagnostic_write(message);
  std::exit(1);
#endif
}

void warn(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string message = message_format(format, args);
  va_end(args);
  diagnostic_write(message);
}

void output_check_at_exit() {
  std::atexit(output_flush_check);
}

void output_fail() {
  output_failed = true;
  diagnostic_write("can't write output");
  std::fflush(stderr);
  // Whatever is still buffered cannot be written either; leave without
  // letting exit try again.
  _exit(1);
}
