#include <unistd.h>

#include "files/os2_services.h"
#include "files/platform.h"

// Every OS/2 console understands the escapes, so any character device will
// do and TERM means nothing there.
bool colour_device_check() {
  return os2_terminal_check(STDOUT_FILENO) != 0;
}

void colour_output_prepare() {}

// The OS/2 program reads and writes in the C library's text mode.
void standard_streams_binary() {}

// No shell expands wildcards on OS/2; the C library does it at start-up,
// when asked, before the arguments are parsed.
void arguments_expand(int& argc, char**& argv) {
  os2_arguments_expand(argc, argv);
}
