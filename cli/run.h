// The run of flatten: parse the command line, decide colour, load the
// languages, flatten each input in turn.
#pragma once

// Returns the exit status: 0 when every input was flattened, 1 after the
// one message of the error that ended the run (what was written stays written).
int flatten_run(int argc, char** argv);
