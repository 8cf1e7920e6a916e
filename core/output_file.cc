#include "core/output_file.h"

#include "platform/descriptor.h"

OutputFile output_file_find(int descriptor) {
  DescriptorStatus status;
  FileIdentity identity;
  if (!descriptor_status(descriptor, status) || !status.regular ||
      !file_identity_get(descriptor, identity))
    return {};
  return {descriptor, identity};
}

bool output_file_read_back(const OutputFile& output, int input_descriptor) {
  if (output.descriptor < 0) return false;
  DescriptorStatus input;
  FileIdentity identity;
  if (!descriptor_status(input_descriptor, input) || !file_identity_get(input_descriptor, identity))
    return false;
  // An empty file gives nothing to read back: `flatten f > f`, whose shell
  // truncated f, reads nothing and writes nothing.
  return identity == output.identity && input.size > 0;
}
