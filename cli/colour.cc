#include "cli/colour.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

bool colour_terminal_check(bool is_terminal, const char* term) {
  if (!is_terminal || term == nullptr) return false;
  const std::string_view type = term;
  return type.starts_with("vt") || type.starts_with("xterm") || type == "linux" ||
         type == "aixterm" || type == "hft";
}

bool colour_detect() {
  return colour_terminal_check(isatty(STDOUT_FILENO) != 0, std::getenv("TERM"));
}
