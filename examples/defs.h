/*@@SLimits:0*/
/* More arguments than this make the exit status 1. */
#define MAX_COUNT 100
/*@@E*/
