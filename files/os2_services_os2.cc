// The OS/2 services on a real OS/2 toolchain (a GCC with the OS/2 C library).
// The system entry points are declared here from their documented form.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/os2_services.h"

extern "C" {
// Control Program calls, in the system's calling convention.
unsigned long _System DosQueryCurrentDisk(unsigned long* disk, unsigned long* logical_map);
unsigned long _System DosQueryHType(unsigned long handle, unsigned long* type,
                                    unsigned long* attribute);
// The C library's start-up wildcard expansion and case-blind comparison.
void _wildcard(int* argc, char*** argv);
int stricmp(const char* first, const char* second);
}

unsigned long os2_disk_current_query() {
  unsigned long disk = 0;
  unsigned long logical_map = 0;
  if (DosQueryCurrentDisk(&disk, &logical_map) != 0) return 3;
  return disk;
}

bool os2_handle_type_query(std::FILE* stream, unsigned long* type) {
  unsigned long attribute = 0;
  return DosQueryHType(static_cast<unsigned long>(fileno(stream)), type, &attribute) == 0;
}

void os2_arguments_expand(int& argc, char**& argv) {
  _wildcard(&argc, &argv);
}

int os2_character_lower(int c) {
  return std::tolower(c);
}

int os2_name_compare(const char* first, const char* second) {
  return stricmp(first, second);
}

bool os2_temp_name_make(char* area, std::size_t area_size) {
  char name[L_tmpnam];
  if (std::tmpnam(name) == nullptr) return false;
  const std::size_t length = std::strlen(name);
  if (length + 1 > area_size) return false;
  std::memcpy(area, name, length + 1);
  return true;
}

int os2_terminal_check(int descriptor) {
  return isatty(descriptor) ? 1 : 0;
}
