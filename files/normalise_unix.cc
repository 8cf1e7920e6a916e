#include <pwd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/files.h"

namespace {

char result_area[filename_limit + 1];

// The home directory that a leading "~user" stands for, or null.
const char* tilde_home_find(std::string_view user) {
  if (user.empty()) return std::getenv("HOME");
  const std::string user_name(user);
  const passwd* entry = getpwnam(user_name.c_str());
  return entry != nullptr ? entry->pw_dir : nullptr;
}

}  // namespace

const char* filename_normalise(const char* name) {
  // Built aside first: `name` may be the result area itself.
  char built[filename_limit + 1];
  std::size_t written = 0;
  const std::string_view text(name);
  std::size_t at = 0;

  if (!text.empty() && text[0] == '~') {
    std::size_t end = text.find('/');
    if (end == std::string_view::npos) end = text.find('\\');
    if (end == std::string_view::npos) end = text.size();
    const std::string_view user = text.substr(1, end - 1);
    if (user.size() > filename_limit) return nullptr;
    if (const char* home = tilde_home_find(user)) {
      const std::size_t home_length = std::strlen(home);
      if (home_length > filename_limit) return nullptr;
      std::memcpy(built, home, home_length);
      written = home_length;
      at = end;
    }
  }

  for (; at < text.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    // Unix names are bytes, UTF-8 today; control bytes would reach the
    // terminal raw inside a message.
    if (c < 32 || c == 127) return nullptr;
    if (written == filename_limit) return nullptr;
    built[written++] = c == '\\' ? '/' : static_cast<char>(c);
  }
  built[written] = '\0';

  if (std::strncmp(built, "/dev/", 5) == 0) return nullptr;
  std::memcpy(result_area, built, written + 1);
  return result_area;
}
