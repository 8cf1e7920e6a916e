// The DOS-family system services on Windows, over Win32 and the C library.
#include <io.h>
#include <windows.h>

#include <cctype>
#include <cstring>
#include <string>

#include "files/case_blind.h"
#include "files/dos_system.h"

char dos_drive_current() {
  char directory[MAX_PATH + 1];
  const DWORD length = GetCurrentDirectoryA(sizeof directory, directory);
  if (length < 2 || length > MAX_PATH || directory[1] != ':' ||
      !std::isalpha(static_cast<unsigned char>(directory[0])))
    return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(directory[0])));
}

std::FILE* dos_stream_open(const char* name, const char* mode) {
  // Text mode would drop every CR before a LF and end a file at a Ctrl-Z.
  std::string binary = mode;
  if (binary.find('b') == std::string::npos) binary += 'b';
  return std::fopen(name, binary.c_str());
}

bool dos_stream_disk_check(std::FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return false;
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(handle));
  return (type & ~static_cast<DWORD>(FILE_TYPE_REMOTE)) == FILE_TYPE_DISK;
}

int dos_character_lower(int c) {
  return std::tolower(c);
}

// Not _stricmp: Wine's takes bytes above 127 as negative, so its sign would
// differ from Windows' for them. This is the same comparison, unsigned.
int dos_name_compare(const char* first, const char* second) {
  return case_blind_compare(first, second);
}

bool dos_temp_name_make(char* area, std::size_t area_size) {
  char directory[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof directory, directory);
  if (length == 0 || length > MAX_PATH) return false;
  // The system creates the file to reserve its name; the caller opens it
  // again, and a failed open removes it.
  char name[MAX_PATH + 1];
  if (GetTempFileNameA(directory, "zo", 0, name) == 0) return false;
  const std::size_t name_length = std::strlen(name);
  if (name_length + 1 > area_size) {
    DeleteFileA(name);
    return false;
  }
  std::memcpy(area, name, name_length + 1);
  return true;
}

void dos_temp_name_drop(const char* name) {
  DeleteFileA(name);
}
