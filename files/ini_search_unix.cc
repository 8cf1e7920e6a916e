/*
 * Finds the default initialisation file under the Unix rules. A readable rc file in the home
 * directory wins; otherwise the program is looked for along PATH and ".ini" is added to the name.
 * That second name is returned without checking that such a file exists. The home directory is "."
 * until file_services_start records HOME.
 */
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/files.h"
#include "files/path_list.h"

namespace {

char home_area[filename_limit + 1] = ".";
// False when HOME was too long to record: no rc name can fit then.
bool home_recorded = true;
char candidate_area[filename_limit + 1];
char default_name_area[filename_limit + 1];

}  // namespace

void file_services_start() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) home = ".";
  home_recorded = area_join(home_area, {home});
}

int readable_file_check(const char* name) {
  struct stat status;
  // The kind is tested before the open, because opening a FIFO for reading would wait for a
  // writer.
  if (stat(name, &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return opened_check(std::fopen(name, "r"));
}

const char* path_search(const char* name, const char* variable_name) {
  return path_variable_search(name, variable_name, ':', '/', readable_file_check, candidate_area);
}

const char* ini_filename_find(const char* name) {
  const char* slash = std::strrchr(name, '/');
  const std::string_view base = slash != nullptr ? slash + 1 : name;
  const std::string_view home = home_area;
  // A home such as "/" already ends in a slash and gets no second one. With "/home/u",
  // "/usr/bin/fold" leads to "/home/u/.foldrc".
  const std::string_view separator = !home.empty() && home.back() == '/' ? "" : "/";
  if (home_recorded && area_join(default_name_area, {home, separator, ".", base, "rc"}) &&
      readable_file_check(default_name_area))
    return default_name_area;

  // A default name that does not fit is left empty, which no file answers to.
  if (!area_join(default_name_area, {base})) {
    default_name_area[0] = '\0';
    return default_name_area;
  }
  const char* found = path_search(default_name_area, "PATH");
  if (found != nullptr && found != default_name_area) area_join(default_name_area, {found});
  // The copy keeps the text apart from the area being written. Here ".ini" is added and no
  // extension is cut: "/usr/bin/fold" gives "/usr/bin/fold.ini".
  const std::string found_name = default_name_area;
  if (!area_join(default_name_area, {found_name, ".ini"})) default_name_area[0] = '\0';
  return default_name_area;
}
