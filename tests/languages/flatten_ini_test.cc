// Checks the project's own flatten.ini: it loads, and typical names get the
// language they should.
#include <gtest/gtest.h>

#include <string>

#include "languages/ini_file.h"
#include "tests/languages/language_test_support.h"

namespace {

class FlattenIni : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    ASSERT_EQ(language_file_read(table, FLATTEN_INI_PATH), 1);
  }
};

TEST_F(FlattenIni, GuessesTypicalNames) {
  struct Case {
    const char* name;
    const char* language;
  } const cases[] = {
      {"main.c", "c"},
      {"include/flatten.h", "c"},
      {"src/x.cc", "c++"},
      {"/usr/include/c++/vector.hpp", "c++"},
      {"lib.cpp", "c++"},
      {"Makefile", "make"},
      {"sub/dir/makefile", "make"},
      {"GNUmakefile", "make"},
      {"rules.mk", "make"},
      {"c:Makefile", "make"},  // an OS/2 name with its drive
      {"d:/src/makefile", "make"},
      {"CMakeLists.txt", "cmake"},
      {"tests/CMakeLists.txt", "cmake"},
      {"build.sh", "shell"},
      {"tools/run.bash", "shell"},
      {"/home/ann/.bashrc", "shell"},
      {"a.py", "python"},
      {"gui.pyw", "python"},
      {"script.pl", "perl"},
      {"Lib/Module.pm", "perl"},
      {"init.el", "lisp"},
      {"prog.lisp", "lisp"},
      {"paper.tex", "tex"},
      {"schema.sql", "sql"},
      {"conf.lua", "lua"},
      {"Main.hs", "haskell"},
      {"index.html", "html"},
      {"page.htm", "html"},
      {"data.xml", "xml"},
      {"icon.svg", "xml"},
      {"flatten.ini", "ini"},
      // No pattern fits these: the default language.
      {"README", "top"},
      {"notes.txt", "top"},
      {"main.c.orig", "top"},
      {"Makefile.am", "top"},
      {"top", "top"},  // what standard input is guessed from
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(language_guess(table, options, c.name).name(), c.language) << c.name;
  }
}

// Ordinary comments, and lines of installed sources such as Perl banners and
// Doxygen group markers.
TEST_F(FlattenIni, OrdinaryCommentsAreNoReservedComments) {
  const std::string ordinary[] = {
      "/* comment */", "/** doc */",   "/*@null@*/",    "// comment",
      "/// doc",       "//@ note",     "# comment",     "#!/bin/sh",
      "## heading",    "#@ note",      ";; comment",    "; comment",
      ";;; section",   "% comment",    "%% cell",       "-- comment",
      "--[[ block",    "---",          "--@ note",      "<!-- x -->",
      "<!--- x",       "#include <x>", "#@@@@@@@@@@@@", "#@ISA = qw(Exporter);",
      "/*@{*/",        "//@{",
  };
  for (const auto& language : table.entries) {
    const std::string start = language.comment_start();
    ASSERT_GE(start.size(), 3u) << language.name();
    for (const auto& line : ordinary) {
      EXPECT_FALSE(line.starts_with(start)) << language.name() << ": " << line;
    }
  }
}

}  // namespace
