/*
 * Finds a file along a list of directories and leaves the accepted path in a buffer the caller
 * owns. The variable search tries the bare name first, then passes the variable's value to the
 * list search, which joins each candidate and asks the caller's test about it.
 */
#include "files/path_list.h"

#include <cstdlib>

#include "files/files.h"

bool area_join(char* area, std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (std::string_view part : parts) length += part.size();
  // Measured before the first write. A total of exactly filename_limit passes, and its NUL takes
  // the area's last byte.
  if (length > filename_limit) return false;
  char* at = area;
  for (std::string_view part : parts) {
    part.copy(at, part.size());
    at += part.size();
  }
  *at = '\0';
  return true;
}

const char* path_list_search(const char* name, std::string_view list, char list_separator,
                             char directory_separator, int (*readable)(const char*),
                             char* candidate_area) {
  // The whole list is searched, however long it is.
  std::size_t start = 0;
  // For "/a:/b" split at ':', end is 2, then 5; start then becomes 6, past the size, and the loop
  // stops.
  while (start <= list.size()) {
    std::size_t end = list.find(list_separator, start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view directory = list.substr(start, end - start);
    start = end + 1;
    if (directory.empty()) continue;
    const std::string_view separator = directory.back() == directory_separator
                                           ? std::string_view()
                                           : std::string_view(&directory_separator, 1);
    // The join must come first: when it fails, the area still holds an earlier candidate, which
    // must not be tested again.
    if (area_join(candidate_area, {directory, separator, name}) && readable(candidate_area))
      return candidate_area;
  }
  return nullptr;
}

const char* path_variable_search(const char* name, const char* variable_name, char list_separator,
                                 char directory_separator, int (*readable)(const char*),
                                 char* candidate_area) {
  // Here the caller's own pointer comes back, and candidate_area is not written.
  if (readable(name)) return name;
  const char* value = std::getenv(variable_name);
  if (value == nullptr) return nullptr;
  return path_list_search(name, value, list_separator, directory_separator, readable,
                          candidate_area);
}

int opened_check(std::FILE* stream) {
  if (stream == nullptr) return 0;
  std::fclose(stream);
  return 1;
}
