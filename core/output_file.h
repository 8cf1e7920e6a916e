// Standard output when it is a regular file. Reading that same file as an
// input would feed the run its own output (`flatten f >> f` grows f without
// end), so such an input is refused before anything of it is read.
#pragma once

#include "files/files.h"

struct OutputFile {
  int descriptor = -1;  // -1 when the output is no regular file
  FileIdentity identity;
};

// What `descriptor` is, taken once at the start of the run.
OutputFile output_file_find(int descriptor);

// Whether an input of `input` identity is the output's own file.
bool output_file_is(const OutputFile& output, const FileIdentity& input);

// Whether reading the output's own file would read back the output: the file
// is not empty (what stands in it is the run's own text, or text the output
// is appended to). Everything the run has written must already be delivered,
// so that the file's size counts it.
bool output_file_read_back(const OutputFile& output);
