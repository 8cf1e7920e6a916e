#include "cli/colour.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#if defined(FLATTEN_TARGET_OS2)
#include "files/os2_services.h"
#endif

bool colour_terminal_check(bool is_terminal, const char* term) {
  if (!is_terminal || term == nullptr) return false;
  const std::string_view type = term;
  return type.starts_with("vt") || type.starts_with("xterm") || type == "linux" ||
         type == "aixterm" || type == "hft";
}

bool colour_detect() {
#if defined(FLATTEN_TARGET_OS2)
  // Every OS/2 console understands the escapes, so any character device will
  // do and TERM means nothing there.
  return os2_terminal_check(STDOUT_FILENO) != 0;
#else
  return colour_terminal_check(isatty(STDOUT_FILENO) != 0, std::getenv("TERM"));
#endif
}
