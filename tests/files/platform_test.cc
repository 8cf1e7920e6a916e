#include "files/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <optional>
#include <string>

#include "tests/support/scratch.h"
#include "tests/support/temporary_stream.h"

namespace {

#if defined(_WIN32)
// The POSIX call the test uses, on the Windows C library, whose dup2 of the
// standard descriptors also moves the system's standard handles.
int pipe(int ends[2]) {
  return _pipe(ends, 4096, _O_BINARY);
}
const char null_device_name[] = "NUL";
#else
const char null_device_name[] = "/dev/null";
#endif

TEST(ColourTerminalCheck, TermTypes) {
  struct Case {
    const char* term;
    bool colour;
  } cases[] = {
      {"xterm", true},  {"xterm-256color", true}, {"vt100", true}, {"vt", true},
      {"linux", true},  {"aixterm", true},        {"hft", true},   {"screen", false},
      {"Xterm", false}, {"linux2", false},        {"", false},     {nullptr, false},
      {"v", false},     {"hft ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour_terminal_check(true, c.term), c.colour) << (c.term ? c.term : "unset");
    EXPECT_FALSE(colour_terminal_check(false, c.term)) << (c.term ? c.term : "unset");
  }
}

// Runs colour_device_check with standard output on `descriptor` and TERM set to
// `term` (unset when null), restoring both afterwards.
bool detected_with(int descriptor, const char* term) {
  const EnvironmentSetting term_setting("TERM",
                                        term ? std::optional<std::string>(term) : std::nullopt);
  std::fflush(stdout);
  const int saved_output = dup(STDOUT_FILENO);
  dup2(descriptor, STDOUT_FILENO);
  const bool colour = colour_device_check();
  dup2(saved_output, STDOUT_FILENO);
  close(saved_output);
  return colour;
}

// The null device is a character device but no terminal (nor a Windows
// console): only the OS/2 rule tells them apart that way. Files and pipes get
// no colour anywhere.
TEST(ColourDeviceCheck, StandardOutputKinds) {
#if defined(FLATTEN_TARGET_OS2)
  constexpr bool device_colour = true;
#else
  constexpr bool device_colour = false;
#endif
  const int null_device = open(null_device_name, O_WRONLY);
  ASSERT_GE(null_device, 0);
  std::FILE* file = temporary_stream();
  ASSERT_NE(file, nullptr);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  for (const char* term : {"xterm", "screen", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term ? term : "TERM unset");
    EXPECT_EQ(detected_with(null_device, term), device_colour);
    EXPECT_FALSE(detected_with(fileno(file), term));
    EXPECT_FALSE(detected_with(pipe_ends[1], term));
  }
  close(null_device);
  std::fclose(file);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

}  // namespace
