// The services whose rules are the same in every flavour: renaming, and the
// mode word with its directory and owner-write tests.
#include <sys/stat.h>

#include <cstdio>

#include "files/files.h"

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
