/*
 * Accepts a terminal whose type begins with vt or xterm or equals a listed name, case counting.
 */
#include <string_view>

#include "files/platform.h"

bool colour_terminal_check(bool is_terminal, const char* term) {
  if (!is_terminal || term == nullptr) return false;
  const std::string_view type = term;
  return type.starts_with("vt") || type.starts_with("xterm") || type == "linux" ||
         type == "aixterm" || type == "hft";
}
