// File name normalisation on arbitrary names, checked against a model of its
// rules written out step by step, and for normalising its own result again.
// Built twice: for the Unix file layer and for the OS/2 one.
//
// The first byte of an input chooses the environment (HOME on Unix, the
// current drive on OS/2); the rest up to the first NUL is the name.
#include <pwd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "files/files.h"
#if defined(FLATTEN_TARGET_OS2)
#include "files/os2_services.h"
#endif

namespace {

[[noreturn]] void mismatch(std::string_view name, const char* got,
                           const std::optional<std::string>& expected) {
  std::fprintf(stderr, "normalise of \"%.*s\": got %s%s%s, expected %s%s%s\n",
               static_cast<int>(name.size()), name.data(), got ? "\"" : "", got ? got : "null",
               got ? "\"" : "", expected ? "\"" : "", expected ? expected->c_str() : "null",
               expected ? "\"" : "");
  std::abort();
}

// DOS-family names hold printable ASCII only; Unix names take the bytes of
// UTF-8 too, and refuse only control bytes.
bool printable_check(unsigned char c) {
#if defined(FLATTEN_TARGET_OS2)
  return c >= 32 && c <= 126;
#else
  return c >= 32 && c != 127;
#endif
}

#if defined(FLATTEN_TARGET_OS2)

void environment_choose(std::uint8_t choice) {
  os2_host_drive_set(static_cast<char>('a' + choice % 26));
  file_services_start();
}

std::optional<std::string> model_normalise(std::string_view name, std::uint8_t choice) {
  const auto separator = [](char c) { return c == '/' || c == '\\'; };
  const bool network = name.size() >= 2 && separator(name[0]) && separator(name[1]);
  const bool own_drive =
      name.size() >= 2 &&
      ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) && name[1] == ':';
  std::string result;
  if (!network && !own_drive) {
    if (name.size() > 498) return std::nullopt;
    result = std::string(1, static_cast<char>('a' + choice % 26)) + ":";
  }
  for (const char c : name) {
    if (!printable_check(static_cast<unsigned char>(c)) || std::strchr("?*<>|=[]", c) != nullptr) {
      return std::nullopt;
    }
    result += c == '\\' ? '/' : c;
  }
  if (result.size() > filename_limit) return std::nullopt;
  return result;
}

// A second pass keeps the name: its drive prefix makes it a name with its
// own drive, and nothing else changes.
bool renormalise_stable(std::uint8_t) {
  return true;
}

#else

const std::string long_home = "/" + std::string(filename_limit - 1, 'h');

// The value of HOME that the choice gives, or null for an unset HOME.
const char* home_for(std::uint8_t choice) {
  static const std::string too_long = long_home + "h";
  switch (choice % 6) {
    case 0:
      return nullptr;
    case 1:
      return "/home/fuzz";
    case 2:
      return "/home/fuzz/";
    case 3:
      return long_home.c_str();
    case 4:
      return too_long.c_str();
    default:
      return "~odd\\home";  // substituted as it stands, untested
  }
}

void environment_choose(std::uint8_t choice) {
  if (const char* home = home_for(choice)) {
    setenv("HOME", home, 1);
  } else {
    unsetenv("HOME");
  }
}

std::optional<std::string> model_normalise(std::string_view name, std::uint8_t choice) {
  std::string result;
  std::size_t at = 0;
  if (!name.empty() && name[0] == '~') {
    std::size_t end = name.find('/');
    if (end == std::string_view::npos) end = name.find('\\');
    if (end == std::string_view::npos) end = name.size();
    const std::string user(name.substr(1, end - 1));
    const char* home = nullptr;
    if (user.empty()) {
      home = home_for(choice);
    } else if (user.size() <= filename_limit) {
      const passwd* entry = getpwnam(user.c_str());
      if (entry != nullptr) home = entry->pw_dir;
    } else {
      return std::nullopt;  // longer than the user-name area
    }
    if (home != nullptr) {
      if (std::strlen(home) > filename_limit) return std::nullopt;
      result = home;
      at = end;
    }
  }
  for (; at < name.size(); ++at) {
    if (!printable_check(static_cast<unsigned char>(name[at]))) return std::nullopt;
    result += name[at] == '\\' ? '/' : name[at];
  }
  if (result.size() > filename_limit || result.starts_with("/dev/")) return std::nullopt;
  return result;
}

// A second pass keeps the name unless the first left a tilde in front (no
// home was found, or HOME itself begins with one): then a user name that
// ends at a converted backslash may now name a real user.
bool renormalise_stable(std::uint8_t choice) {
  return choice % 6 != 5;
}

#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  environment_choose(choice);
  // The operation takes a NUL-terminated name; a NUL in the input ends it.
  const std::string name(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view typed(name.c_str());

  const char* result = filename_normalise(name.c_str());
  const std::optional<std::string> expected = model_normalise(typed, choice);
  if (result == nullptr ? expected.has_value() : !expected || *expected != result) {
    mismatch(typed, result, expected);
  }
  if (result == nullptr || !renormalise_stable(choice) || result[0] == '~') return 0;

  // The result area given back as the input.
  const std::string first = result;
  const char* again = filename_normalise(result);
  if (again == nullptr || first != again) mismatch(first, again, first);
  return 0;
}
