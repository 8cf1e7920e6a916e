#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/files.h"
#include "tests/languages/language_test_support.h"

namespace {

// Runs each test in a directory of its own, with its own home and an empty
// PATH directory, so that no initialisation file of the machine is found.
class Load : public LanguageTest {
 protected:
  Load() {
    std::filesystem::create_directory(home());
    std::filesystem::create_directory(dir / "bin");
  }
  void SetUp() override { file_services_start(); }

  std::string home() const { return dir.file("home"); }
  static std::string one_language(const std::string& name) {
    return definition(name, "#@@", "", name) + "\n";
  }
  std::string loaded_names() const {
    std::string names;
    for (const auto& language : table.entries) names += std::string(language.name()) + " ";
    return names;
  }

  ScratchDirectory dir;
  EnvironmentSetting home_setting_{"HOME", dir.file("home")};
  EnvironmentSetting path_setting_{"PATH", dir / "bin"};
  DirectoryChange directory_change_{dir.path()};
};

// These follow the Unix rules: plain names and the rc file in the home directory.
#if !defined(FLATTEN_DOS_RULES)
TEST_F(Load, TheUserFileWinsOverTheDefault) {
  file_write(dir.file("mine.ini"), one_language("mine"));
  file_write(home() + "/.flattenrc", one_language("rc"));
  options.ini_file_name = "mine.ini";
  ::testing::internal::CaptureStderr();
  language_table_load(table, options, "flatten");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(loaded_names(), "mine ");
}

TEST_F(Load, AnUnusableUserFileWarnsAndFallsBackToTheDefault) {
  file_write(home() + "/.flattenrc", one_language("rc"));
  std::filesystem::create_directory(home() + "/dir.ini");
  struct Case {
    const char* typed;
    std::string warned;  // the normalised name
  } const cases[] = {
      {"~/missing.ini", home() + "/missing.ini"},
      {"~\\dir.ini", home() + "/dir.ini"},  // opens, but cannot be read
  };
  for (const auto& c : cases) {
    table = LanguageTable{};
    options.ini_file_name = c.typed;
    ::testing::internal::CaptureStderr();
    language_table_load(table, options, "/usr/local/bin/flatten");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "flatten: can't find user initialisation file " + c.warned + "\n");
    EXPECT_EQ(loaded_names(), "rc ") << c.typed;
  }
}
#endif

TEST_F(Load, ARefusedUserNameEndsTheRun) {
  options.ini_file_name = "bad\tname.ini";
  EXPECT_EQ(fatal_message([&] { language_table_load(table, options, "flatten"); }),
            "bad user initialisation filename bad\tname.ini");
}

#if !defined(FLATTEN_DOS_RULES)
TEST_F(Load, DefaultSearchOrder) {
  // The program's own default, in the current directory.
  file_write(dir.file("flatten.ini"), one_language("beside"));
  language_table_load(table, options, "flatten");
  EXPECT_EQ(loaded_names(), "beside ");

  // The folding editor's rc file when the program's own is missing.
  table = LanguageTable{};
  std::filesystem::remove(dir.file("flatten.ini"));
  file_write(home() + "/.zorc", one_language("zo"));
  language_table_load(table, options, "/opt/bin/flatten");
  EXPECT_EQ(loaded_names(), "zo ");
}
#endif

TEST_F(Load, AnUnreadableDefaultCountsAsMissing) {
  std::filesystem::create_directory(dir.file("flatten.ini"));
  file_write(dir.file("zo.ini"), one_language("zo"));
  language_table_load(table, options, "flatten");
  EXPECT_EQ(loaded_names(), "zo ");
}

#if !defined(FLATTEN_DOS_RULES)
TEST_F(Load, AnEmptyFileCountsAsFound) {
  file_write(home() + "/.flattenrc", "; nothing defined\n");
  file_write(dir.file("zo.ini"), one_language("zo"));
  language_table_load(table, options, "flatten");
  EXPECT_EQ(table.entries.size(), 0u);
}

TEST_F(Load, NothingFoundEndsTheRun) {
  options.ini_file_name = "missing.ini";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fatal_message([&] { language_table_load(table, options, "flatten"); }),
            "can't find default or ZO's initialisation file");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "flatten: can't find user initialisation file missing.ini\n");
}
#endif

#if defined(FLATTEN_DOS_RULES)
// The OS/2 rules, on OS/2 and Windows: the user file is named on the current
// drive (c:mine.ini, in the current directory both on drive C and on this
// host, where it is a file of that name), no rc file in the home directory
// counts, and the default lies beside the program.
TEST_F(Load, Os2UserFileAndDefault) {
#if defined(FLATTEN_TARGET_WINDOWS)
  file_write(dir.file("mine.ini"), one_language("mine"));  // the current directory of drive C
#else
  file_write(dir.file("c:mine.ini"), one_language("mine"));
#endif
  file_write(home() + "/.flattenrc", one_language("rc"));
  file_write(dir.file("flatten.ini"), one_language("beside"));
  options.ini_file_name = "mine.ini";
  language_table_load(table, options, "flatten");
  EXPECT_EQ(loaded_names(), "mine ");

  table = LanguageTable{};
  options.ini_file_name = "missing.ini";
  ::testing::internal::CaptureStderr();
  language_table_load(table, options, "flatten");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "flatten: can't find user initialisation file c:missing.ini\n");
  EXPECT_EQ(loaded_names(), "beside ");

  std::filesystem::remove(dir.file("flatten.ini"));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(fatal_message([&] { language_table_load(table, options, "flatten"); }),
            "can't find default or ZO's initialisation file");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "flatten: can't find user initialisation file c:missing.ini\n");
}
#endif

}  // namespace
