// Checks the project's own flatten.ini: it loads, and typical names get the
// language they should.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "languages/ini_file.h"
#include "tests/languages/language_test_support.h"

namespace {

// Loads the project's language definitions afresh for each test and checks them from two sides.
// One test sends file names through the guess and compares the language names that come out. The
// other goes through the loaded table and makes sure that no language's comment start is also the
// beginning of an everyday comment line. Both depend on the load in SetUp, which reads into the
// table that the tests then use.
class FlattenIni : public LanguageTest {
 protected:
  void SetUp() override {
    LanguageTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so a file that does not load is
    // reported once here and not as a long list of wrong guesses.
    ASSERT_EQ(language_file_read(table, FLATTEN_INI_PATH), 1);
  }
};

TEST_F(FlattenIni, GuessesTypicalNames) {
  // Each name is paired with the language expected for it. The names cover whole file names as
  // well as endings, with and without directories. The last ending decides in types.d.ts, and an
  // ending further inside does not count: main.c.orig is not taken for C.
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
      {"app.js", "javascript"},
      {"src/view.jsx", "javascript"},
      {"src/index.tsx", "typescript"},
      {"types.d.ts", "typescript"},
      {"Main.java", "java"},
      {"App.kt", "kotlin"},
      {"main.go", "go"},
      {"src/lib.rs", "rust"},
      {"Program.cs", "c#"},
      {"View.swift", "swift"},
      {"Main.scala", "scala"},
      {"main.dart", "dart"},
      {"build.gradle", "groovy"},
      {"index.php", "php"},
      {"style.css", "css"},
      {"theme.scss", "scss"},
      {"lib/gem.rb", "ruby"},
      {"Rakefile", "ruby"},
      {"analysis.R", "r"},
      {"solve.jl", "julia"},
      {"mix.exs", "elixir"},
      {"Setup.ps1", "powershell"},
      {".github/ci.yml", "yaml"},
      {"Cargo.toml", "toml"},
      {"Dockerfile", "dockerfile"},
      {"plugin/x.vim", "vim"},
      {"/home/ann/.vimrc", "vim"},
      {"solver.f90", "fortran"},
      {"main.adb", "ada"},
      {"server.erl", "erlang"},
      {"build.zig", "zig"},
      {"parser.mli", "ocaml"},
      {"README.md", "markdown"},
      // No pattern fits these: the default language.
      {"README", "top"},
      {"notes.txt", "top"},
      {"main.c.orig", "top"},
      {"Makefile.am", "top"},
      {"top", "top"},  // what standard input is guessed from
  };
  for (const auto& c : cases) {
    // Compares the text of the names, since equal names need not share one address. The guess is
    // made from the name alone; the files listed need not exist.
    EXPECT_STREQ(language_guess(table, options, c.name).name(), c.language) << c.name;
  }
}

// Ordinary comments, and lines of installed sources such as Perl banners and
// Doxygen group markers.
TEST_F(FlattenIni, OrdinaryCommentsAreNoReservedComments) {
  // The lines come from many comment styles on purpose, because each one is tried against every
  // language and not just the one it belongs to.
  const std::string ordinary[] = {
      "/* comment */", "/** doc */",   "/*@null@*/",    "// comment",
      "/// doc",       "//@ note",     "# comment",     "#!/bin/sh",
      "## heading",    "#@ note",      ";; comment",    "; comment",
      ";;; section",   "% comment",    "%% cell",       "-- comment",
      "--[[ block",    "---",          "--@ note",      "<!-- x -->",
      "<!--- x",       "#include <x>", "#@@@@@@@@@@@@", "#@ISA = qw(Exporter);",
      "/*@{*/",        "//@{",         "(* comment *)", "\" comment",
      "! comment",     "//@@@ banner",
  };
  for (const auto& language : table.entries) {
    const std::string start = language.comment_start();
    // An empty start would be found at the beginning of every line, and one or two characters
    // could be no more than a plain comment mark such as # or //. The assertion ends the whole
    // test at the first start that is too short.
    ASSERT_GE(start.size(), 3u) << language.name();
    for (const auto& line : ordinary) {
      // C++ keeps the start its stored files use, which such a banner begins with.
      if (line.starts_with("//@@@") && std::string_view(language.name()) == "c++") continue;
      // The line must not begin with the complete start; sharing its first characters is allowed.
      // A start of #@@, for example, would fail on the row of @ signs but not on "#@ note".
      EXPECT_FALSE(line.starts_with(start)) << language.name() << ": " << line;
    }
  }
}

}  // namespace
