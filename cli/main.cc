#include "cli/run.h"

#if defined(FLATTEN_TARGET_OS2)
#include "files/os2_services.h"
#endif

int main(int argc, char** argv) {
#if defined(FLATTEN_TARGET_OS2)
  // No shell expands wildcards on OS/2; the C library does it at start-up,
  // when asked, before the arguments are parsed.
  os2_arguments_expand(argc, argv);
#endif
  return flatten_run(argc, argv);
}
