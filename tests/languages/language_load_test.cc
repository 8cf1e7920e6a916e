#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/files.h"
#include "language_test_support.h"

namespace {

using ::testing::ExitedWithCode;

// Restores one environment variable when the test ends.
class EnvironmentSaved {
 public:
  explicit EnvironmentSaved(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~EnvironmentSaved() {
    if (value_) {
      setenv(name_, value_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentSaved(const EnvironmentSaved&) = delete;
  EnvironmentSaved& operator=(const EnvironmentSaved&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

// Runs each test in a directory of its own, with its own home and an empty
// PATH directory, so that no initialisation file of the machine is found.
class Load : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    previous_directory_ = std::filesystem::current_path();
    std::filesystem::create_directory(home());
    std::filesystem::create_directory(dir.path() / "bin");
    std::filesystem::current_path(dir.path());
    setenv("HOME", home().c_str(), 1);
    setenv("PATH", (dir.path() / "bin").c_str(), 1);
    file_services_start();
  }
  void TearDown() override {
    std::filesystem::current_path(previous_directory_);
    LanguageTest::TearDown();
  }

  std::string home() const { return dir.file("home"); }
  static std::string one_language(const std::string& name) {
    return definition(name, "#@@", "", name) + "\n";
  }
  static std::string loaded_names() {
    std::string names;
    for (const auto& language : language_table.entries) names += std::string(language->name) + " ";
    return names;
  }

  EnvironmentSaved saved_home_{"HOME"};
  EnvironmentSaved saved_path_{"PATH"};
  TempDir dir;
  std::filesystem::path previous_directory_;
};

// These follow the Unix rules: plain names and the rc file in the home directory.
#if !defined(FLATTEN_TARGET_OS2)
TEST_F(Load, TheUserFileWinsOverTheDefault) {
  file_write(dir.file("mine.ini"), one_language("mine"));
  file_write(home() + "/.flattenrc", one_language("rc"));
  flatten_options.ini_file_name = "mine.ini";
  ::testing::internal::CaptureStderr();
  language_table_load("flatten");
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
    language_table_clear();
    flatten_options.ini_file_name = c.typed;
    ::testing::internal::CaptureStderr();
    language_table_load("/usr/local/bin/flatten");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "flatten: can't find user initialisation file " + c.warned + "\n");
    EXPECT_EQ(loaded_names(), "rc ") << c.typed;
  }
}
#endif

TEST_F(Load, ARefusedUserNameEndsTheRun) {
  flatten_options.ini_file_name = "bad\tname.ini";
  EXPECT_EXIT(language_table_load("flatten"), ExitedWithCode(1),
              "^flatten: bad user initialisation filename bad\tname\\.ini\n$");
}

#if !defined(FLATTEN_TARGET_OS2)
TEST_F(Load, DefaultSearchOrder) {
  // The program's own default, in the current directory.
  file_write(dir.file("flatten.ini"), one_language("beside"));
  language_table_load("flatten");
  EXPECT_EQ(loaded_names(), "beside ");

  // The folding editor's rc file when the program's own is missing.
  language_table_clear();
  std::filesystem::remove(dir.file("flatten.ini"));
  file_write(home() + "/.zorc", one_language("zo"));
  language_table_load("/opt/bin/flatten");
  EXPECT_EQ(loaded_names(), "zo ");
}
#endif

TEST_F(Load, AnUnreadableDefaultCountsAsMissing) {
  std::filesystem::create_directory(dir.file("flatten.ini"));
  file_write(dir.file("zo.ini"), one_language("zo"));
  language_table_load("flatten");
  EXPECT_EQ(loaded_names(), "zo ");
}

#if !defined(FLATTEN_TARGET_OS2)
TEST_F(Load, AnEmptyFileCountsAsFound) {
  file_write(home() + "/.flattenrc", "; nothing defined\n");
  file_write(dir.file("zo.ini"), one_language("zo"));
  language_table_load("flatten");
  EXPECT_EQ(language_table.count, 0);
}

TEST_F(Load, NothingFoundEndsTheRun) {
  flatten_options.ini_file_name = "missing.ini";
  EXPECT_EXIT(language_table_load("flatten"), ExitedWithCode(1),
              "^flatten: can't find user initialisation file missing\\.ini\n"
              "flatten: can't find default or ZO's initialisation file\n$");
}
#endif

#if defined(FLATTEN_TARGET_OS2)
// The OS/2 rules: the user file is named on the current drive (on this host
// c:mine.ini is a file of that name in the current directory), no rc file in
// the home directory counts, and the default lies beside the program.
TEST_F(Load, Os2UserFileAndDefault) {
  file_write(dir.file("c:mine.ini"), one_language("mine"));
  file_write(home() + "/.flattenrc", one_language("rc"));
  file_write(dir.file("flatten.ini"), one_language("beside"));
  flatten_options.ini_file_name = "mine.ini";
  language_table_load("flatten");
  EXPECT_EQ(loaded_names(), "mine ");

  language_table_clear();
  flatten_options.ini_file_name = "missing.ini";
  ::testing::internal::CaptureStderr();
  language_table_load("flatten");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "flatten: can't find user initialisation file c:missing.ini\n");
  EXPECT_EQ(loaded_names(), "beside ");

  std::filesystem::remove(dir.file("flatten.ini"));
  EXPECT_EXIT(language_table_load("flatten"), ExitedWithCode(1),
              "^flatten: can't find user initialisation file c:missing\\.ini\n"
              "flatten: can't find default or ZO's initialisation file\n$");
}
#endif

}  // namespace
