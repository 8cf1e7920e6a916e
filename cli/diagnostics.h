// Diagnostics of the flatten program: one line "flatten: message" on standard
// error. fatal ends the run with status 1 through the normal exit path, so
// that everything already written to standard output is still delivered.
#pragma once

#include <string>

inline constexpr char program_name[8] = "flatten";

#if defined(FLATTEN_FATAL_THROWS)
// Fuzz builds only: fatal throws this instead of writing the message and
// ending the process, so that one process can take input after input.
struct FatalError {
  std::string message;
};
#endif

// Formats like printf; the message is written whole, however long.
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Arranges for standard output to be flushed and checked when the process
// exits: a failed write then ends the run with "can't write output" and
// status 1 instead of a silent 0.
void output_check_at_exit();

// Reports a failed write to standard output and ends the run with status 1.
[[noreturn]] void output_fail();
