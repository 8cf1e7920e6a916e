// The DOS-family system services on OS/2, through the OS/2 services (the
// real ones or their host stand-ins).
#include "files/dos_system.h"
#include "files/os2_services.h"

char dos_drive_current() {
  const unsigned long disk = os2_disk_current_query();
  return disk >= 1 && disk <= 26 ? static_cast<char>('a' + disk - 1) : 0;
}

std::FILE* dos_stream_open(const char* name, const char* mode) {
  return std::fopen(name, mode);
}

bool dos_stream_disk_check(std::FILE* stream) {
  // Only the low byte tells the kind; the network flag does not matter.
  unsigned long type = 0;
  return os2_handle_type_query(stream, &type) && (type & 0xff) == os2_handle_file;
}

int dos_character_lower(int c) {
  return os2_character_lower(c);
}

int dos_name_compare(const char* first, const char* second) {
  return os2_name_compare(first, second);
}

bool dos_temp_name_make(char* area, std::size_t area_size) {
  return os2_temp_name_make(area, area_size);
}

void dos_temp_name_drop(const char*) {}
