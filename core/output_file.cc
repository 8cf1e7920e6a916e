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

bool output_file_read_back(const OutputFile& output, int input_descriptor) {
  if (output.descriptor < 0) return false;
  struct stat input;
  FileIdentity identity;
  if (fstat(input_descriptor, &input) != 0 || !file_identity_get(input_descriptor, identity))
    return false;
  // An empty file gives nothing to read back: `flatten f > f`, whose shell
  // truncated f, reads nothing and writes nothing.
  return identity == output.identity && input.st_size > 0;
}
