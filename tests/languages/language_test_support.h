// Helpers shared by the language tests: an empty table per test, temporary
// directories and files, and a short way to write a definition line.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli/options.h"
#include "languages/languages.h"

inline void language_table_clear() {
  language_table.entries.clear();
  language_table.count = 0;
}

// A fresh directory that is removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "langtest.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

inline void file_write(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

inline std::string definition(const std::string& name, const std::string& start,
                              const std::string& end, const std::string& pattern) {
  return "language_create \"" + name + "\" \"" + start + "\" \"" + end + "\" \"" + pattern + "\"";
}

// Every test starts with an empty table and the default options.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    language_table_clear();
    flatten_options = FlattenOptions{};
  }
  void TearDown() override {
    language_table_clear();
    flatten_options = FlattenOptions{};
  }
};
