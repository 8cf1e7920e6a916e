/*
 * Implements the same file services with Unix calls: names are compared and copied byte for byte,
 * and modes go to the system as given. Backup names are built in one static area, so each result
 * lasts until the next call.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/backup_name.h"
#include "files/directory_check.h"
#include "files/files.h"

namespace {

char backup_area[filename_limit + 1];
constexpr char temp_template[] = "/tmp/zoXXXXXX";

}  // namespace

const char* backup_filename_make(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length > filename_limit) return nullptr;
  std::memcpy(backup_area, name, length + 1);
  char* slash = std::strrchr(backup_area, '/');
  char* component = slash != nullptr ? slash + 1 : backup_area;
  // This also keeps component + 1 below within the string. For "/home/.profile" the search starts
  // at "profile", finds no dot, and the result is "/home/.profile.bak".
  if (*component == '\0') return nullptr;
  // Searched from the second character, so that a hidden file's dot stays.
  return backup_extension_put(backup_area, length, extension_find(component + 1), std::strcmp);
}

std::FILE* temp_file_create(char* name_area, std::size_t area_size, const char* mode) {
  char name[sizeof temp_template];
  // The size counts the NUL, so the caller needs at least 14 bytes.
  if (area_size < sizeof name) return nullptr;
  std::memcpy(name, temp_template, sizeof name);
  // mkstemp writes the chosen name over the X's, hence the local copy of the constant template.
  const int descriptor = mkstemp(name);
  if (descriptor < 0) return nullptr;
  // On success the stream owns the descriptor, and fclose closes both.
  std::FILE* stream = fdopen(descriptor, mode);
  if (stream == nullptr) {
    // No stray file or descriptor stays behind.
    close(descriptor);
    unlink(name);
    return nullptr;
  }
  std::memcpy(name_area, name, sizeof name);
  return stream;
}

int file_delete(const char* name) {
  return unlink(name) == 0 ? 1 : 0;
}

int file_mode_set(const char* name, int mode) {
  return chmod(name, static_cast<mode_t>(mode));
}

#if defined(FLATTEN_TARGET_CYGWIN)
int directory_check(const char* name) {
  struct stat status;
  // stat follows symbolic links, so a link to a directory counts as one.
  return stat(name, &status) == 0 && S_ISDIR(status.st_mode) ? 1 : 0;
}
#endif

int filename_compare(const char* first, const char* second) {
  return std::strcmp(first, second);
}

char* filename_copy(const char* source, char* destination) {
  return std::strcpy(destination, source);
}
