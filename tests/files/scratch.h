// Test fixtures of the file layer: a scratch directory that is removed again,
// and settings of the environment and the current directory that are put
// back when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "files_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets (or with nullopt, unsets) one environment variable for a scope.
class EnvironmentSetting {
 public:
  EnvironmentSetting(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvironmentSetting() {
    if (old_)
      setenv(name_.c_str(), old_->c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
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

// Creates (or replaces) a file holding `text`, with the given permissions.
inline void file_write(const std::string& name, const std::string& text = "x\n",
                       mode_t mode = 0644) {
  std::FILE* stream = std::fopen(name.c_str(), "w");
  ASSERT_NE(stream, nullptr) << name;
  std::fputs(text.c_str(), stream);
  std::fclose(stream);
  ASSERT_EQ(chmod(name.c_str(), mode), 0) << name;
}

// The layer's result as a string, with null shown as nullopt.
inline std::optional<std::string> result_of(const char* result) {
  if (result == nullptr) return std::nullopt;
  return std::string(result);
}
