/*
 * Builds the name of a nested file from the name of the file that includes it, and opens such
 * files. A relative name is put after the including file's directory, and the outcome passes
 * through filename_normalise, whose refusal comes back as null. The directory is found by '/'
 * alone, the separator that normalised names carry.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "files/dos_system.h"
#include "files/files.h"

namespace {

char build_area[filename_limit + 1];
const char empty_name[] = "";

}  // namespace

const char* nested_filename_build(const char* including_name, const char* name) {
  if (name[0] == '\0') return empty_name;
  if (including_name[0] == '\0') return filename_normalise(name);
  const bool own_drive = std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
  if (name[0] == '/' || name[0] == '\\' || own_drive) return filename_normalise(name);

  // After the directory, or else after the drive prefix "x:".
  const std::string_view including(including_name);
  const std::size_t slash = including.rfind('/');
  // "c:/doc/main.txt" has its last slash at 6, so 7 characters are kept and "part.txt" becomes
  // "c:/doc/part.txt"; "c:main.txt" keeps "c:". The minimum guards an including name of one
  // character.
  const std::size_t keep =
      slash != std::string_view::npos ? slash + 1 : std::min<std::size_t>(2, including.size());
  const std::size_t length = std::strlen(name);
  if (keep + length > filename_limit) return nullptr;
  std::memcpy(build_area, including.data(), keep);
  std::memcpy(build_area + keep, name, length + 1);
  return filename_normalise(build_area);
}

std::FILE* file_open(const char* name, const char* mode) {
  std::FILE* stream = dos_stream_open(name, mode);
  if (stream == nullptr) return nullptr;
  // Devices and pipes are refused.
  if (!dos_stream_disk_check(stream)) {
    // The caller gets only null, so the stream has to be closed here.
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}
