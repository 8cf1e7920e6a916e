// Fixtures shared by the test suites: a scratch directory that is removed
// again, settings of the environment and the current directory that are put
// back when the test ends, a file writer, and the message of a fatal error.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "base/diagnostics.h"

// Makes a fresh directory in the temporary directory, named `prefix` and a
// random number, on every system (create_directory refuses one that exists);
// empty when none could be made.
inline std::string scratch_directory_make(const std::string& prefix) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) return candidate.string();
  }
  return {};
}

class ScratchDirectory {
 public:
  explicit ScratchDirectory(const char* prefix = "flatten_test")
      : path_(scratch_directory_make(std::string(prefix) + "_")) {
    if (path_.empty()) ADD_FAILURE() << "no scratch directory";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  std::string file(const std::string& name) const { return *this / name; }

 private:
  std::string path_;
};

// Sets (or with nullopt, unsets) one environment variable for a scope.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    put(name, value);
  }
  ~EnvironmentSetting() { put(name_.c_str(), old_); }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  static void put(const char* name, const std::optional<std::string>& value) {
#if defined(_WIN32)
    // An empty value removes the variable there: Windows has no empty ones.
    _putenv_s(name, value ? value->c_str() : "");
#else
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
#endif
  }
  std::string name_;
  std::optional<std::string> old_;
};

// Makes `directory` the current directory for a scope.
class DirectoryChange {
 public:
  explicit DirectoryChange(const std::string& directory) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~DirectoryChange() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  DirectoryChange(const DirectoryChange&) = delete;
  DirectoryChange& operator=(const DirectoryChange&) = delete;

 private:
  std::filesystem::path old_;
};

// Creates (or replaces) a file holding exactly `text`, NUL bytes included,
// with the given permissions.
inline void file_write(const std::string& name, const std::string& text = "x\n",
                       mode_t mode = 0644) {
  std::FILE* stream = std::fopen(name.c_str(), "wb");
  ASSERT_NE(stream, nullptr) << name;
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), stream), text.size()) << name;
  ASSERT_EQ(std::fclose(stream), 0) << name;
  ASSERT_EQ(chmod(name.c_str(), mode), 0) << name;
}

// The message of the fatal error that `action` ends with, or nullopt when it
// returns normally.
template <typename Action>
std::optional<std::string> fatal_message(Action&& action) {
  try {
    action();
  } catch (const FatalError& error) {
    return error.message;
  }
  return std::nullopt;
}
