// Diagnostics of the flatten program: one line "flatten: message" on standard
// error. fatal never writes or exits itself: it throws FatalError, which the
// run catches once, so that what was written to standard output is delivered
// before the message and the run ends with status 1 on one path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr char program_name[8] = "flatten";

// The error that ends a run; `message` is the text after "flatten: ".
struct FatalError {
  std::string message;
};

// Formats like printf; the message is kept whole, however long.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The place in a file where a message arose, "name:line", as compilers and
// grep -n write it; messages about a line begin with it.
std::string place_text(std::string_view name, std::uint64_t line);

// fatal and warn with the place in front: "flatten: name:line: message".
[[noreturn]] void fatal_at(const std::string& place, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void warn_at(const std::string& place, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes "flatten: message" to standard error.
void diagnostic_write(const std::string& message);
