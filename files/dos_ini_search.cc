/*
 * Derives the default initialisation file's name from the program's name: directory and extension
 * are cut off, the ".exe" is looked for along PATH, and ".ini" then replaces the ending of
 * whatever name results. The current drive is recorded here too, for names given without one.
 * Until file_services_start has run, that drive is 'c'.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "files/dos_system.h"
#include "files/files.h"
#include "files/path_list.h"
#include "files/start.h"

namespace {

char drive_letter = 'c';
char candidate_area[filename_limit + 1];
char default_name_area[filename_limit + 1];

}  // namespace

char drive_recorded() {
  return drive_letter;
}

void file_services_start() {
  const char current = dos_drive_current();
  // With no current drive, as in a network directory, 'c' stands in, so drive_recorded still gives
  // a letter.
  drive_letter = current != 0 ? current : 'c';
}

int readable_file_check(const char* name) {
  return opened_check(dos_stream_open(name, "r"));
}

const char* path_search(const char* name, const char* variable_name) {
  return path_variable_search(name, variable_name, ';', '\\', readable_file_check, candidate_area);
}

const char* ini_filename_find(const char* name) {
  const std::string_view whole(name);
  std::string_view base = whole;
  // "C:\TOOLS\FOLD.EXE" gives "FOLD.EXE"; "C:FOLD", with no backslash, loses its first two
  // characters and gives "FOLD".
  if (const std::size_t slash = whole.rfind('\\'); slash != std::string_view::npos)
    base = whole.substr(slash + 1);
  else if (whole.size() >= 2 && whole[1] == ':')
    base = whole.substr(2);

  // A default name that does not fit is left empty, which no file answers to.
  if (!area_join(default_name_area, {base})) {
    default_name_area[0] = '\0';
    return default_name_area;
  }
  if (const char* extension = extension_find(default_name_area))
    default_name_area[extension - default_name_area] = '\0';
  // A copy, because the join below writes to the very area this text comes from.
  const std::string program = default_name_area;
  if (!area_join(default_name_area, {program, ".exe"})) {
    default_name_area[0] = '\0';
    return default_name_area;
  }
  const char* found = path_search(default_name_area, "PATH");
  // If the search finds nothing, the bare name stays, and "FOLD.exe" ends as "FOLD.ini" with no
  // directory.
  if (found != nullptr && found != default_name_area) area_join(default_name_area, {found});
  // The name ends in ".exe" here, so the ".ini" takes its place exactly.
  const char* extension = extension_find(default_name_area);
  // Five bytes: the four of ".ini" and the terminator.
  std::memcpy(default_name_area + (extension - default_name_area), ".ini", 5);
  return default_name_area;
}
