/*
 * Checks how the name of an included file is built from the including file's name, and how files
 * are then opened. Most cases go through nested_filename_build, which puts the including file's
 * directory before a relative name and gives a normalised result, or null for a refused name. The
 * other tests cover directory_check and file_open. Unix builds and the DOS family have separate
 * tables, and the latter depend on the drive that file_services_start recorded.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/directory_check.h"
#include "files/files.h"
#include "tests/files/layer_results.h"
#if defined(FLATTEN_TARGET_OS2)
#include "files/os2_services.h"
#elif defined(FLATTEN_TARGET_WINDOWS)
#include <windows.h>
#endif

namespace {

struct Case {
  // A result of nullopt means that the name is refused with a null pointer, while "" is an
  // accepted, empty result.
  std::string including;
  std::string name;
  std::optional<std::string> result;
};

void cases_check(const std::vector<Case>& cases) {
  // result_of copies the text at once, which matters because successive calls return the same
  // storage.
  for (const Case& c : cases)
    EXPECT_EQ(result_of(nested_filename_build(c.including.c_str(), c.name.c_str())), c.result)
        << "including " << c.including << ", name " << c.name;
}

// Exactly 400 characters with both slashes, so that a name of 100 more reaches the limit of 500.
const std::string directory_400 = "/" + std::string(398, 'd') + "/";

#if !defined(FLATTEN_DOS_RULES)

// The checks apply to the joined name: "dev/null" included from /c.c becomes /dev/null and is
// refused. An absolute name, also one that becomes so through '~' or a backslash, drops the
// including directory. ".." is kept, not resolved, and an empty name stays empty.
TEST(NestedFilenameBuild, UnixTable) {
  EnvironmentSetting home("HOME", "/home/ann");
  cases_check({
      {"/home/ann/src/main.c", "inc/defs.h", "/home/ann/src/inc/defs.h"},
      {"main.c", "defs.h", "defs.h"},
      {"", "defs.h", "defs.h"},
      {"", "a\\b", "a/b"},
      {"/a/b/c.c", "/x/y.h", "/x/y.h"},
      {"/a/b/c.c", "~/y.h", "/home/ann/y.h"},
      {"/a/b/c.c", "\\abs\\y.h", "/abs/y.h"},
      {"/a/b/c.c", "..\\y.h", "/a/b/../y.h"},
      {"/a/b/c.c", "", ""},
      {"/c.c", "dev/null", std::nullopt},
      {"/a/b/c.c", "x\ty", std::nullopt},
      {"/a/\303\251t\303\251/c.c", "d\303\251f.h", "/a/\303\251t\303\251/d\303\251f.h"},
      {"/a/b/c.c", "\xe2\x82\xac\x7f", std::nullopt},
      {"/a/b/", "y.h", "/a/b/y.h"},
      {directory_400 + "f.c", std::string(101, 'n'), std::nullopt},
      {directory_400 + "f.c", std::string(100, 'n'), directory_400 + std::string(100, 'n')},
  });
}

TEST(NestedFilenameBuild, UnixResultIsTheNormalisationArea) {
  const char* built = nested_filename_build("/a/b.c", "c.h");
  ASSERT_NE(built, nullptr);
  // Compares addresses, not text: both functions return the same area, so a caller must copy a
  // built name before it normalises or builds another.
  EXPECT_EQ(built, filename_normalise("x"));
}

TEST(NestedFilenameBuild, DirectoryAsIncludingName) {
  ScratchDirectory scratch;
  const std::string src = scratch / "src";
  // The directory has to exist, since the Cygwin rule depends on what the file system holds under
  // the including name.
  std::filesystem::create_directory(src);
#if defined(FLATTEN_TARGET_CYGWIN)
  // An existing directory is used whole, with a slash added if it lacks one; src/missing does not
  // exist, so its last part is cut off like a file name. The slash counts towards the limit: 500 -
  // src.size() characters make 501 in all and are refused, one fewer makes 500.
  cases_check({
      {src, "x.h", src + "/x.h"},
      {src + "/", "x.h", src + "/x.h"},
      {src + "/", "sub\\x.h", src + "/sub/x.h"},
      {src, "/abs.h", "/abs.h"},
      {src + "/missing", "x.h", src + "/x.h"},
      {src, std::string(500 - src.size(), 'n'), std::nullopt},
      {src, std::string(499 - src.size(), 'n'), src + "/" + std::string(499 - src.size(), 'n')},
  });
  EXPECT_EQ(directory_check(src.c_str()), 1);
  EXPECT_EQ(directory_check((src + "/missing").c_str()), 0);
  // A regular file exists but is no directory, so this tells a test for the type from one for mere
  // existence.
  file_write(src + "/file");
  EXPECT_EQ(directory_check((src + "/file").c_str()), 0);
#else
  // Linux: a directory is a name like any other.
  cases_check({
      {src, "x.h", scratch.path() + "/x.h"},
      {src + "/", "x.h", src + "/x.h"},
  });
#endif
}

TEST(FileOpen, UnixOpensWithTheMode) {
  ScratchDirectory scratch;
  const std::string name = scratch / "f";
  std::FILE* written = file_open(name.c_str(), "w");
  ASSERT_NE(written, nullptr);
  std::fputs("text", written);
  std::fclose(written);
  std::FILE* read = file_open(name.c_str(), "r");
  ASSERT_NE(read, nullptr);
  char buffer[8] = {};
  EXPECT_NE(std::fgets(buffer, sizeof buffer, read), nullptr);
  EXPECT_STREQ(buffer, "text");
  std::fclose(read);
  EXPECT_EQ(file_open((scratch / "missing").c_str(), "r"), nullptr);
  // Here file_open does not refuse devices; on Unix it is filename_normalise that rejects names
  // under /dev/.
  std::FILE* device = file_open("/dev/null", "r");
  EXPECT_NE(device, nullptr);
  if (device != nullptr) std::fclose(device);
}

#else

class Os2Nested : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(FLATTEN_TARGET_OS2)
    os2_host_handle_type_set(-1);
#endif
    // The member drive_ is constructed before SetUp runs, so the drive recorded here is C.
    file_services_start();
  }
#if defined(FLATTEN_TARGET_OS2)
  void TearDown() override {
    // The handle type outlives a test, and the last type case leaves 0x8001 set, which would make
    // later opens fail.
    os2_host_handle_type_set(-1);
  }
#endif
  CurrentDrive drive_{'C'};
};

TEST_F(Os2Nested, Table) {
  // HOME is set to show that it plays no part here: "~/x.h" stays below the including directory.
  EnvironmentSetting home("HOME", "/home/ann");
  // An empty name gives "", although filename_normalise alone would turn it into "c:". A name with
  // its own drive stands alone. The drive counts towards the limit: 2 + 400 + 98 is exactly 500.
  cases_check({
      {"c:/src/main.c", "inc\\defs.h", "c:/src/inc/defs.h"},
      {"c:main.c", "defs.h", "c:defs.h"},
      {"c:/src/main.c", "d:x.h", "d:x.h"},
      {"c:/src/main.c", "\\x.h", "c:/x.h"},
      {"c:/src/main.c", "/x.h", "c:/x.h"},
      {"c:/src/main.c", "~x.h", "c:/src/~x.h"},
      {"c:/src/main.c", "~/x.h", "c:/src/~/x.h"},
      {"c:/src/main.c", "a*.h", std::nullopt},
      {"c:/src/main.c", "", ""},
      {"", "defs.h", "c:defs.h"},
      {"//srv/sh/f.c", "g.h", "//srv/sh/g.h"},
      {"c:" + directory_400 + "f", std::string(99, 'n'), std::nullopt},
      {"c:" + directory_400 + "f", std::string(98, 'n'),
       "c:" + directory_400 + std::string(98, 'n')},
  });
}

#if defined(FLATTEN_TARGET_OS2)
TEST_F(Os2Nested, FileOpenRefusesDevicesAndPipes) {
  ScratchDirectory scratch;
  const std::string name = scratch / "f";
  file_write(name);
  std::FILE* disk = file_open(name.c_str(), "r");
  EXPECT_NE(disk, nullptr);
  if (disk != nullptr) std::fclose(disk);
  EXPECT_EQ(file_open("/dev/null", "r"), nullptr);  // opens, but is a device
  EXPECT_EQ(file_open((scratch / "missing").c_str(), "r"), nullptr);

  // Only the low byte counts: a file on the network is still a file.
  struct TypeCase {
    long type;
    bool opened;
  } cases[] = {{0x0000, true}, {0x8000, true}, {0x0001, false}, {0x0002, false}, {0x8001, false}};
  for (const TypeCase& c : cases) {
    // The file stays the same regular file throughout, so a refusal can only come from the
    // reported type. For 0x8001 the low byte is 1, hence refused.
    os2_host_handle_type_set(c.type);
    std::FILE* stream = file_open(name.c_str(), "r");
    EXPECT_EQ(stream != nullptr, c.opened) << std::hex << c.type;
    if (stream != nullptr) std::fclose(stream);
  }
}

#else

// The handle type from the system: only disk files open; NUL, the console
// and pipes are refused. Every file opens in binary mode.
TEST_F(Os2Nested, WindowsFileOpenRefusesDevicesAndPipes) {
  ScratchDirectory scratch;
  const std::string name = scratch / "f";
  // In text mode Windows would turn "\r\n" into "\n" and end the file at \x1a, so fewer than the 7
  // bytes would come back. The literal is split because "\x1ac" would be read as one escape.
  file_write(name, std::string("a\r\nb\x1a"
                               "c\n"));
  std::FILE* disk = file_open(name.c_str(), "r");
  ASSERT_NE(disk, nullptr);
  char buffer[16] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, disk), 7u);
  EXPECT_EQ(std::string(buffer, 7),
            "a\r\nb\x1a"
            "c\n");
  std::fclose(disk);
  EXPECT_EQ(file_open("NUL", "r"), nullptr);  // opens, but is a device
  EXPECT_EQ(file_open((scratch / "missing").c_str(), "r"), nullptr);

  // Two instances of a named pipe: the first shows that the name opens,
  // so that the refusal of the second is for its type.
  const char pipe_name[] = "\\\\.\\pipe\\flatten_file_open_test";
  HANDLE pipes[2];
  for (HANDLE& pipe : pipes) {
    // Both instances must exist before the first open: a client uses one up until the server
    // disconnects it, and with none left file_open would fail whatever the type.
    pipe = CreateNamedPipeA(pipe_name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 2, 512, 512, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  }
  EXPECT_EQ(readable_file_check(pipe_name), 1);
  EXPECT_EQ(file_open(pipe_name, "r"), nullptr);
  for (const HANDLE pipe : pipes) CloseHandle(pipe);
}

#endif

#endif

}  // namespace
