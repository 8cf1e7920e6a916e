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

bool output_file_is(const OutputFile& output, const FileIdentity& input) {
  return output.descriptor >= 0 && input == output.identity;
}

bool output_file_read_back(const OutputFile& output) {
  // An empty file gives nothing to read back: `flatten f > f`, whose shell
  // truncated f, reads nothing and writes nothing.
  DescriptorStatus status;
  return descriptor_status(output.descriptor, status) && status.size > 0;
}
