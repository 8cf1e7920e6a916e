// Host stand-ins for the OS/2 services, on POSIX calls. On the host a hidden
// file is one whose name begins with '.', and a system file is anything that
// is not a regular file (a device, a pipe, a socket); wildcards match case
// for case, as the host's file names do, and only in the last component.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "files/case_blind.h"
#include "files/dos_arguments.h"
#include "files/os2_services.h"

namespace {

// What the tests make the stand-ins report.
char drive_letter = 'c';
long handle_type = -1;

// The regular, visible files that `argument` names; empty when none.
std::vector<std::string> matches_find(std::string_view argument) {
  std::vector<std::string> found;
  const std::optional<DosArgumentParts> parts = dos_argument_split(argument, false);
  if (!parts) return found;
  const auto [prefix, pattern] = *parts;

  std::string directory(prefix.empty() ? std::string_view(".") : prefix);
  std::replace(directory.begin(), directory.end(), '\\', '/');
  DIR* listing = opendir(directory.c_str());
  if (listing == nullptr) return found;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name.front() == '.' || !dos_wildcard_match(pattern, name, false)) continue;
    const std::string path = directory + (directory.back() == '/' ? "" : "/") + std::string(name);
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    found.push_back(std::string(prefix) + std::string(name));
  }
  closedir(listing);
  return found;
}

}  // namespace

void os2_host_drive_set(char letter) {
  drive_letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

void os2_host_handle_type_set(long type) {
  handle_type = type;
}

unsigned long os2_disk_current_query() {
  return static_cast<unsigned long>(drive_letter - 'a') + 1;
}

bool os2_handle_type_query(std::FILE* stream, unsigned long* type) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return false;
  if (handle_type >= 0) {
    *type = static_cast<unsigned long>(handle_type);
  } else if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) {
    *type = os2_handle_device;
  } else if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
    *type = os2_handle_pipe;
  } else {
    *type = os2_handle_file;
  }
  return true;
}

void os2_arguments_expand(int& argc, char**& argv) {
  dos_arguments_expand(argc, argv, matches_find);
}

int os2_character_lower(int c) {
  return std::tolower(c);
}

int os2_name_compare(const char* first, const char* second) {
  return case_blind_compare(first, second);
}

bool os2_temp_name_make(char* area, std::size_t area_size) {
  const char* directory = nullptr;
  for (const char* variable : {"TMP", "TEMP", "TMPDIR"})
    if ((directory = std::getenv(variable)) != nullptr && directory[0] != '\0') break;
  if (directory == nullptr || directory[0] == '\0') directory = "/tmp";
  const std::string_view base = directory;
  const char* separator = base.back() == '/' || base.back() == '\\' ? "" : "/";
  static unsigned long sequence = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = std::string(base) + separator + "zo" + std::to_string(getpid()) + "_" +
                             std::to_string(sequence++);
    struct stat status;
    if (lstat(name.c_str(), &status) == 0) continue;
    if (name.size() + 1 > area_size) return false;
    std::memcpy(area, name.c_str(), name.size() + 1);
    return true;
  }
  return false;
}

// The OS/2 library's isatty answers for every character device, the null
// device included, not only for terminals.
int os2_terminal_check(int descriptor) {
  struct stat status;
  return fstat(descriptor, &status) == 0 && S_ISCHR(status.st_mode) ? 1 : 0;
}
