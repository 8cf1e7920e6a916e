// Helpers shared by the language tests: an empty table and default settings
// per test, and a short way to write a definition line.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/options.h"
#include "languages/languages.h"
#include "tests/support/scratch.h"

inline std::string definition(const std::string& name, const std::string& start,
                              const std::string& end, const std::string& pattern) {
  return "language_create \"" + name + "\" \"" + start + "\" \"" + end + "\" \"" + pattern + "\"";
}

// Every test starts with an empty table and the default options.
class LanguageTest : public ::testing::Test {
 protected:
  LanguageTable table;
  FlattenOptions options;
};
