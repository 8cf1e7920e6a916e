// The services whose rules are the same in every flavour: renaming, the
// mode word with its directory and owner-write tests, the ending of a backup
// name, and whether an open may wait.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "files/backup_name.h"
#include "files/files.h"

const char* backup_extension_put(char* area, std::size_t length, const char* extension,
                                 int (*compare)(const char*, const char*)) {
  constexpr char backup_extension[] = ".bak";
  constexpr std::size_t backup_length = sizeof backup_extension - 1;
  std::size_t keep = length;
  if (extension != nullptr) {
    if (compare(extension, backup_extension) == 0) return nullptr;
    keep = static_cast<std::size_t>(extension - area);
  }
  if (keep + backup_length > filename_limit) return nullptr;
  std::memcpy(area + keep, backup_extension, backup_length + 1);
  return area;
}

int file_rename(const char* old_name, const char* new_name) {
  return std::rename(old_name, new_name) == 0 ? 1 : 0;
}

int file_mode_get(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0 || S_ISDIR(status.st_mode)) return -1;
  return static_cast<int>(status.st_mode);
}

int file_readonly_check(const char* name) {
  struct stat status;
  if (stat(name, &status) != 0 || S_ISDIR(status.st_mode)) return 0;
  return (status.st_mode & S_IWUSR) == 0 ? 1 : 0;
}

bool file_open_waits(const char* name) {
  struct stat status;
  // A missing name fails at once, and so does the read of a directory.
  return stat(name, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}
