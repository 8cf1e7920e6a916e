// The host stand-ins of the OS/2 services, as the OS/2 flavour relies on them.
#include "files/os2_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/files.h"
#include "tests/files/layer_results.h"

namespace {

using Arguments = std::vector<std::string>;

// Checks the wildcard expansion against a real scratch directory, then the drive, handle type,
// letter case and temporary name services. The expansion tests pass whole argument vectors through
// this helper and compare the vectors that come back, while the fixture makes the scratch
// directory current so that relative patterns find its files. The drive and the handle type are
// set through calls whose effect outlasts a single query, so the test that uses them sets both
// again once it is done with them.
Arguments expanded(Arguments arguments) {
  return arguments_expanded(os2_arguments_expand, std::move(arguments));
}

class ArgumentsExpand : public ::testing::Test {
 protected:
  ArgumentsExpand() : cwd_(scratch_.path()) {
    for (const char* name : {"b.c", "a.c", "A.c", "ab.c", ".hidden.c", "x.h", "sub/z.c", "sub/y.c"})
      file_write(name_in(name));
    // The directory and the FIFO have names that fit *.c but are not regular files, so a match by
    // name alone would show up in the results. The link leads to a regular file and is expected
    // among them.
    std::filesystem::create_directory(scratch_ / "dir.c");
    mkfifo((scratch_ / "pipe.c").c_str(), 0644);
    std::filesystem::create_symlink("a.c", scratch_ / "link.c");
  }
  std::string name_in(const std::string& name) {
    std::filesystem::create_directories(std::filesystem::path(scratch_ / name).parent_path());
    return scratch_ / name;
  }
  // Declared before cwd_, so the directory exists when cwd_ enters it, and the old current
  // directory is back before this one is removed.
  ScratchDirectory scratch_;
  DirectoryChange cwd_;
};

TEST_F(ArgumentsExpand, MatchingFilesInByteOrder) {
  // Byte order puts 'A' (0x41) before 'a' (0x61), and a.c before ab.c because '.' (0x2E) is below
  // 'b' (0x62).
  EXPECT_EQ(expanded({"flatten", "*.c"}),
            (Arguments{"flatten", "A.c", "a.c", "ab.c", "b.c", "link.c"}));
  EXPECT_EQ(expanded({"flatten", "?.c", "-f", "x.?"}),
            (Arguments{"flatten", "A.c", "a.c", "b.c", "-f", "x.h"}));
  // Each result keeps the directory part as it was typed, including the kind of slash.
  EXPECT_EQ(expanded({"flatten", "sub/*", "sub\\?.c"}),
            (Arguments{"flatten", "sub/y.c", "sub/z.c", "sub\\y.c", "sub\\z.c"}));
  EXPECT_EQ(expanded({"flatten", scratch_ / "a*.c"}),
            (Arguments{"flatten", scratch_ / "a.c", scratch_ / "ab.c"}));
  EXPECT_EQ(expanded({"flatten", "*b*"}), (Arguments{"flatten", "ab.c", "b.c"}));
}

TEST_F(ArgumentsExpand, PassedUnchanged) {
  const Arguments unchanged[] = {
      {"flatten"},
      {"*.c"},  // the program's own name
      {"flatten", "plain.c", "-", "-f"},
      {"flatten", "\"*.c"},
      {"flatten", "*.none"},
      {"flatten", "dir*"},   // directories only
      {"flatten", ".hid*"},  // hidden files only
      {"flatten", "pipe*"},  // not a regular file
      {"flatten", "*/z.c"},  // wildcards in a directory are not expanded
      {"flatten", "missing/*.c"},
  };
  for (const Arguments& arguments : unchanged)
    EXPECT_EQ(expanded(arguments), arguments) << arguments.back();
}

TEST_F(ArgumentsExpand, ResultOutlivesTheCallersStrings) {
  int argc = 2;
  std::string program = "flatten";
  std::string pattern = "?.c";
  char* vector[] = {program.data(), pattern.data(), nullptr};
  char** argv = vector;
  os2_arguments_expand(argc, argv);
  // Results that pointed into the caller's pattern would change here. Three files fit ?.c, so argc
  // becomes 1 + 3 = 4, while argv[0] remains the caller's own pointer.
  pattern = "overwritten";
  ASSERT_EQ(argc, 4);
  EXPECT_STREQ(argv[1], "A.c");
  EXPECT_STREQ(argv[3], "b.c");
  EXPECT_EQ(argv[0], program.data());
}

TEST(Os2Services, DriveAndHandleTypeStandIns) {
  // Drives count from 1 for A in either letter case, so D gives 4.
  os2_host_drive_set('D');
  EXPECT_EQ(os2_disk_current_query(), 4u);
  os2_host_drive_set('a');
  EXPECT_EQ(os2_disk_current_query(), 1u);
  os2_host_drive_set('c');

  ScratchDirectory scratch;
  file_write(scratch / "f");
  std::FILE* file = std::fopen((scratch / "f").c_str(), "r");
  std::FILE* device = std::fopen("/dev/null", "r");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The stream takes over ends[0], so fclose closes it; ends[1] has no stream and needs its own
  // close.
  std::FILE* pipe_end = fdopen(ends[0], "r");
  ASSERT_TRUE(file && device && pipe_end);
  // No expected type has this value, so a query that succeeds without storing a type is noticed.
  unsigned long type = 99;
  EXPECT_TRUE(os2_handle_type_query(file, &type));
  EXPECT_EQ(type, os2_handle_file);
  EXPECT_TRUE(os2_handle_type_query(device, &type));
  EXPECT_EQ(type, os2_handle_device);
  EXPECT_TRUE(os2_handle_type_query(pipe_end, &type));
  EXPECT_EQ(type, os2_handle_pipe);
  // The set value replaces the type found for an ordinary file.
  os2_host_handle_type_set(0x8001);
  EXPECT_TRUE(os2_handle_type_query(file, &type));
  EXPECT_EQ(type, 0x8001u);
  os2_host_handle_type_set(-1);
  // The colour decision's test: a character device, as the library's isatty.
  EXPECT_EQ(os2_terminal_check(fileno(file)), 0);
  EXPECT_EQ(os2_terminal_check(fileno(pipe_end)), 0);
  EXPECT_EQ(os2_terminal_check(fileno(device)), 1);
  std::fclose(file);
  std::fclose(device);
  std::fclose(pipe_end);
  close(ends[1]);
}

TEST(Os2Services, CaseTablesAndTemporaryNames) {
  EXPECT_EQ(os2_character_lower('Q'), 'q');
  EXPECT_EQ(os2_character_lower('1'), '1');
  EXPECT_EQ(os2_character_lower(0xC9), 0xC9);
  EXPECT_EQ(os2_name_compare("Read.ME", "rEAD.me"), 0);
  // Bytewise 'B' (0x42) would come before 'a' (0x61); ignoring case, a comes first.
  EXPECT_LT(os2_name_compare("a", "B"), 0);
  EXPECT_GT(os2_name_compare("ab", "A"), 0);

  ScratchDirectory scratch;
  // TMP ends in a slash here, and the expected name still has just one before zo.
  EnvironmentSetting tmp("TMP", scratch.path() + "/");
  char area[filename_limit + 1];
  ASSERT_TRUE(os2_temp_name_make(area, sizeof area));
  const std::string first = area;
  EXPECT_EQ(first.rfind(scratch.path() + "/zo", 0), 0u) << first;
  EXPECT_FALSE(std::filesystem::exists(first));  // a name only
  // Once the file exists its name is taken, so the next call has to find another.
  file_write(first);
  ASSERT_TRUE(os2_temp_name_make(area, sizeof area));
  EXPECT_NE(std::string(area), first);
  EXPECT_FALSE(os2_temp_name_make(area, first.size()));  // no room for the terminator
}

}  // namespace
