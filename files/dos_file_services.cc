/*
 * Small services on file names and files under the DOS-family rules: backup and temporary names,
 * deletion, the read-only attribute, comparing and lowering. Drive, stream and case-table matters
 * go through dos_system.h, so both flavours share this code. Failures come back as null, 0 or -1.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/backup_name.h"
#include "files/dos_system.h"
#include "files/files.h"

namespace {

char backup_area[filename_limit + 1];

}  // namespace

const char* backup_filename_make(const char* name) {
  const std::size_t length = std::strlen(name);
  // A name of exactly 500 characters still fits, since the area has one more place for the
  // terminator.
  if (length > filename_limit) return nullptr;
  std::memcpy(backup_area, name, length + 1);
  return backup_extension_put(backup_area, length, extension_find(backup_area), dos_name_compare);
}

std::FILE* temp_file_create(char* name_area, std::size_t area_size, const char* mode) {
  char name[filename_limit + 1];
  // The smaller of the two sizes bounds the name, so the later copy into `name_area` cannot
  // overrun it.
  if (!dos_temp_name_make(name, std::min(sizeof name, area_size))) return nullptr;
  std::FILE* stream = dos_stream_open(name, mode);
  if (stream == nullptr) {
    // On Windows an empty file already stands under the name and would stay behind.
    dos_temp_name_drop(name);
    return nullptr;
  }
  std::strcpy(name_area, name);
  return stream;
}

int file_delete(const char* name) {
  // A read-only file is made writable first, or the system keeps it.
  struct stat status;
  if (stat(name, &status) == 0 && !S_ISDIR(status.st_mode) && (status.st_mode & S_IWUSR) == 0)
    chmod(name, S_IRUSR | S_IWUSR);
  // The removal alone decides the result; a failed chmod shows up only through it.
  return std::remove(name) == 0 ? 1 : 0;
}

int file_mode_set(const char* name, int mode) {
  // Only the read-only attribute exists: writable, or readable alone. A mode
  // that allows neither is one no file can have.
  if ((mode & (S_IRUSR | S_IWUSR)) == 0) {
    errno = EINVAL;
    return -1;
  }
  // Write permission implies reading here: S_IWUSR alone also gives a file that is readable and
  // writable.
  return chmod(name, (mode & S_IWUSR) != 0 ? S_IRUSR | S_IWUSR : S_IRUSR);
}

int filename_compare(const char* first, const char* second) {
  return dos_name_compare(first, second);
}

char* filename_copy(const char* source, char* destination) {
  std::strcpy(destination, source);
  // The cast keeps bytes above 127 from reaching the case table as negative values.
  for (char* at = destination; *at != '\0'; ++at)
    *at = static_cast<char>(dos_character_lower(static_cast<unsigned char>(*at)));
  return destination;
}
