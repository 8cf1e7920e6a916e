#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/files.h"
#include "tests/files/layer_results.h"
#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

TEST(BackupFilenameMake, Table) {
  struct Case {
    std::string name;
    std::optional<std::string> unix_result;
    std::optional<std::string> os2_result;
  } cases[] = {
      {"src/a.c", "src/a.bak", "src/a.bak"},
      {"src/a", "src/a.bak", "src/a.bak"},
      {"src/a.tar.gz", "src/a.tar.bak", "src/a.tar.bak"},
      {"src/.profile", "src/.profile.bak", "src/.bak"},
      {".profile", ".profile.bak", ".bak"},
      {"a.bak", std::nullopt, std::nullopt},
      {"a.BAK", "a.bak", std::nullopt},
      {"a.Bak", "a.bak", std::nullopt},
      {"dir/", std::nullopt, "dir/.bak"},
      {"", std::nullopt, ".bak"},
      {"a.b/c", "a.b/c.bak", "a.b/c.bak"},
      {"a.", "a.bak", "a.bak"},
      // Over the limit gives null, never a cut name.
      {std::string(496, 'n'), std::string(496, 'n') + ".bak", std::string(496, 'n') + ".bak"},
      {std::string(497, 'n'), std::nullopt, std::nullopt},
      {std::string(497, 'n') + ".c", std::nullopt, std::nullopt},
      {std::string(494, 'n') + ".c", std::string(494, 'n') + ".bak",
       std::string(494, 'n') + ".bak"},
      {std::string(495, 'n') + ".long", std::string(495, 'n') + ".bak",
       std::string(495, 'n') + ".bak"},
      {std::string(501, 'n'), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
#if defined(FLATTEN_DOS_RULES)
    const std::optional<std::string>& expected = c.os2_result;
#else
    const std::optional<std::string>& expected = c.unix_result;
#endif
    EXPECT_EQ(result_of(backup_filename_make(c.name.c_str())), expected) << c.name;
  }
}

// The mode word of a writable and of a read-only file: Windows reports the
// owner's bits for everyone.
#if defined(_WIN32)
constexpr int writable_mode = S_IFREG | 0666;
constexpr int readonly_mode = S_IFREG | 0444;
#else
constexpr int writable_mode = S_IFREG | 0644;
constexpr int readonly_mode = S_IFREG | 0444;
#endif

// A second name for the file `name`.
bool hard_link_make(const std::string& name, const std::string& other) {
#if defined(_WIN32)
  return CreateHardLinkA(other.c_str(), name.c_str(), nullptr) != 0;
#else
  return link(name.c_str(), other.c_str()) == 0;
#endif
}

class FileServices : public ::testing::Test {
 protected:
  ScratchDirectory scratch_;
  std::string file_ = scratch_ / "file";
  std::string missing_ = scratch_ / "missing";
};

TEST_F(FileServices, DeleteAndRename) {
  file_write(file_);
  EXPECT_EQ(file_rename(file_.c_str(), (scratch_ / "moved").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(file_));
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "moved"));
  EXPECT_EQ(file_rename(missing_.c_str(), file_.c_str()), 0);
  EXPECT_EQ(file_delete((scratch_ / "moved").c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(scratch_ / "moved"));
  EXPECT_EQ(file_delete(missing_.c_str()), 0);
  // A read-only file is deleted too.
  file_write(file_, "x", 0444);
  EXPECT_EQ(file_delete(file_.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(file_));
}

TEST_F(FileServices, DeleteOfReadOnlyFilesAndDirectories) {
  // A second link to a read-only file shows whether the delete cleared the
  // read-only attribute before it removed the name.
  file_write(file_, "x", 0444);
  const std::string other = scratch_ / "other";
  ASSERT_TRUE(hard_link_make(file_, other));
  EXPECT_EQ(file_delete(file_.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(file_));
#if defined(FLATTEN_TARGET_OS2)
  EXPECT_EQ(file_mode_get(other.c_str()) & 0777, 0600);
#elif defined(FLATTEN_TARGET_WINDOWS)
  EXPECT_EQ(file_readonly_check(other.c_str()), 0);  // the attribute belongs to the file
#else
  EXPECT_EQ(file_mode_get(other.c_str()) & 0777, 0444);
#endif

  // A directory is never made writable, and is kept when it is not empty.
  const std::string directory = scratch_ / "directory";
  std::filesystem::create_directory(directory);
  file_write(directory + "/inside");
#if defined(FLATTEN_TARGET_WINDOWS)
  // Windows keeps no permission bits for a directory.
  EXPECT_EQ(file_delete(directory.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(directory));
#else
  ASSERT_EQ(chmod(directory.c_str(), 0555), 0);
  EXPECT_EQ(file_delete(directory.c_str()), 0);
  struct stat status;
  ASSERT_EQ(stat(directory.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0555u);
  ASSERT_EQ(chmod(directory.c_str(), 0755), 0);
#if !defined(FLATTEN_TARGET_OS2)
  // Unix: unlink, which never removes a directory, even an empty one.
  std::filesystem::remove(directory + "/inside");
  EXPECT_EQ(file_delete(directory.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(directory));
#endif
#endif
}

TEST_F(FileServices, ModeGetAndReadonlyCheck) {
  file_write(file_, "x", 0644);
  EXPECT_EQ(file_mode_get(file_.c_str()), writable_mode);
  EXPECT_EQ(file_mode_get(scratch_.path().c_str()), -1);
  EXPECT_EQ(file_mode_get(missing_.c_str()), -1);
  EXPECT_EQ(file_readonly_check(file_.c_str()), 0);
  ASSERT_EQ(chmod(file_.c_str(), 0444), 0);
  EXPECT_EQ(file_mode_get(file_.c_str()), readonly_mode);
  EXPECT_EQ(file_readonly_check(file_.c_str()), 1);
  EXPECT_EQ(file_readonly_check(scratch_.path().c_str()), 0);
  EXPECT_EQ(file_readonly_check(missing_.c_str()), 0);
}

TEST_F(FileServices, ModeSet) {
  file_write(file_, "x", 0644);
#if defined(FLATTEN_DOS_RULES)
  // Only the read-only attribute can be set; a file stays readable.
  struct Case {
    int mode;
    int result;
    int readonly;
  } cases[] = {{0400, 0, 1}, {0200, 0, 0}, {0444, 0, 1}, {0600, 0, 0}, {0777, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(file_mode_set(file_.c_str(), c.mode), c.result) << std::oct << c.mode;
    EXPECT_EQ(file_readonly_check(file_.c_str()), c.readonly) << std::oct << c.mode;
    EXPECT_EQ(file_mode_get(file_.c_str()) & 0400, 0400) << std::oct << c.mode;
  }
  EXPECT_EQ(file_mode_set(file_.c_str(), 0), -1);
  EXPECT_EQ(file_mode_set(file_.c_str(), 0077), -1);
  EXPECT_EQ(file_readonly_check(file_.c_str()), 0);  // unchanged by the failures
#else
  EXPECT_EQ(file_mode_set(file_.c_str(), 0440), 0);
  EXPECT_EQ(file_mode_get(file_.c_str()), S_IFREG | 0440);
  EXPECT_EQ(file_readonly_check(file_.c_str()), 1);
  EXPECT_EQ(file_mode_set(file_.c_str(), 0600), 0);
  EXPECT_EQ(file_mode_get(file_.c_str()), S_IFREG | 0600);
#endif
  EXPECT_EQ(file_mode_set(missing_.c_str(), 0600), -1);
}

// Only an open that may wait for another program needs what was written
// before it delivered: a FIFO's or a device's, not a file's or directory's,
// nor one that fails at once.
TEST_F(FileServices, OpenWaits) {
  file_write(file_);
  EXPECT_FALSE(file_open_waits(file_.c_str()));
  EXPECT_FALSE(file_open_waits(scratch_.path().c_str()));
  EXPECT_FALSE(file_open_waits(missing_.c_str()));
#if !defined(_WIN32)
  // Windows has no FIFO, and its stat knows no device name such as NUL.
  EXPECT_TRUE(file_open_waits("/dev/null"));
  const std::string fifo = scratch_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_TRUE(file_open_waits(fifo.c_str()));
#endif
}

TEST(FilenameCompare, CaseRules) {
  struct Case {
    const char* first;
    const char* second;
    int unix_sign;
    int os2_sign;
  } cases[] = {
      {"abc", "abc", 0, 0}, {"ABC", "abc", -1, 0}, {"a", "B", 1, -1},           {"a", "ab", -1, -1},
      {"", "", 0, 0},       {"x\xe9", "xa", 1, 1}, {"C:/Src", "c:/src", -1, 0}, {"b", "A", 1, 1},
  };
  auto sign = [](int value) { return (value > 0) - (value < 0); };
  for (const Case& c : cases) {
#if defined(FLATTEN_DOS_RULES)
    EXPECT_EQ(sign(filename_compare(c.first, c.second)), c.os2_sign) << c.first << " " << c.second;
#else
    EXPECT_EQ(sign(filename_compare(c.first, c.second)), c.unix_sign) << c.first << " " << c.second;
#endif
  }
}

TEST(FilenameCopy, CopiesIntoTheArea) {
  char area[filename_limit + 1];
  EXPECT_EQ(filename_copy("C:/Src/Main.C", area), area);
#if defined(FLATTEN_DOS_RULES)
  EXPECT_STREQ(area, "c:/src/main.c");
#else
  EXPECT_STREQ(area, "C:/Src/Main.C");
#endif
  EXPECT_EQ(filename_copy("", area), area);
  EXPECT_STREQ(area, "");
}

// The names of the entries of `directory` that begin with `prefix`.
std::set<std::string> entries_of(const std::string& directory, const std::string& prefix) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.insert(name);
  }
  return names;
}

#if !defined(FLATTEN_DOS_RULES)

}  // namespace

// The names that mkstemp filled in: this test program reaches mkstemp through
// the wrapper below (linked with --wrap=mkstemp), so a test learns the name
// of each file made without watching /tmp, where other programs make theirs.
std::vector<std::string> temp_names_made;
extern "C" int __real_mkstemp(char* name_template);
extern "C" int __wrap_mkstemp(char* name_template) {
  const int descriptor = __real_mkstemp(name_template);
  if (descriptor >= 0) temp_names_made.emplace_back(name_template);
  return descriptor;
}

namespace {

TEST(TempFileCreate, CreatesAPrivateFileInTmp) {
  char area[32];
  std::fill(std::begin(area), std::end(area), '#');
  std::FILE* stream = temp_file_create(area, 14, "w+");
  ASSERT_NE(stream, nullptr);
  const std::string name = area;
  EXPECT_EQ(name.size(), 13u);
  EXPECT_EQ(name.rfind("/tmp/zo", 0), 0u) << name;
  struct stat status;
  ASSERT_EQ(stat(name.c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_GE(std::fputs("data", stream), 0);
  EXPECT_EQ(std::fclose(stream), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 4u);

  // A second call gives another file.
  std::FILE* other = temp_file_create(area, sizeof area, "w");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(std::string(area), name);
  std::fclose(other);
  EXPECT_EQ(file_delete(area), 1);
  EXPECT_EQ(file_delete(name.c_str()), 1);
}

TEST(TempFileCreate, FailuresLeaveNothingBehind) {
  const std::set<std::string> descriptors = entries_of("/proc/self/fd", "");
  temp_names_made.clear();
  char area[32] = "untouched";
  EXPECT_EQ(temp_file_create(area, 13, "w"), nullptr);  // the name does not fit
  EXPECT_STREQ(area, "untouched");
  EXPECT_TRUE(temp_names_made.empty()) << "a file was made for a name that does not fit";
  // The file is made before the mode is refused, and must go again.
  EXPECT_EQ(temp_file_create(area, sizeof area, "no such mode"), nullptr);
  EXPECT_STREQ(area, "untouched");
  ASSERT_EQ(temp_names_made.size(), 1u);
  EXPECT_EQ(temp_names_made[0].rfind("/tmp/zo", 0), 0u) << temp_names_made[0];
  EXPECT_FALSE(std::filesystem::exists(temp_names_made[0])) << temp_names_made[0] << " is left";
  EXPECT_EQ(entries_of("/proc/self/fd", ""), descriptors);
}

#else

// The system's temporary directory comes from TMP on both systems; Windows
// joins it with '\\'.
#if defined(FLATTEN_TARGET_WINDOWS)
constexpr char temp_separator = '\\';
#else
constexpr char temp_separator = '/';
#endif

TEST(TempFileCreate, Os2NameFromTheLibraryInTheTemporaryDirectory) {
  ScratchDirectory scratch;
  EnvironmentSetting tmp("TMP", scratch.path());
  char area[filename_limit + 1];
  std::FILE* stream = temp_file_create(area, sizeof area, "w");
  ASSERT_NE(stream, nullptr);
  const std::string name = area;
  EXPECT_EQ(name.rfind(scratch.path() + temp_separator, 0), 0u) << name;
  EXPECT_GE(std::fputs("data", stream), 0);
  EXPECT_EQ(std::fclose(stream), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 4u);
  std::FILE* other = temp_file_create(area, sizeof area, "w");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(std::string(area), name);
  std::fclose(other);
  EXPECT_EQ(entries_of(scratch.path(), "").size(), 2u);
}

TEST(TempFileCreate, Os2FailuresLeaveNothingBehind) {
  ScratchDirectory scratch;
  EnvironmentSetting tmp("TMP", scratch.path());
  char area[filename_limit + 1] = "untouched";
  EXPECT_EQ(temp_file_create(area, scratch.path().size() + 2, "w"), nullptr);
  EXPECT_STREQ(area, "untouched");
  EXPECT_EQ(temp_file_create(area, sizeof area, "no such mode"), nullptr);
  EXPECT_STREQ(area, "untouched");
  EXPECT_TRUE(entries_of(scratch.path(), "").empty());
}

#endif

}  // namespace
