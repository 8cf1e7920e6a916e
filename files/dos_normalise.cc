/*
 * Brings a user's name into one form: a drive in front unless the name has its own or is a network
 * name, and '/' for each backslash. The result area is written only on success, so a refused name
 * leaves the former result standing. The drive comes from drive_recorded, so file_services_start
 * should run first.
 */
#include <cctype>
#include <cstring>
#include <string_view>

#include "files/files.h"
#include "files/start.h"

namespace {

char result_area[filename_limit + 1];

bool separator_check(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

const char* filename_normalise(const char* name) {
  // Built aside first: `name` may be the result area itself.
  char built[filename_limit + 1];
  std::size_t written = 0;
  const std::string_view text(name);

  const bool network = text.size() >= 2 && separator_check(text[0]) && separator_check(text[1]);
  const bool own_drive =
      text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
  if (!network && !own_drive) {
    // Two places are kept for the drive prefix: 498 characters pass and become 500.
    if (text.size() > filename_limit - 2) return nullptr;
    built[written++] = drive_recorded();
    built[written++] = ':';
  }

  for (const char character : text) {
    const unsigned char c = static_cast<unsigned char>(character);
    // Control characters and bytes beyond ASCII are refused, along with the listed signs.
    if (c < 32 || c > 126 || std::strchr("?*<>|=[]", c) != nullptr) return nullptr;
    if (written == filename_limit) return nullptr;
    built[written++] = c == '\\' ? '/' : character;
  }
  built[written] = '\0';
  std::memcpy(result_area, built, written + 1);
  return result_area;
}
