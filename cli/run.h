// The run of flatten: parse the command line, decide colour, load the
// languages, flatten each input in turn.
#pragma once

// Returns the exit status 0; every failure ends the process on the way.
int flatten_run(int argc, char** argv);
