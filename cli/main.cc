/*
 * Prepares streams and arguments, then returns flatten_run's result as exit status.
 */
#include "cli/run.h"
#include "files/platform.h"

int main(int argc, char** argv) {
  standard_streams_binary();
  arguments_expand(argc, argv);
  return flatten_run(argc, argv);
}
