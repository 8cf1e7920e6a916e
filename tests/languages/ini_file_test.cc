/*
 * Checks how language definitions get from initialisation text into a LanguageTable. The LineParse
 * tests hand single lines to language_line_parse and look at the entry appended, at the lack of
 * one, or at the message that ends the run. The FileRead tests write files to a scratch directory
 * and pass them to language_file_read, whose result of 1 or 0 tells whether the file could be
 * read, whatever it defined. Both groups work on the table of the LanguageTest fixture, which
 * keeps its entries from one call to the next unless a test replaces it.
 */
#include "languages/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/languages/language_test_support.h"

namespace {

class LineParse : public LanguageTest {};

// The first case shows the decoding: the line holds two backslashes before ".c" and the pattern
// keeps one. The others show that strings may touch, that tabs, a vertical tab and a final
// carriage return count as blanks, and that text after the fourth string is ignored.
TEST_F(LineParse, ReadsTheFourFields) {
  struct Case {
    std::string line;
    std::string name, start, end, pattern;
  } const cases[] = {
      {definition("c", "/*@@", "*/", ".*\\\\.c"), "c", "/*@@", "*/", ".*\\.c"},
      {"   \tlanguage_create\t\"a\"\"b\"\"c\"\"d\"", "a", "b", "c", "d"},
      {"language_create   \"\" \"\"  \"\"   \"\"  trailing junk \"ignored\"", "", "", "", ""},
      {"language_create \"q\\\"\" \"#\" \"\" \"x\"", "q\"", "#", "", "x"},
      {"language_create\v\"a\" \"b\" \"c\" \"d\"\r", "a", "b", "c", "d"},
  };
  for (const auto& c : cases) {
    // Parsing appends to the table, so without a fresh one entries[0] would still be the first
    // case's language.
    table = LanguageTable{};
    language_line_parse(table, c.line);
    ASSERT_EQ(table.entries.size(), 1u) << c.line;
    const Language& language = table.entries[0];
    EXPECT_STREQ(language.name(), c.name.c_str()) << c.line;
    EXPECT_STREQ(language.comment_start(), c.start.c_str()) << c.line;
    EXPECT_STREQ(language.comment_end(), c.end.c_str()) << c.line;
    EXPECT_STREQ(language.pattern(), c.pattern.c_str()) << c.line;
  }
}

// The keyword alone is passed over here, yet the same word followed by a blank is a malformed
// definition in the next test: the white space is what commits the parser to reading four strings.
TEST_F(LineParse, IgnoresLinesThatAreNoDefinition) {
  const std::string cases[] = {
      "",
      "   ",
      "language_create",  // the keyword needs white space after it
      "language_create\"a\" \"b\" \"c\" \"d\"",
      "language_created \"a\" \"b\" \"c\" \"d\"",
      "xlanguage_create \"a\" \"b\" \"c\" \"d\"",
      " ; language_create is explained here",
      "LANGUAGE_CREATE \"a\" \"b\" \"c\" \"d\"",
      "[section]",
  };
  // The lines share one table, so the single size check below covers them together.
  for (const auto& line : cases) language_line_parse(table, line);
  EXPECT_EQ(table.entries.size(), 0u);
}

TEST_F(LineParse, MalformedStringsEndTheRunWithTheirOwnMessage) {
  // One character over the 500 that a field may hold.
  const std::string too_long = std::string(501, 'z');
  // The message tells which of the four strings failed first. The line with the NUL byte is given
  // its length of 32, because a std::string built from the bare literal would stop at that byte.
  struct Case {
    std::string line;
    std::string message;
  } const cases[] = {
      {"language_create ", "bad language name in initalisation file"},
      {"language_create name \"b\" \"c\" \"d\"", "bad language name in initalisation file"},
      {"language_create \"a", "bad language name in initalisation file"},
      {"language_create \"a\"", "bad reserved Cmt.Start in initalisation file"},
      {"language_create \"a\" \"b\\", "bad reserved Cmt.Start in initalisation file"},
      {"language_create \"a\" \"" + too_long + "\" \"c\" \"d\"",
       "bad reserved Cmt.Start in initalisation file"},
      {"language_create \"a\" \"b\" c", "bad reserved Cmt.End in initalisation file"},
      {"language_create \"a\" \"b\" \"c\"", "bad regular expression in initalisation file"},
      {"language_create \"a\" \"b\" \"c\" \"" + too_long + "\"",
       "bad regular expression in initalisation file"},
      // A NUL byte ends the line's text, and with it the string.
      {std::string("language_create \"a\" \"b\" \"c\0\" \"d\"", 32),
       "bad reserved Cmt.End in initalisation file"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fatal_message([&] { language_line_parse(table, c.line); }), c.message) << c.line;
  }
}

class FileRead : public LanguageTest {
 protected:
  ScratchDirectory dir;
};

TEST_F(FileRead, SkipsCommentsAndKeepsFileOrder) {
  const std::string name = dir.file("test.ini");
  file_write(name,
             "; a comment line\n"
             ";" +
                 definition("commented", "#", "", "x") + "\n" +
                 definition("one", "#@@", "", ".*\\\\.a") +
                 "\n"
                 "\n"
                 "some other text\n" +
                 definition("two", "//@@", "", ".*\\\\.b") + "\n" +
                 definition("one", "--@@", "", ".*\\\\.c"));  // no final newline
  // Three entries are expected from four definitions, since the one behind the semicolon must not
  // count. The last has no newline after it and must still be read.
  ASSERT_EQ(language_file_read(table, name.c_str()), 1);
  ASSERT_EQ(table.entries.size(), 3u);
  EXPECT_STREQ(table.entries[0].name(), "one");
  EXPECT_STREQ(table.entries[0].pattern(), ".*\\.a");
  EXPECT_STREQ(table.entries[1].name(), "two");
  EXPECT_STREQ(table.entries[2].name(), "one");  // duplicates are kept
  EXPECT_STREQ(table.entries[2].comment_start(), "--@@");
}

TEST_F(FileRead, AFileWithoutDefinitionsStillCounts) {
  const std::string name = dir.file("empty.ini");
  file_write(name, "");
  EXPECT_EQ(language_file_read(table, name.c_str()), 1);
  EXPECT_EQ(table.entries.size(), 0u);
}

TEST_F(FileRead, LongLinesAreReadWhole) {
  // 4 fields near the limit make a line of about 2000 characters; read in
  // pieces, the later pieces would be dropped or misread.
  const std::string a(500, 'a'), b(499, 'b'), c(498, 'c'), d(480, 'd');
  const std::string name = dir.file("long.ini");
  // The fields differ in letter and length, so a cut or swapped one shows up. The short definition
  // after them proves that reading resumes at the right place.
  file_write(name, definition(a, b, c, d) + "\n" + definition("next", "#", "", "n") + "\n");
  ASSERT_EQ(language_file_read(table, name.c_str()), 1);
  ASSERT_EQ(table.entries.size(), 2u);
  EXPECT_EQ(std::string(table.entries[0].name()), a);
  EXPECT_EQ(std::string(table.entries[0].comment_start()), b);
  EXPECT_EQ(std::string(table.entries[0].comment_end()), c);
  EXPECT_EQ(std::string(table.entries[0].pattern()), d);
  EXPECT_STREQ(table.entries[1].name(), "next");
}

TEST_F(FileRead, TheTableGrowsBeyondAHundred) {
  std::string text;
  for (int i = 0; i < 250; ++i) text += definition("l" + std::to_string(i), "#", "", "x") + "\n";
  const std::string name = dir.file("many.ini");
  file_write(name, text);
  ASSERT_EQ(language_file_read(table, name.c_str()), 1);
  ASSERT_EQ(table.entries.size(), 250u);
  // Entry numbers start at 0 and match the names, so l100 is the 101st language, the first beyond
  // a hundred.
  EXPECT_STREQ(table.entries[100].name(), "l100");
  EXPECT_STREQ(table.entries[249].name(), "l249");
}

TEST_F(FileRead, UnopenableOrUnreadableFilesAddNothing) {
  // An entry made beforehand shows that a failed read leaves the table as it was, neither cleared
  // nor extended.
  language_line_parse(table, definition("kept", "#", "", "x"));
  EXPECT_EQ(language_file_read(table, dir.file("missing.ini").c_str()), 0);
  EXPECT_EQ(language_file_read(table, dir.path().c_str()),
            0);  // a directory opens but cannot be read
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_STREQ(table.entries[0].name(), "kept");
}

// The message names the file and the line of the malformed definition.
TEST_F(FileRead, AMalformedDefinitionEndsTheRun) {
  const std::string name = dir.file("bad.ini");
  file_write(name,
             "; two\n" + definition("a", "#", "", "x") + "\n\nlanguage_create \"b\" \"#\" \"\"\n");
  EXPECT_EQ(fatal_message([&] { language_file_read(table, name.c_str()); }),
            name + ":4: bad regular expression in initalisation file");
}

}  // namespace
