/*
 * Checks filename_normalise, which turns a name into the form the file layer uses, or returns null
 * when it refuses it. On Unix it converts backslashes, expands a leading '~' and refuses names
 * under /dev/; on the DOS family it adds a missing drive and refuses reserved characters. Both
 * refuse control characters and results over 500 characters. HOME is read at each call, but the
 * drive is the one that file_services_start last recorded, so the drive tests must call that after
 * a change.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "files/files.h"
#include "tests/files/layer_results.h"
#if !defined(FLATTEN_DOS_RULES)
#include <pwd.h>
#endif

namespace {

struct Case {
  std::string name;
  // Here nullopt stands for a null pointer, that is a refused name, as distinct from an empty
  // result.
  std::optional<std::string> result;
};

void cases_check(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(result_of(filename_normalise(c.name.c_str())), c.result) << "name: " << c.name;
}

// The longest name that Unix accepts; one character more is refused.
const std::string printable_500(500, 'n');

#if !defined(FLATTEN_DOS_RULES)

// A real user of this machine: the test takes its home from the database.
std::string root_home() {
  const passwd* entry = getpwnam("root");
  // The home is copied into a string because a later getpwnam call may overwrite the entry. An
  // unknown user gives "", which the test's assertion catches.
  return entry != nullptr ? entry->pw_dir : "";
}

TEST(FilenameNormalise, UnixTable) {
  EnvironmentSetting home("HOME", "/home/ann");
  const std::string root = root_home();
  ASSERT_FALSE(root.empty());
  // If this user existed, "~nobody9/x" would expand and the case for an unknown user would test
  // nothing.
  ASSERT_EQ(getpwnam("nobody9"), nullptr);
  // With a '/' in the name, the user name runs up to it; without one, it ends at the first
  // backslash. The device test sees converted slashes, so "\dev\tty" is refused, but it goes by
  // the leading text alone, so "./dev/x" passes.
  cases_check({
      {"a\\b\\c.txt", "a/b/c.txt"},
      {"~", "/home/ann"},
      {"~/src/x.c", "/home/ann/src/x.c"},
      {"~\\src\\x.c", "/home/ann/src/x.c"},
      {"~root", root},
      {"~root/notes", root + "/notes"},
      {"~root\\notes", root + "/notes"},
      {"~root\\x/y", "~root/x/y"},  // the user name is root\x
      {"~nobody9/x", "~nobody9/x"},
      {"x/~root", "x/~root"},
      {"/dev/null", std::nullopt},
      {"/dev/tty", std::nullopt},
      {"\\dev\\tty", std::nullopt},
      {"/dev", "/dev"},
      {"/devices/x", "/devices/x"},
      {"./dev/x", "./dev/x"},
      {"", ""},
      {printable_500, printable_500},
      {printable_500 + "n", std::nullopt},
      {"a\tb", std::nullopt},
      {"a\x7f", std::nullopt},
      // UTF-8 and every other byte from 128 on are name bytes.
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"gr\303\266\303\237e\\\342\202\254.c", "gr\303\266\303\237e/\342\202\254.c"},
      {"\x80\xff", "\x80\xff"},
      {"~/\xc3\xa9", "/home/ann/\xc3\xa9"},
      {"\xc3\xa9\x1b[31m", std::nullopt},
      {"~/a\tb", std::nullopt},
      {"a\nb", std::nullopt},
      {"\x1f", std::nullopt},
      {" ~!", " ~!"},
  });
}

TEST(FilenameNormalise, UnixHomeVariants) {
  struct HomeCase {
    // Here nullopt means that HOME is unset, which leaves the '~' in place; an empty HOME replaces
    // it with nothing.
    std::optional<std::string> home;
    std::string name;
    std::optional<std::string> result;
  } cases[] = {
      {"/home/ann/", "~/x", "/home/ann//x"},
      {std::nullopt, "~/x", "~/x"},
      {std::nullopt, "~", "~"},
      {"", "~/x", "/x"},
      {std::string(500, 'h'), "~", std::string(500, 'h')},
      {std::string(500, 'h'), "~/x", std::nullopt},
      {std::string(501, 'h'), "~", std::nullopt},
      // The home is written as it stands: neither tested nor converted.
      {"/home/a\tb\\c", "~/x", "/home/a\tb\\c/x"},
      {"/dev", "~/null", std::nullopt},
  };
  for (const HomeCase& c : cases) {
    EnvironmentSetting home("HOME", c.home);
    EXPECT_EQ(result_of(filename_normalise(c.name.c_str())), c.result)
        << "HOME " << c.home.value_or("(unset)") << ", name " << c.name;
  }
}

TEST(FilenameNormalise, UnixReadsHomeAtEachCall) {
  EnvironmentSetting home("HOME", "/first");
  // Called before HOME changes, so a home recorded at start would show up as "/first" below. The
  // rc file search in ini_filename_find does use the recorded one.
  file_services_start();
  EXPECT_EQ(result_of(filename_normalise("~/x")), "/first/x");
  EnvironmentSetting later("HOME", "/second");
  EXPECT_EQ(result_of(filename_normalise("~/x")), "/second/x");
}

TEST(FilenameNormalise, UnixLongUserNameIsRefused) {
  // Even when the rest of the name would fit after a short home.
  EXPECT_EQ(filename_normalise(("~" + std::string(501, 'u')).c_str()), nullptr);
  EXPECT_EQ(filename_normalise(("~" + std::string(501, 'u') + "/x").c_str()), nullptr);
}

TEST(FilenameNormalise, UnixRenormalisingTheResultKeepsIt) {
  EnvironmentSetting home("HOME", "/home/ann");
  for (const char* name : {"~/src\\x.c", "a\\b", "", "~nobody9\\y"}) {
    const char* first = filename_normalise(name);
    ASSERT_NE(first, nullptr) << name;
    // The copy is needed because the second call writes its result to the area that first points
    // to. The function thus has to cope with input and output in the same place.
    const std::string kept = first;
    EXPECT_EQ(result_of(filename_normalise(first)), kept) << name;
  }
  // A home with a backslash is the one exception: the second pass converts it.
  EnvironmentSetting odd("HOME", "/h\\ome");
  // The backslash in HOME is copied unconverted the first time; the second pass sees it as part of
  // an ordinary name.
  const char* first = filename_normalise("~/x");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "/h\\ome/x");
  EXPECT_EQ(result_of(filename_normalise(first)), "/h/ome/x");
}

#else

// The DOS-family rules of OS/2 and Windows, with drive C current at start.
class Os2Normalise : public ::testing::Test {
 protected:
  // drive_ is already constructed at this point, so C is the recorded drive and shows up as the
  // prefix "c:".
  void SetUp() override { file_services_start(); }
  CurrentDrive drive_{'C'};
};

TEST_F(Os2Normalise, Table) {
  const std::string drive_less_498(498, 'n');
  // Only a missing drive is added in lower case; a given "D:" keeps its case. Names that start
  // with two slashes of either kind get no drive, and "1:x" gets one because a digit is no drive
  // letter. The prefix counts towards the limit: 498 characters become 500 and fit, 499 become 501
  // and are refused.
  cases_check({
      {"foo.c", "c:foo.c"},
      {"\\src\\foo.c", "c:/src/foo.c"},
      {"D:\\x\\y.c", "D:/x/y.c"},
      {"d:x", "d:x"},
      {"\\\\srv\\sh\\f.c", "//srv/sh/f.c"},
      {"/\\srv/f", "//srv/f"},
      {"~x", "c:~x"},
      {"/dev/null", "c:/dev/null"},
      {"1:x", "c:1:x"},
      {"", "c:"},
      {"x:", "x:"},
      {drive_less_498, "c:" + drive_less_498},
      {drive_less_498 + "n", std::nullopt},
      {"D:" + std::string(499, 'n'), std::nullopt},
      {"D:" + std::string(498, 'n'), "D:" + std::string(498, 'n')},
      {"//" + std::string(499, 'n'), std::nullopt},
      {"a\tb", std::nullopt},
      {"a\x7f", std::nullopt},
      {"caf\xc3\xa9", std::nullopt},
  });
}

TEST_F(Os2Normalise, RefusesEachReservedCharacterAnywhere) {
  for (const char c : std::string("?*<>|=[]")) {
    // The four forms put the character alone, inside a name, after a drive and in a network name,
    // so no branch for a prefix can skip the check.
    for (const std::string& name : {std::string(1, c), "a" + std::string(1, c) + "b",
                                    "D:\\x" + std::string(1, c), "//s/" + std::string(1, c)})
      EXPECT_EQ(filename_normalise(name.c_str()), nullptr) << name;
  }
}

TEST_F(Os2Normalise, PrefixIsTheDriveRecordedAtStartInLowerCase) {
  // Windows has the drives that Wine maps: C and the scratch drive S.
#if defined(FLATTEN_TARGET_OS2)
  const char other = 'E', last = 'a';
#else
  const char other = 'S', last = 'c';
#endif
  {
    // SetUp has already recorded C, so this change has no effect on names until the next
    // file_services_start.
    CurrentDrive change(other);
    EXPECT_EQ(result_of(filename_normalise("x")), "c:x");  // not yet recorded
    file_services_start();
    EXPECT_EQ(result_of(filename_normalise("x")),
              std::string(1, static_cast<char>(std::tolower(other))) + ":x");
  }
  // The drive recorded last is still the one from the block above, so the expected prefix appears
  // only if the second start replaces it.
  CurrentDrive change(last);
  file_services_start();
  EXPECT_EQ(result_of(filename_normalise("\\x")),
            std::string(1, static_cast<char>(std::tolower(last))) + ":/x");
}

TEST_F(Os2Normalise, RenormalisingTheResultKeepsIt) {
  // The empty name is the telling case: it becomes "c:", and the second pass must not add another
  // drive.
  for (const char* name : {"foo.c", "\\src\\foo.c", "D:\\x", "\\\\srv\\f", ""}) {
    const char* first = filename_normalise(name);
    ASSERT_NE(first, nullptr) << name;
    const std::string kept = first;
    EXPECT_EQ(result_of(filename_normalise(first)), kept) << name;
  }
}

#endif

}  // namespace
