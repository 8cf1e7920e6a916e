{{{ About this file: an example for flatten
/* A tiny program that counts its arguments. Its folds are kept in reserved
   comments, which begin with the C language's reserved comment start. */
}}}
#include <stdio.h>

>>> defs.h the shared definitions
{{{ Limits
/* More arguments than this make the exit status 1. */
#define MAX_COUNT 100
}}}
<<< main.c

{{{ Main program
int main(int argc, char** argv) {
  {{{ Count the arguments
  int count = argc - 1;
  (void)argv;
  }}}
  ... Say "nothing" when there are none
  printf("%d %s\n", count, count == 1 ? "argument" : "arguments");
  return count > MAX_COUNT;
}
}}}
