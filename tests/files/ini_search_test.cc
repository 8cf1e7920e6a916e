#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "files/files.h"
#include "tests/files/layer_results.h"
#if !defined(FLATTEN_DOS_RULES)
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Every test runs in an empty scratch directory that is also HOME, with
// PATH cleared unless the test sets it.
class IniSearch : public ::testing::Test {
 protected:
  IniSearch() : cwd_(scratch_.path()), path_("PATH", std::nullopt), home_("HOME", scratch_.path()) {
    file_services_start();
  }
  std::string directory_make(const std::string& name) {
    std::filesystem::create_directories(scratch_ / name);
    return scratch_ / name;
  }
  ScratchDirectory scratch_;
  DirectoryChange cwd_;
  EnvironmentSetting path_;
  EnvironmentSetting home_;
};

TEST(ExtensionFind, Table) {
  struct Case {
    const char* name;
    std::optional<std::string> extension;
  } cases[] = {
      {"a.b/c", std::nullopt},
      {"a.b/c.d", ".d"},
      {".profile", ".profile"},
      {"C:\\TOOLS\\FLATTEN.exe", ".exe"},
      {"a\\b.c\\d", ".c\\d"},
      {"", std::nullopt},
      {"x.tar.gz", ".gz"},
      {"dir/", std::nullopt},
      {"end.", "."},
  };
  for (const Case& c : cases) {
    const char* found = extension_find(c.name);
    EXPECT_EQ(result_of(found), c.extension) << c.name;
    if (found != nullptr) {
      EXPECT_TRUE(found >= c.name && found < c.name + std::strlen(c.name)) << c.name;
    }
  }
}

#if !defined(FLATTEN_DOS_RULES)

TEST_F(IniSearch, ReadableFileCheckWantsARegularFile) {
  file_write("plain");
  directory_make("folder");
  ASSERT_EQ(mkfifo("pipe", 0644), 0);
  EXPECT_EQ(readable_file_check("plain"), 1);
  EXPECT_EQ(readable_file_check((scratch_ / "plain").c_str()), 1);
  EXPECT_EQ(readable_file_check("folder"), 0);
  EXPECT_EQ(readable_file_check("pipe"), 0);
  EXPECT_EQ(readable_file_check("missing"), 0);
  EXPECT_EQ(readable_file_check(""), 0);
}

// What `checks` gives, written by a child process that runs it as nobody
// (uid and gid 65534, no groups): root reads every file. Empty when the child
// could not become nobody.
template <typename Checks>
std::string unprivileged_result(Checks&& checks) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(1);
    const std::string result = checks();
    _exit(write(pipe_ends[1], result.data(), result.size()) == static_cast<ssize_t>(result.size())
              ? 0
              : 1);
  }
  close(pipe_ends[1]);
  std::string result;
  char block[256];
  for (ssize_t got; (got = read(pipe_ends[0], block, sizeof block)) > 0;) result.append(block, got);
  close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || status != 0) return {};
  return result;
}

TEST_F(IniSearch, UnreadableFileDoesNotCount) {
  file_write("locked", "x", 0000);
  file_write(scratch_ / ".flattenrc", "x", 0000);
  const auto checks = [] {
    return std::to_string(readable_file_check("locked")) + " " +
           result_of(ini_filename_find("flatten")).value_or("(none)");
  };
  const std::string expected = "0 flatten.ini";
  if (geteuid() != 0) {
    EXPECT_EQ(checks(), expected);
    return;
  }
  // Root runs the checks as nobody, who must reach the scratch directory.
  ASSERT_EQ(chmod(scratch_.path().c_str(), 0755), 0);
  EXPECT_EQ(unprivileged_result(checks), expected) << "(empty: the child could not become nobody)";
}

TEST_F(IniSearch, RcFileInTheRecordedHome) {
  file_write(scratch_ / ".flattenrc");
  file_write(scratch_ / ".zorc");
  EXPECT_EQ(result_of(ini_filename_find("/usr/local/bin/flatten")), scratch_ / ".flattenrc");
  EXPECT_EQ(result_of(ini_filename_find("zo")), scratch_ / ".zorc");
  {
    EnvironmentSetting slash("HOME", scratch_.path() + "/");
    file_services_start();
    EXPECT_EQ(result_of(ini_filename_find("flatten")), scratch_ / ".flattenrc");
  }
  // HOME unset is recorded as "."; a later change of HOME is not seen.
  EnvironmentSetting unset("HOME", std::nullopt);
  file_services_start();
  EXPECT_EQ(result_of(ini_filename_find("bin/flatten")), "./.flattenrc");
  EnvironmentSetting elsewhere("HOME", "/nonexistent");
  EXPECT_EQ(result_of(ini_filename_find("bin/flatten")), "./.flattenrc");
}

TEST_F(IniSearch, EmptyHomeIsTheRootNotTheCurrentDirectory) {
  if (std::filesystem::exists("/.flattenrc")) GTEST_SKIP() << "/.flattenrc exists here";
  // An empty HOME is recorded as it stands: the rc name becomes /.flattenrc,
  // so the one in the current directory is not found.
  file_write(".flattenrc");
  EnvironmentSetting empty("HOME", "");
  file_services_start();
  EXPECT_EQ(result_of(ini_filename_find("flatten")), "flatten.ini");
}

TEST_F(IniSearch, RcFileMustBeARegularFile) {
  directory_make(".flattenrc");
  EXPECT_EQ(result_of(ini_filename_find("flatten")), "flatten.ini");
}

TEST_F(IniSearch, ProgramFileBesideTheIni) {
  const std::string usr_bin = directory_make("usr/bin");
  const std::string local_bin = directory_make("usr/local/bin");
  file_write(local_bin + "/flatten");
  {
    EnvironmentSetting path("PATH", usr_bin + ":" + local_bin);
    EXPECT_EQ(result_of(ini_filename_find("/usr/local/bin/flatten")), local_bin + "/flatten.ini");
    // The current directory comes first.
    file_write("flatten");
    EXPECT_EQ(result_of(ini_filename_find("/usr/local/bin/flatten")), "flatten.ini");
  }
  // PATH unset: only the current directory, and the bare name when nothing is there.
  EXPECT_EQ(result_of(ini_filename_find("flatten")), "flatten.ini");
  std::filesystem::remove("flatten");
  EXPECT_EQ(result_of(ini_filename_find("flatten")), "flatten.ini");
  EXPECT_EQ(result_of(ini_filename_find("zo")), "zo.ini");
}

TEST_F(IniSearch, PathEntries) {
  const std::string trailing = directory_make("opt/bin");
  file_write(trailing + "/flatten");
  directory_make("rel/flatten");  // a directory of that name is no match
  const std::string later = directory_make("later");
  file_write(later + "/flatten");
  struct Case {
    std::string path;
    std::optional<std::string> found;
  } cases[] = {
      {trailing + "/", trailing + "/flatten"},
      {"::" + trailing + ":", trailing + "/flatten"},
      {"rel:" + later, later + "/flatten"},
      {"rel", std::nullopt},
      {"opt/bin", "opt/bin/flatten"},
      {"", std::nullopt},
      {":::", std::nullopt},
  };
  for (const Case& c : cases) {
    EnvironmentSetting path("PATH", c.path);
    EXPECT_EQ(result_of(path_search("flatten", "PATH")), c.found) << "PATH " << c.path;
  }
  EnvironmentSetting path("PATH", trailing + "/");
  EXPECT_EQ(result_of(ini_filename_find("flatten")), trailing + "/flatten.ini");
}

TEST_F(IniSearch, PathSearchReturnsTheCallersNameWhenItIsReadable) {
  file_write("here");
  const char* name = "here";
  EnvironmentSetting path("PATH", scratch_.path());
  EXPECT_EQ(path_search(name, "PATH"), name);
  EXPECT_EQ(path_search("here", "NO_SUCH_VARIABLE_9"), std::string_view("here"));
  EXPECT_EQ(path_search("absent", "NO_SUCH_VARIABLE_9"), nullptr);
}

TEST_F(IniSearch, WholePathIsSearched) {
  const std::string bin = directory_make("bin");
  file_write(bin + "/flatten");
  std::string path;
  while (path.size() < 5000)
    path += "/nonexistent/directory/number/" + std::to_string(path.size()) + ":";
  EnvironmentSetting setting("PATH", path + bin);
  EXPECT_EQ(result_of(path_search("flatten", "PATH")), bin + "/flatten");
}

TEST_F(IniSearch, NamesOverTheLimitDoNotCount) {
  // A directory whose candidate would exceed 500 characters is passed over.
  std::string deep = "d";
  while (deep.size() < 500) deep += "/" + std::string(99, 'd');
  const std::string deep_directory = directory_make(deep);
  file_write(deep_directory + "/flatten");
  const std::string near = directory_make("near");
  file_write(near + "/flatten");
  EnvironmentSetting path("PATH", deep_directory + ":" + near);
  EXPECT_EQ(result_of(path_search("flatten", "PATH")), near + "/flatten");

  // An rc name over the limit is not tried, and a default name over the
  // limit is left empty rather than cut.
  EnvironmentSetting home("HOME", deep_directory);
  file_write(deep_directory + "/.flattenrc");
  file_services_start();
  EXPECT_EQ(result_of(ini_filename_find("flatten")), near + "/flatten.ini");
  const std::string long_base(497, 'b');
  EXPECT_EQ(result_of(ini_filename_find(long_base.c_str())), "");
  EXPECT_EQ(result_of(ini_filename_find(std::string(496, 'b').c_str())),
            std::string(496, 'b') + ".ini");
}

#elif defined(FLATTEN_TARGET_OS2)

// On the host the OS/2 names are plain file names: "C:\TOOLS\FLATTEN.exe" is
// one file of that name in the current directory, which is exactly what the
// OS/2 rules build.
TEST_F(IniSearch, Os2ReadableFileCheckOpensOnly) {
  file_write("plain");
  EXPECT_EQ(readable_file_check("plain"), 1);
  EXPECT_EQ(readable_file_check("missing"), 0);
}

TEST_F(IniSearch, Os2ProgramFileBesideTheIni) {
  file_write(scratch_ / ".flattenrc");  // no home file in this build
  file_write("C:\\TOOLS\\FLATTEN.exe");
  {
    EnvironmentSetting path("PATH", "C:\\OS2;C:\\TOOLS");
    EXPECT_EQ(result_of(ini_filename_find("C:\\TOOLS\\FLATTEN.EXE")), "C:\\TOOLS\\FLATTEN.ini");
    EXPECT_EQ(result_of(ini_filename_find("C:FLATTEN.EXE")), "C:\\TOOLS\\FLATTEN.ini");
    EXPECT_EQ(result_of(ini_filename_find("FLATTEN")), "C:\\TOOLS\\FLATTEN.ini");
    EXPECT_EQ(result_of(ini_filename_find("C:\\OTHER\\ZO.EXE")), "ZO.ini");
    file_write("FLATTEN.exe");
    EXPECT_EQ(result_of(ini_filename_find("C:\\TOOLS\\FLATTEN.EXE")), "FLATTEN.ini");
  }
  file_write("flatten.exe");
  EXPECT_EQ(result_of(ini_filename_find("flatten")), "flatten.ini");
  EXPECT_EQ(result_of(ini_filename_find("nothing.com")), "nothing.ini");
  EXPECT_EQ(result_of(ini_filename_find("x/y.z\\base.exe")), "base.ini");
}

TEST_F(IniSearch, Os2PathEntries) {
  directory_make("c:/tools");
  file_write("c:/tools/\\flatten.exe");
  file_write("C:\\BIN\\flatten.exe");
  struct Case {
    std::string path;
    std::optional<std::string> found;
  } cases[] = {
      {"c:/tools/", "c:/tools/\\flatten.exe"},
      {";;C:\\BIN\\;", "C:\\BIN\\flatten.exe"},
      {"C:\\NONE;C:\\BIN", "C:\\BIN\\flatten.exe"},
      {"C:\\NONE:C:\\BIN", std::nullopt},  // ':' does not separate here
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EnvironmentSetting path("PATH", c.path);
    EXPECT_EQ(result_of(path_search("flatten.exe", "PATH")), c.found) << "PATH " << c.path;
  }
  EnvironmentSetting path("PATH", "c:/tools/");
  EXPECT_EQ(result_of(ini_filename_find("flatten")), "c:/tools/\\flatten.ini");
}

TEST_F(IniSearch, Os2NamesOverTheLimitDoNotCount) {
  // A directory whose candidate would exceed 500 characters is passed over:
  // the host file p\flatten.exe sits in a directory with a long name.
  std::string deep = "d";
  while (deep.size() < 480) deep += "/" + std::string(99, 'd');
  const std::string deep_directory = directory_make(deep);
  const std::string entry = deep_directory + "/p";
  ASSERT_GT(entry.size() + std::strlen("\\flatten.exe"), filename_limit);
  file_write(entry + "\\flatten.exe");
  file_write("C:\\NEAR\\flatten.exe");
  EnvironmentSetting path("PATH", entry + ";C:\\NEAR");
  EXPECT_EQ(result_of(path_search("flatten.exe", "PATH")), "C:\\NEAR\\flatten.exe");

  // ".exe" takes the extension's place, and a default name over the limit
  // is left empty rather than cut.
  const std::string base_496(496, 'b');
  EXPECT_EQ(result_of(ini_filename_find(base_496.c_str())), base_496 + ".ini");
  EXPECT_EQ(result_of(ini_filename_find((std::string(495, 'b') + ".long").c_str())),
            std::string(495, 'b') + ".ini");
  EXPECT_EQ(result_of(ini_filename_find((base_496 + "b").c_str())), "");
  EXPECT_EQ(result_of(ini_filename_find((base_496 + "b.c").c_str())), "");
  EXPECT_EQ(result_of(ini_filename_find(std::string(501, 'b').c_str())), "");
  EXPECT_EQ(result_of(ini_filename_find(("C:\\" + std::string(501, 'b')).c_str())), "");
}

TEST_F(IniSearch, Os2WholePathIsSearched) {
  file_write("C:\\LAST\\flatten.exe");
  std::string path;
  while (path.size() < 3000) path += "C:\\NOWHERE\\" + std::to_string(path.size()) + ";";
  EnvironmentSetting setting("PATH", path + "C:\\LAST");
  EXPECT_EQ(result_of(path_search("flatten.exe", "PATH")), "C:\\LAST\\flatten.exe");
}

#else

// Windows: the same rules on real drives and directories, in the scratch
// directory (its name has backslashes, as the system gives it).
TEST_F(IniSearch, WindowsReadableFileCheckOpensOnly) {
  file_write("plain");
  directory_make("folder");
  EXPECT_EQ(readable_file_check("plain"), 1);
  EXPECT_EQ(readable_file_check("PLAIN"), 1);
  EXPECT_EQ(readable_file_check("missing"), 0);
  EXPECT_EQ(readable_file_check("folder"), 0);  // no directory opens as a stream
  EXPECT_EQ(readable_file_check("NUL"), 1);     // no file-type test, as on OS/2
}

TEST_F(IniSearch, WindowsProgramFileBesideTheIni) {
  const std::string tools = scratch_.path() + "\\TOOLS";
  directory_make("TOOLS");
  directory_make("OS2");
  file_write(scratch_ / ".flattenrc");  // no home file in this build
  file_write(tools + "\\FLATTEN.exe");
  {
    EnvironmentSetting path("PATH", scratch_.path() + "\\OS2;" + tools);
    EXPECT_EQ(result_of(ini_filename_find((tools + "\\FLATTEN.EXE").c_str())),
              tools + "\\FLATTEN.ini");
    EXPECT_EQ(result_of(ini_filename_find("C:FLATTEN.EXE")), tools + "\\FLATTEN.ini");
    // The file system ignores case; the name keeps the one searched for.
    EXPECT_EQ(result_of(ini_filename_find("flatten")), tools + "\\flatten.ini");
    EXPECT_EQ(result_of(ini_filename_find("C:\\OTHER\\ZO.EXE")), "ZO.ini");
    file_write("FLATTEN.exe");
    EXPECT_EQ(result_of(ini_filename_find((tools + "\\FLATTEN.EXE").c_str())), "FLATTEN.ini");
  }
  EXPECT_EQ(result_of(ini_filename_find("nothing.com")), "nothing.ini");
}

TEST_F(IniSearch, WindowsPathEntries) {
  const std::string tools = directory_make("tools");
  const std::string bin = directory_make("BIN");
  file_write(tools + "/flatten.exe");
  file_write(bin + "\\flatten.exe");
  struct Case {
    std::string path;
    std::optional<std::string> found;
  } cases[] = {
      {tools + "/", tools + "/\\flatten.exe"},  // a '/' still gets its '\\'
      {";;" + bin + "\\;", bin + "\\flatten.exe"},
      {scratch_.path() + "\\NONE;" + bin, bin + "\\flatten.exe"},
      {scratch_.path() + "\\NONE:" + bin, std::nullopt},  // ':' does not separate here
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EnvironmentSetting path("PATH", c.path);
    EXPECT_EQ(result_of(path_search("flatten.exe", "PATH")), c.found) << "PATH " << c.path;
  }
  EnvironmentSetting path("PATH", tools + "/");
  EXPECT_EQ(result_of(ini_filename_find("flatten")), tools + "/\\flatten.ini");
}

TEST_F(IniSearch, WindowsWholePathIsSearched) {
  const std::string last = directory_make("LAST");
  file_write(last + "\\flatten.exe");
  std::string path;
  while (path.size() < 3000) path += "C:\\NOWHERE\\" + std::to_string(path.size()) + ";";
  EnvironmentSetting setting("PATH", path + last);
  EXPECT_EQ(result_of(path_search("flatten.exe", "PATH")), last + "\\flatten.exe");
}

TEST_F(IniSearch, WindowsDefaultNamesOverTheLimit) {
  // ".exe" takes the extension's place, and a default name over the limit
  // is left empty rather than cut.
  const std::string base_496(496, 'b');
  EXPECT_EQ(result_of(ini_filename_find(base_496.c_str())), base_496 + ".ini");
  EXPECT_EQ(result_of(ini_filename_find((std::string(495, 'b') + ".long").c_str())),
            std::string(495, 'b') + ".ini");
  EXPECT_EQ(result_of(ini_filename_find((base_496 + "b").c_str())), "");
  EXPECT_EQ(result_of(ini_filename_find(("C:\\" + std::string(501, 'b')).c_str())), "");
}

#endif

}  // namespace
