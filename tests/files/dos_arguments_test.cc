// The DOS-family wildcard rule on its own, with and without case-blind
// letters and drive letters: the OS/2 stand-in uses neither, Windows both.
#include "files/dos_arguments.h"

#include <gtest/gtest.h>

namespace {

TEST(DosWildcardMatch, Table) {
  struct Case {
    const char* pattern;
    const char* name;
    bool exact;  // with letters compared as they are
    bool blind;  // with letters compared without regard to case
  } const cases[] = {
      {"*.c", "a.c", true, true},
      {"*.c", "A.C", false, true},
      {"*.C", "a.c", false, true},
      {"a?c", "abc", true, true},
      {"a?c", "ac", false, false},
      {"*", "", true, true},
      {"", "", true, true},
      {"", "a", false, false},
      {"a*", "a", true, true},
      {"*b*", "aXbY", true, true},
      {"*B*", "aXbY", false, true},
      // The last '*' backs up as far as it must.
      {"*ab", "aab", true, true},
      {"*ab*cd", "abxabycd", true, true},
      {"*a*b", "aaaaaac", false, false},
      {"a*b*c", "abcbc", true, true},
      // A '*' in the pattern is no literal: it also matches a '*' in a name.
      {"x*", "x*y", true, true},
      {"*?", "", false, false},
      {"??", "a", false, false},
      // Only letters lose their case; other bytes compare as they are.
      {"[", "{", false, false},
      {"\xe9", "\xc9", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name, false), c.exact) << c.pattern << " " << c.name;
    EXPECT_EQ(dos_wildcard_match(c.pattern, c.name, true), c.blind) << c.pattern << " " << c.name;
  }
}

TEST(DosArgumentSplit, Table) {
  struct Case {
    const char* argument;
    bool drive_letters;
    bool split;  // false: the directory part holds a wildcard
    const char* directory;
    const char* pattern;
  } const cases[] = {
      {"*.c", false, true, "", "*.c"},
      {"src/*.c", false, true, "src/", "*.c"},
      {"src\\sub/*.c", false, true, "src\\sub/", "*.c"},
      {"a/b\\*.c", false, true, "a/b\\", "*.c"},
      {"c:x*", false, true, "", "c:x*"},
      {"c:x*", true, true, "c:", "x*"},
      {"c:\\x*", true, true, "c:\\", "x*"},
      {"?:x", true, false, "", ""},
      {"*/x.c", false, false, "", ""},
      {"s*c/x?", true, false, "", ""},
      {"/", false, true, "/", ""},
  };
  for (const Case& c : cases) {
    const auto parts = dos_argument_split(c.argument, c.drive_letters);
    ASSERT_EQ(parts.has_value(), c.split) << c.argument;
    if (!parts) continue;
    EXPECT_EQ(parts->directory, c.directory) << c.argument;
    EXPECT_EQ(parts->pattern, c.pattern) << c.argument;
  }
}

}  // namespace
