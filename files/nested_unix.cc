/*
 * Builds the name of a nested file under the Unix rules and opens it. A name that starts at a root
 * or a home directory stands on its own; another one is joined to the directory of the including
 * file. Both ways end in filename_normalise, which may refuse the name with null.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string_view>

#include "files/directory_check.h"
#include "files/files.h"

namespace {

char build_area[filename_limit + 1];
const char empty_name[] = "";

// Normalises `directory` followed by `name`; null when the join exceeds the limit.
const char* joined_normalise(std::string_view directory, std::string_view separator,
                             std::string_view name) {
  // Checked before anything is copied, as the loop below has no bound of its own.
  if (directory.size() + separator.size() + name.size() > filename_limit) return nullptr;
  char* at = build_area;
  for (std::string_view part : {directory, separator, name}) {
    part.copy(at, part.size());
    at += part.size();
  }
  *at = '\0';
  return filename_normalise(build_area);
}

}  // namespace

const char* nested_filename_build(const char* including_name, const char* name) {
  if (name[0] == '\0') return empty_name;
  if (including_name[0] == '\0') return filename_normalise(name);
  // The backslash counts as a root because normalisation turns it into '/'; a leading '~' is
  // resolved there too.
  if (name[0] == '/' || name[0] == '\\' || name[0] == '~') return filename_normalise(name);

  std::string_view including(including_name);
#if defined(FLATTEN_TARGET_CYGWIN)
  // A directory given as the including name holds the nested file itself.
  if (directory_check(including_name)) {
    // The separator is dropped because the join adds one: "doc/" and "part" give "doc/part", and
    // "/" gives "/part".
    if (including.back() == '/' || including.back() == '\\') including.remove_suffix(1);
    return joined_normalise(including, "/", name);
  }
#endif
  const std::size_t slash = including.rfind('/');
  // The slash stays with the directory, so "doc/main.txt" gives "doc/". Without a slash the
  // directory is empty and the name stays relative to the current one.
  const std::string_view directory =
      slash == std::string_view::npos ? std::string_view() : including.substr(0, slash + 1);
  return joined_normalise(directory, "", name);
}

std::FILE* file_open(const char* name, const char* mode) {
  return std::fopen(name, mode);
}
