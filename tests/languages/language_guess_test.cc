#include "languages/language_guess.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "files/files.h"
#include "languages/ini_file.h"
#include "regex/last_bytes.h"
#include "regex/regex.h"
#include "tests/languages/language_test_support.h"

namespace {

class Guess : public LanguageTest {
 protected:
  // Patterns are given as they stand in the table, not as ini strings.
  void add(const std::string& name, const std::string& pattern) {
    std::string escaped;
    for (char c : pattern) {
      if (c == '\\' || c == '"') escaped += '\\';
      escaped += c;
    }
    language_line_parse(table, definition(name, "#" + name, "", escaped));
  }
  std::string guessed(const char* name) { return language_guess(table, options, name).name(); }
  // Changes what the table holds for an entry's pattern behind its back.
  void pattern_replace(std::size_t index, const char* pattern) {
    int error = 0;
    CompiledPattern& slot = table.compiled[index];
    slot.regex.reset(regex_compile(pattern, 0, &error));
    ASSERT_EQ(error, 0);
    slot.ends = RegexLastBytes{};  // forgets what the old pattern ruled out
  }
};

TEST_F(Guess, WholeNameMustMatch) {
  add("c", ".*\\.c");
  add("word", "word.*");   // each path stops at its first accepting state
  add("empty", "[a-z]*");  // so this matches the empty name only
  add("bare", "main\\.h");
  add("top", "");
  struct Case {
    const char* name;
    const char* language;
    const char* os2_language = nullptr;  // when the drive makes a difference
  } const cases[] = {
      {"main.c", "c"},
      {"src/deep/main.c", "c"},
      {"a.c.c", "c"},
      {"main.cc", "top"},  // a prefix match does not count
      {"main.c/x", "top"},
      {"word", "word", "top"},  // on OS/2 the name is c:word
      {"wordy", "top"},
      {"main.h", "bare", "top"},
      {"include/main.h", "top"},  // directories are part of the name
      {"abc", "top"},
      {"src\\sub\\x.c", "c"},  // backslashes are matched as slashes
  };
  for (const auto& c : cases) {
#if defined(FLATTEN_DOS_RULES)
    const char* expected = c.os2_language ? c.os2_language : c.language;
#else
    const char* expected = c.language;
#endif
    EXPECT_EQ(guessed(c.name), expected) << c.name;
  }
}

TEST_F(Guess, FirstMatchInTableOrderWins) {
  add("first", ".*\\.c");
  add("second", ".*/x\\.c");
  add("top", "");
  EXPECT_EQ(guessed("dir/x.c"), "first");
  EXPECT_EQ(&language_guess(table, options, "dir/x.c"), &table.entries[0]);
}

TEST_F(Guess, DefaultLanguageIsTheFirstOfItsName) {
  add("top", "never");
  add("top", "nor");
  add("Top", "");
  EXPECT_EQ(&language_guess(table, options, "unknown"), &table.entries[0]);
  options.default_language = "Top";  // compared case-sensitively
  EXPECT_EQ(&language_guess(table, options, "unknown"), &table.entries[2]);
}

TEST_F(Guess, BadPatternsNeverMatchAndSayNothing) {
  add("broken", "(.*\\.c");
  add("top", "*");
  add("c", ".*\\.c");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(guessed("a.c"), "c");
  EXPECT_EQ(guessed("a.c"), "c");  // and again, from kept patterns
  options.default_language = "broken";
  EXPECT_EQ(guessed("broken"), "broken");  // still the default by name
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(Guess, RefusedNamesGoToTheDefault) {
  add("c", ".*\\.c");
  add("any", ".*~a");  // would match the names below if they were tried
  add("top", "");
  EXPECT_EQ(guessed("bad\x7f.c"), "top");
  EXPECT_EQ(guessed("tab\tname.c"), "top");
  EXPECT_EQ(guessed((std::string(501, 'x') + ".c").c_str()), "top");
}

#if !defined(FLATTEN_DOS_RULES)
// Tilde expansion is Unix only.
TEST_F(Guess, NormalisedNameIsMatchedAsItStands) {
  // A home outside the bytes a user may type is taken once by the tilde
  // expansion and must not be refused by a second normalisation.
  const char* saved = std::getenv("HOME");
  const std::string previous = saved ? saved : "";
  setenv("HOME", "/home/\xe9l\xe8ve", 1);
  add("c", "/home/.*/x\\.c");
  add("top", "");
  const std::string result = guessed("~/x.c");
  if (saved) {
    setenv("HOME", previous.c_str(), 1);
  } else {
    unsetenv("HOME");
  }
  EXPECT_EQ(result, "c");
}
#endif

TEST_F(Guess, KeptPatternsFollowTheTable) {
  add("c", ".*\\.c");
  add("top", "");
  EXPECT_EQ(guessed("x.c"), "c");
  // A new table, whose records may reuse the old addresses, must be matched
  // with its own patterns.
  table = LanguageTable{};
  add("c", ".*\\.h");
  add("top", "");
  EXPECT_EQ(guessed("x.c"), "top");
  EXPECT_EQ(guessed("x.h"), "c");
}

TEST_F(Guess, MissingDefaultEndsTheRunOnlyWhenNeeded) {
  add("c", ".*\\.c");
  EXPECT_EQ(guessed("a.c"), "c");
  EXPECT_EQ(fatal_message([&] { language_guess(table, options, "a.txt"); }),
            "cannot find default language \"top\"");
  table = LanguageTable{};
  options.default_language = "none";
  EXPECT_EQ(fatal_message([&] { language_guess(table, options, "a.c"); }),
            "cannot find default language \"none\"");
}

TEST_F(Guess, MatchTakesTheNameAsGiven) {
  add("c", ".*/x\\.c");
  const Language& c = table.entries[0];
  EXPECT_EQ(language_match("dir/x.c", c), 1);
  EXPECT_EQ(language_match("dir\\x.c", c), 0);  // no normalisation here
  EXPECT_EQ(language_match("dir/x.cc", c), 0);
}

// A back-reference pattern too complex for a name gives up instead of
// holding the run: it does not match, the next language is tried, and the
// run hears of it once per language and name, after its output so far.
TEST_F(Guess, APatternThatGivesUpDoesNotMatchAndWarnsOnce) {
  add("hostile", "[^a]*((a*)*\\2)*b");  // a drive in front on OS/2 is no help
  add("tail", ".*a");
  add("top", "");
  int flushes = 0;
  table.before_warning = [&] { ++flushes; };
  const std::string name = "zz" + std::string(494, 'a');  // room for an OS/2 drive
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(guessed(name.c_str()), "tail");
  EXPECT_EQ(guessed(name.c_str()), "tail");
  EXPECT_EQ(guessed("zab"), "hostile");  // short names are answered
  const std::string other = "z" + std::string(494, 'a');
  EXPECT_EQ(guessed(other.c_str()), "tail");
  // The message names the normalised name (on OS/2 with its drive).
  const std::string warned = filename_normalise(name.c_str());
  const std::string other_warned = filename_normalise(other.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "flatten: pattern of language hostile too complex for " + warned + "\n" +
                "flatten: pattern of language hostile too complex for " + other_warned + "\n");
  EXPECT_EQ(flushes, 2);
}

// A byte that no match of a pattern ends with rules the pattern out for
// later names ending with it, compiled or not, and for no other name.
TEST_F(Guess, KeptBytesRuleOutByTheLastByteOnly) {
  add("c", ".*\\.c");
  add("top", "");
  EXPECT_EQ(guessed("x.h"), "top");  // 'h' is kept
  EXPECT_EQ(guessed("h.c"), "c");    // compiles the pattern
  EXPECT_EQ(guessed("hh.c"), "c");
  EXPECT_EQ(guessed("c.h"), "top");
}

// A name guessed again is given its language without matching again: a
// pattern changed behind the table's back would show any new match.
TEST_F(Guess, ANameIsDecidedOnce) {
  add("c", ".*\\.c");
  add("top", "");
  EXPECT_EQ(guessed("x.h"), "top");
  EXPECT_EQ(guessed("y.c"), "c");
  pattern_replace(0, ".*\\.h");  // now matches x.h
  EXPECT_EQ(guessed("x.h"), "top");
  EXPECT_EQ(guessed("y.c"), "c");
  EXPECT_EQ(guessed("z.h"), "c");  // a new name is matched
  // A name that no pattern matched still takes the default of the options.
  add("other", "");
  options.default_language = "other";
  EXPECT_EQ(guessed("x.h"), "other");
}

// A hostile name met again and again (many virtual folds naming one file)
// costs one match per language, not one per meeting.
TEST_F(Guess, AHostileNameIsMatchedOnceForManyGuesses) {
  add("hostile", "[^a]*((a*)*\\2)*b");
  add("tail", ".*a");
  add("top", "");
  const std::string name = "zz" + std::string(494, 'a');
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(guessed(name.c_str()), "tail");
  pattern_replace(0, ".*a");  // now matches the name
  for (int i = 0; i < 5; ++i) EXPECT_EQ(guessed(name.c_str()), "tail");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "flatten: pattern of language hostile too complex for " +
                std::string(filename_normalise(name.c_str())) + "\n");
}

}  // namespace
