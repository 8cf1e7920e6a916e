/*
 * Formats printf-style arguments into one string, which the fatal pair throws and the warn pair
 * hands to diagnostic_write. The variadic functions share message_format, which leaves va_start
 * and va_end to them.
 */
#include "base/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

std::string message_format(const char* format, std::va_list args) {
  std::va_list copy;
  // The first pass uses up the copy, so `args` is still unread for a second.
  va_copy(copy, args);
  char small[257];
  const int length = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  // On a formatting error the bare format stands in for the message.
  if (length < 0) return format;
  // 256 characters still fit beside the NUL; 257 were cut short and are formatted again.
  if (static_cast<size_t>(length) < sizeof small) return std::string(small, length);
  // Room for the NUL that vsnprintf writes, dropped by the resize: 300 characters take 301 bytes,
  // then 300.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

void diagnostic_write(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", program_name, message.c_str());
}

void fatal(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::string message = message_format(format, args);
  va_end(args);
  throw FatalError{std::move(message)};
}

void warn(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string message = message_format(format, args);
  va_end(args);
  diagnostic_write(message);
}

std::string place_text(std::string_view name, std::uint64_t line) {
  std::string text(name);
  text += ':';
  text += std::to_string(line);
  return text;
}

void fatal_at(const std::string& place, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // Joined after formatting, so a percent sign in `place` is never read as a conversion.
  std::string message = place + ": " + message_format(format, args);
  va_end(args);
  throw FatalError{std::move(message)};
}

void warn_at(const std::string& place, const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  const std::string message = place + ": " + message_format(format, args);
  va_end(args);
  diagnostic_write(message);
}
