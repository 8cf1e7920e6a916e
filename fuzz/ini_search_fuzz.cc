// The search for the default initialisation file (Linux rules) against a
// model written from its definition: the rc file in the recorded home,
// else the ini file beside the first readable regular file of the
// program's base name, in the current directory and then along PATH
// (empty entries skipped, '/' added unless the entry ends in one), else the
// ini file of the base name. Candidates of more than 500 characters are no
// candidates.
//
// Input: byte 0 chooses HOME (bits 0-1: unset, empty, the home directory,
// the same with a '/' after it) and which files stand where (bits 2-7: the
// rc file, or a directory of its name; the file in p1; the file in p2, or a
// directory of its name; p1's file unreadable); byte 1 leaves PATH unset
// when it is odd; each byte after it up to a byte of 0xf0 or more picks one
// PATH entry (at most six); the rest is the name the program was started
// under, whose base name must be 1 to 8 letters a to z.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/files.h"

namespace {

std::string scratch;
std::optional<std::string> saved_home;
std::optional<std::string> saved_path;

std::optional<std::string> variable_get(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void variable_put(const char* name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

void scratch_remove() {
  for (const char* name : {"/home", "/p1", "/p2"}) ::rmdir((scratch + name).c_str());
  ::rmdir(scratch.c_str());
}

bool readable(const std::string& name) {
  struct stat status;
  if (::stat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  std::FILE* stream = std::fopen(name.c_str(), "r");
  if (stream == nullptr) return false;
  std::fclose(stream);
  return true;
}

std::string model_find(std::string_view invocation, const std::optional<std::string>& home,
                       const std::optional<std::string>& path) {
  const std::string base(invocation.substr(invocation.rfind('/') + 1));
  const std::string recorded = home.value_or(".");
  const std::string rc =
      recorded + (!recorded.empty() && recorded.back() == '/' ? "" : "/") + "." + base + "rc";
  if (readable(rc)) return rc;
  std::string found = base;
  if (!readable(base) && path) {
    std::size_t start = 0;
    while (start <= path->size()) {
      const std::size_t end = std::min(path->find(':', start), path->size());
      const std::string directory = path->substr(start, end - start);
      start = end + 1;
      if (directory.empty()) continue;
      const std::string candidate = directory + (directory.back() == '/' ? "" : "/") + base;
      if (candidate.size() <= filename_limit && readable(candidate)) {
        found = candidate;
        break;
      }
    }
  }
  return found + ".ini";
}

void file_make(const std::string& name, bool as_directory) {
  if (as_directory) {
    if (::mkdir(name.c_str(), 0700) != 0) std::abort();
    return;
  }
  std::FILE* stream = std::fopen(name.c_str(), "w");
  if (stream == nullptr) std::abort();
  std::fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/flatten_ini_search_fuzz.XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  scratch = pattern;
  for (const char* name : {"/home", "/p1", "/p2"}) {
    if (::mkdir((scratch + name).c_str(), 0700) != 0) std::abort();
  }
  std::atexit(scratch_remove);
  saved_home = variable_get("HOME");
  saved_path = variable_get("PATH");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned files = data[0];
  std::optional<std::string> path;
  std::size_t at = 2;
  if (data[1] % 2 == 0) {
    const std::array<std::string, 8> entries = {scratch + "/p1",
                                                scratch + "/p2/",
                                                "",
                                                ".",
                                                scratch + "/p3",
                                                scratch + "/home",
                                                scratch + "/p1/",
                                                std::string(filename_limit, 'j')};
    std::vector<std::string> chosen;
    for (; at < size && data[at] < 0xf0 && chosen.size() < 6; ++at) {
      chosen.push_back(entries[data[at] % entries.size()]);
    }
    path = std::string();
    for (std::size_t i = 0; i < chosen.size(); ++i) *path += (i > 0 ? ":" : "") + chosen[i];
  }
  if (at < size && data[at] >= 0xf0) ++at;
  const std::string invocation(reinterpret_cast<const char*>(data + at), size - at);
  const std::string base = invocation.substr(invocation.rfind('/') + 1);
  if (base.empty() || base.size() > 8 ||
      !std::all_of(base.begin(), base.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
      invocation.find('\0') != std::string::npos) {
    return 0;
  }

  std::optional<std::string> home;
  if ((files & 3) == 1) home = "";
  if ((files & 3) == 2) home = scratch + "/home";
  if ((files & 3) == 3) home = scratch + "/home/";

  const std::string rc = scratch + "/home/." + base + "rc";
  const std::string first = scratch + "/p1/" + base;
  const std::string second = scratch + "/p2/" + base;
  if (files & (3 << 2)) file_make(rc, !(files & (1 << 2)));
  if (files & (1 << 4)) file_make(first, false);
  if (files & (1 << 7) && files & (1 << 4)) ::chmod(first.c_str(), 0);
  if (files & (3 << 5)) file_make(second, !(files & (1 << 5)));

  variable_put("HOME", home);
  variable_put("PATH", path);
  file_services_start();
  const std::string found = ini_filename_find(invocation.c_str());
  const std::string expected = model_find(invocation, home, path);
  variable_put("HOME", saved_home);
  variable_put("PATH", saved_path);
  for (const std::string& name : {rc, first, second}) {
    if (::unlink(name.c_str()) != 0) ::rmdir(name.c_str());
  }

  if (found != expected) {
    std::fprintf(stderr, "started as \"%s\", HOME %s, PATH %s: found \"%s\", expected \"%s\"\n",
                 invocation.c_str(), home ? home->c_str() : "unset", path ? path->c_str() : "unset",
                 found.c_str(), expected.c_str());
    std::abort();
  }
  return 0;
}
