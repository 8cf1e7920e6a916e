// What the fuzz targets that flatten files share: a scratch directory of
// their own, removed when the fuzzer ends, the files an input is cut into,
// written there, and the screen for indentation numbers too long to be worth
// their output.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace input_files {

inline std::string& scratch_path() {
  static std::string path;
  return path;
}

// Makes the directory /tmp/<name>.XXXXXX, removed with all it holds at exit.
inline std::string scratch_directory_make(const char* name) {
  std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratch_path() = pattern;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratch_path(), ignored);
  });
  return pattern;
}

inline void file_write(const std::string& path, std::string_view content) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (descriptor < 0 ||
      ::write(descriptor, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    std::abort();
  }
  ::close(descriptor);
}

// Cuts `rest` at each line "%%" into at most `most` files; the last takes
// what remains.
inline std::vector<std::string_view> files_cut(std::string_view rest, std::size_t most) {
  constexpr std::string_view separator = "\n%%\n";
  std::vector<std::string_view> files;
  while (files.size() + 1 < most) {
    const std::size_t cut = rest.find(separator);
    if (cut == std::string_view::npos) break;
    files.push_back(rest.substr(0, cut));
    rest.remove_prefix(cut + separator.size());
  }
  files.push_back(rest);
  return files;
}

// Writes each file under its name in `directory`, in order, and removes the
// files of the names left over, so that nothing of an earlier input stays.
template <typename Text>
void files_place(const std::string& directory, std::span<const char* const> names,
                 const std::vector<Text>& files) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string path = directory + "/" + names[i];
    if (i < files.size()) {
      file_write(path, files[i]);
    } else {
      ::unlink(path.c_str());
    }
  }
}

// Whether some ':' of `text` has `digits` digits or more after it.
inline bool colon_digits_at_least(std::string_view text, std::size_t digits) {
  for (std::size_t colon = text.find(':'); colon != std::string_view::npos;
       colon = text.find(':', colon + 1)) {
    std::size_t count = 0;
    while (colon + 1 + count < text.size() && text[colon + 1 + count] >= '0' &&
           text[colon + 1 + count] <= '9') {
      ++count;
    }
    if (count >= digits) return true;
  }
  return false;
}

}  // namespace input_files
