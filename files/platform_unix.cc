#include <unistd.h>

#include <cstdlib>

#include "files/platform.h"

bool colour_device_check() {
  return colour_terminal_check(isatty(STDOUT_FILENO) != 0, std::getenv("TERM"));
}

void colour_output_prepare() {}

// Unix streams are binary already.
void standard_streams_binary() {}

// The shell has already expanded the wildcards.
void arguments_expand(int&, char**&) {}
