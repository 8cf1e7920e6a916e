#include "core/output_file.h"

#include <sys/stat.h>

OutputFile output_file_find(int descriptor) {
  struct stat status;
  FileIdentity identity;
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
      !file_identity_get(descriptor, identity))
    return {};
  return {descriptor, identity};
}

bool output_file_is(const OutputFile& output, const FileIdentity& input) {
  return output.descriptor >= 0 && input == output.identity;
}

bool output_file_read_back(const OutputFile& output) {
  // An empty file gives nothing to read back: `flatten f > f`, whose shell
  // truncated f, reads nothing and writes nothing.
  struct stat status;
  return fstat(output.descriptor, &status) == 0 && status.st_size > 0;
}
