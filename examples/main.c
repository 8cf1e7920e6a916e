/*@@SAbout this file\58; an example for flatten:0*/
/* A tiny program that counts its arguments. Its folds are kept in reserved
   comments, which begin with the C language's reserved comment start. */
/*@@E*/
#include <stdio.h>

/*@@Vdefs.h the shared definitions:0*/

/*@@SMain program:0*/
int main(int argc, char** argv) {
/*@@SCount the arguments:2*/
int count = argc - 1;
(void)argv;
/*@@E*/
/*@@sSay \34;nothing\34; when there are none:2*/
if (count == 0) {
  puts("nothing");
  return 0;
}
/*@@E*/
  printf("%d %s\n", count, count == 1 ? "argument" : "arguments");
  return count > MAX_COUNT;
}
/*@@E*/
