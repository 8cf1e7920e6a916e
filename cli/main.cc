#include "cli/run.h"

int main(int argc, char** argv) {
  return flatten_run(argc, argv);
}
