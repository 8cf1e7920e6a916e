/*
 * Implements the file layer's backup names, temporary files, deletion, modes and name handling
 * under OS/2 rules. Names compare and copy through the system's case services, and permissions
 * shrink to a single read-only attribute.
 */
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "files/files.h"
#include "files/os2_services.h"

namespace {

// Shared by all calls: the next backup name overwrites the one returned before.
char backup_area[filename_limit + 1];
constexpr std::string_view backup_extension = ".bak";

}  // namespace

const char* backup_filename_make(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length > filename_limit) return nullptr;
  std::memcpy(backup_area, name, length + 1);
  const char* found = extension_find(backup_area);
  std::size_t keep = length;
  if (found != nullptr) {
    if (os2_name_compare(found, ".bak") == 0) return nullptr;
    keep = static_cast<std::size_t>(found - backup_area);
  }
  if (keep + backup_extension.size() > filename_limit) return nullptr;
  // The extra byte is the literal's NUL, which ends the name: "notes.txt" has keep 5 and becomes
  // "notes.bak".
  std::memcpy(backup_area + keep, backup_extension.data(), backup_extension.size() + 1);
  return backup_area;
}

std::FILE* temp_file_create(char* name_area, std::size_t area_size, const char* mode) {
  char name[filename_limit + 1];
  if (!os2_temp_name_make(name, sizeof name)) return nullptr;
  if (std::strlen(name) + 1 > area_size) return nullptr;
  std::FILE* stream = std::fopen(name, mode);
  if (stream == nullptr) return nullptr;
  // Copied only once the open has succeeded, so a failure leaves the caller's area alone; the size
  // test above makes the copy fit.
  std::strcpy(name_area, name);
  return stream;
}

int file_delete(const char* name) {
  // A read-only file is made writable first, or the system keeps it.
  struct stat status;
  if (stat(name, &status) == 0 && !S_ISDIR(status.st_mode) && (status.st_mode & S_IWUSR) == 0)
    chmod(name, S_IRUSR | S_IWUSR);
  return std::remove(name) == 0 ? 1 : 0;
}

int file_mode_set(const char* name, int mode) {
  // Only the read-only attribute exists: writable, or readable alone. A mode
  // that allows neither is one no file can have.
  if ((mode & (S_IRUSR | S_IWUSR)) == 0) {
    errno = EINVAL;
    return -1;
  }
  // Write permission brings read with it: owner bits 0200 become 0600, while 0400 stays 0400.
  return chmod(name, (mode & S_IWUSR) != 0 ? S_IRUSR | S_IWUSR : S_IRUSR);
}

int filename_compare(const char* first, const char* second) {
  return os2_name_compare(first, second);
}

char* filename_copy(const char* source, char* destination) {
  std::strcpy(destination, source);
  // The cast to unsigned char keeps characters above 127 from reaching the case service as
  // negative numbers.
  for (char* at = destination; *at != '\0'; ++at)
    *at = static_cast<char>(os2_character_lower(static_cast<unsigned char>(*at)));
  return destination;
}
