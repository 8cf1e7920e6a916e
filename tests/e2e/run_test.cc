// The program as a whole: command line, run sequence, messages and exit
// status, compared byte for byte.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/e2e/program_texts.h"
#include "tests/e2e/sandbox.h"

namespace {

const std::string ini =
    "; languages of the tests\n"
    "language_create \"top\" \"#\" \"\" \"never\"\n"
    "language_create \"c\" \"//#\" \"\" \".*\\\\.c\"\n";

const std::string listing =
    "\n"
    "Name         Cmt.Start    Cmt.End      Regular Expression\n"
    "----         ---------    -------      ------------------\n"
    "top          #                         never\n"
    "c            //#                       .*\\.c\n"
    "\n"
    "2 languages, default language is \"top\"\n";

// A small folded C file and its flattening without options.
const std::string a_c = "int a;\n//#Sbody:2\na = 1;\n//#E\n";
const std::string a_out = "int a;\n  ... body\n";
const std::string a_f = "int a;\n  {{{ body\n  a = 1;\n  }}}\n";

class RunTest : public testing::Test {
 protected:
  void SetUp() override {
    box.write("flatten.ini", ini);
    box.write("a.c", a_c);
  }
  Sandbox box;
};

TEST_F(RunTest, UsageErrorsWriteUsageOnlyToStandardError) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"-x"}, {"-i"}, {"-f", "-d"}, {"-a", "-q", "a.c"}, {"-K", "a.c"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.empty() ? "no arguments" : arguments.back());
    result_expect(box.run(arguments), "", usage_text, 1);
  }
}

// A Windows program always gets its name: the command line holds it.
#if !defined(FLATTEN_TARGET_WINDOWS)
TEST_F(RunTest, AnEmptyArgumentVectorIsAUsageError) {
  ProgramSetup setup;
  setup.no_program_name = true;
  const ProgramResult r = box.run({}, setup);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("usage: flatten ")) << r.err;
  EXPECT_EQ(r.status, 1);
}
#endif

TEST_F(RunTest, ListingAloneReadsNoInput) {
  ProgramSetup setup;
  setup.input = "#Sx:\n";
  result_expect(box.run({"-r"}, setup), listing, "", 0);
  result_expect(box.run({"-r", "-a"}, setup), normal + normal + listing, "", 0);
}

TEST_F(RunTest, OptionsAloneWriteOnlyTheStartEscapes) {
  result_expect(box.run({"-f"}), "", "", 0);
  result_expect(box.run({"-a", "-f"}), normal + normal, "", 0);
}

TEST_F(RunTest, OnlyTheOptionLetterCounts) {
  result_expect(box.run({"-fv", "a.c"}), a_f, "", 0);
  box.write("other.ini", "language_create \"top\" \"#\" \"\" \"x\"\n");
  const std::string other =
      "\nName         Cmt.Start    Cmt.End      Regular Expression\n"
      "----         ---------    -------      ------------------\n"
      "top          #                         x\n"
      "\n1 languages, default language is \"top\"\n";
  // -ifoo takes the next argument as its value, leaving no input.
  result_expect(box.run({"-r", "-ifoo", "other.ini"}), other, "", 0);
}

// Only the exact words, as the first argument, answer; anything else that
// begins with two dashes still ends the options.
TEST_F(RunTest, HelpAndVersion) {
  result_expect(box.run({"--help"}), usage_text, "", 0);
  result_expect(box.run({"--version"}), version_text, "", 0);
  // What follows is not looked at.
  result_expect(box.run({"--help", "-x", "a.c"}), usage_text, "", 0);
  result_expect(box.run({"--version", "--help"}), version_text, "", 0);
  box.write("--help", "a file\n");
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--helpx", "a.c"},
                                                    {"--hel", "a.c"},
                                                    {"--Help", "a.c"},
                                                    {"--version=1", "a.c"},
                                                    {"-f", "--help", "a.c"}})
    result_expect(box.run(arguments), arguments[0] == "-f" ? a_f : a_out, "", 0);
  result_expect(box.run({"a.c", "--help"}), a_out + "a file\n", "", 0);
  result_expect(box.run({"--", "--help"}), "a file\n", "", 0);
  result_expect(box.run({"-h"}), "", usage_text, 1);
}

TEST_F(RunTest, EndOfOptionsAndInputsThatLookLikeOptions) {
  box.write("-f", "minus f\n");
  result_expect(box.run({"--", "-f"}), "minus f\n", "", 0);
  result_expect(box.run({"--word", "a.c"}), a_out, "", 0);
  result_expect(box.run({"a.c", "-f"}), a_out + "minus f\n", "", 0);
  result_expect(box.run({"a.c", "-x"}), a_out,
                "flatten: can't open file " + box.drive_prefix() + "-x\n", 1);
}

TEST_F(RunTest, StandardInputUsesTheDefaultLanguageAndIsReadOnce) {
  ProgramSetup setup;
  setup.input = "#Sin:1\nx\n#E\n";
  result_expect(box.run({"-f", "-", "-"}, setup), " {{{ in\n x\n }}}\n", "", 0);
  result_expect(box.run({"-f", "-", "a.c", "-"}, setup), " {{{ in\n x\n }}}\n" + a_f, "", 0);
  result_expect(box.run({"-f", "-d", "nope", "-"}, setup), "",
                "flatten: cannot find default language \"nope\"\n", 1);
  // The default language's name is guessed like a file name.
  setup.input = "//#Sc:\n//#E\n";
  result_expect(box.run({"-f", "-d", "x.c", "-"}, setup), "{{{ c\n}}}\n", "", 0);
}

TEST_F(RunTest, ExplicitColourIgnoresTheTerminal) {
  const std::string coloured = normal + normal + "int a;\n  " + fold + "... body" + normal + "\n";
  result_expect(box.run({"-a", "a.c"}), coloured, "", 0);
  result_expect(box.run({"-A", "-a", "a.c"}), coloured, "", 0);
#if !defined(FLATTEN_TARGET_WINDOWS)
  if (!terminal_available()) GTEST_SKIP() << "no pseudo-terminal";
  ProgramSetup terminal;
  terminal.output_terminal = true;
  terminal.environment = {{"TERM", "xterm"}};
  result_expect(box.run({"-A", "a.c"}, terminal), a_out, "", 0);
  result_expect(box.run({"-a", "-A", "a.c"}, terminal), a_out, "", 0);
#endif
}

// Windows decides on a console, which only the file layer's tests give.
#if !defined(FLATTEN_TARGET_WINDOWS)
TEST_F(RunTest, AutomaticColourNeedsAColourTerminal) {
  if (!terminal_available()) GTEST_SKIP() << "no pseudo-terminal";
  const std::string coloured = normal + normal + "int a;\n  " + fold + "... body" + normal + "\n";
  struct Case {
    bool terminal;
    const char* term;
    bool colour;
  } cases[] = {
      {true, "xterm-256color", true}, {true, "vt220", true},  {true, "linux", true},
      {true, "screen", false},        {true, nullptr, false}, {false, "xterm", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "TERM unset");
    ProgramSetup setup;
    setup.output_terminal = c.terminal;
    if (c.term) setup.environment = {{"TERM", c.term}};
    result_expect(box.run({"a.c"}, setup), c.colour ? coloured : a_out, "", 0);
  }
}
#endif

TEST_F(RunTest, FileNamesAreNormalisedOrRefused) {
  box.write("sub/b.c", "b\n");
  result_expect(box.run({"sub\\b.c"}), "b\n", "", 0);
  result_expect(box.run({"sub\\none.c"}), "",
                "flatten: can't open file " + box.drive_prefix() + "sub/none.c\n", 1);
  result_expect(box.run({"a.c", std::string("bad\x01name")}), a_out,
                std::string("flatten: bad filename bad\x01name\n"), 1);
  // A message longer than 256 characters is written whole.
  const std::string long_name(600, 'n');
  result_expect(box.run({long_name}), "", "flatten: bad filename " + long_name + "\n", 1);
}

TEST_F(RunTest, ReadErrorsAreNotTheEndOfInput) {
  std::filesystem::create_directory(box.directory() + "/dir.c");
  // Windows opens no directory as a stream at all.
  const std::string failure = windows ? "flatten: can't open file " + box.drive_prefix() + "dir.c\n"
                                      : "flatten: can't read file dir.c\n";
  result_expect(box.run({"a.c", "dir.c", "a.c"}), a_out, failure, 1);
  // A nested file is told of at the virtual fold that names it.
  box.write("nests.c", "n\n//#Vdir.c:\n");
  result_expect(box.run({"-v", "nests.c"}), "n\n>>> dir.c\n",
                "flatten: " + box.drive_prefix() + "nests.c:2: " + failure.substr(9), 1);
  if (windows) return;  // nor can standard input be a directory there
  ProgramSetup setup;
  setup.input_path = box.directory();
  result_expect(box.run({"-"}, setup), "", "flatten: can't read file -\n", 1);
}

#if !defined(FLATTEN_TARGET_WINDOWS)
// Windows has neither a full device nor SIGPIPE.
TEST_F(RunTest, WriteErrorsFailTheRun) {
  ProgramSetup full;
  full.output_path = "/dev/full";
  result_expect(box.run({"a.c"}, full), "", "flatten: can't write output\n", 1);
  result_expect(box.run({"-r"}, full), "", "flatten: can't write output\n", 1);
  result_expect(box.run({"--help"}, full), "", "flatten: can't write output\n", 1);
  result_expect(box.run({"--version"}, full), "", "flatten: can't write output\n", 1);
  // A message that ends the run comes first; the output still fails after it.
  result_expect(box.run({"a.c", "none.c"}, full), "",
                "flatten: can't open file none.c\nflatten: can't write output\n", 1);
}

TEST_F(RunTest, BrokenPipeEndsTheRunBySignal) {
  ProgramSetup setup;
  setup.output_broken_pipe = true;
  result_expect(box.run({"a.c"}, setup), "", "", 128 + SIGPIPE);
}
#endif

TEST_F(RunTest, InitialisationFileSearch) {
  box.write("empty.ini", "; nothing here\n");
  result_expect(box.run({"-i", "none.ini", "a.c"}), a_out,
                "flatten: can't find user initialisation file " + box.drive_prefix() + "none.ini\n",
                0);
  std::filesystem::create_directory(box.directory() + "/dir.ini");
  result_expect(box.run({"-i", "dir.ini", "a.c"}), a_out,
                "flatten: can't find user initialisation file " + box.drive_prefix() + "dir.ini\n",
                0);
  result_expect(box.run({"-i", "empty.ini", "a.c"}), "",
                "flatten: cannot find default language \"top\"\n", 1);
  // The rc file in the home directory comes before the current directory's;
  // the DOS-family rules have no rc file.
  box.write(".flattenrc", "language_create \"top\" \"//#\" \"\" \"never\"\n");
  ProgramSetup setup;
  setup.input = "//#Sx:\n//#E\n";
  result_expect(box.run({"-f", "-"}, setup), windows ? setup.input : "{{{ x\n}}}\n", "", 0);
  std::remove((box.directory() + "/.flattenrc").c_str());
  std::remove((box.directory() + "/flatten.ini").c_str());
  result_expect(box.run({"a.c"}), "", "flatten: can't find default or ZO's initialisation file\n",
                1);
  box.write("zo.ini", ini);
  result_expect(box.run({"a.c"}), a_out, "", 0);
}

TEST_F(RunTest, MissingDefaultLanguageOnlyWhenNeeded) {
  box.write("x.txt", "text\n");
  result_expect(box.run({"-d", "nope", "a.c"}), a_out, "", 0);
  result_expect(box.run({"-d", "nope", "a.c", "x.txt"}), a_out,
                "flatten: cannot find default language \"nope\"\n", 1);
  // The file is opened before its language is needed.
  result_expect(box.run({"-d", "nope", "none.txt"}), "",
                "flatten: can't open file " + box.drive_prefix() + "none.txt\n", 1);
}

// A file that many virtual folds name is given its language once: a pattern
// that gives up on its name is warned about once.
TEST_F(RunTest, AHostileNameIsWarnedAboutOnce) {
  box.write("hostile.ini",
            "language_create \"top\" \"#\" \"\" \"\"\n"
            "language_create \"h\" \"@H@\" \"\" \"[^a]*((a*)*\\\\2)*b\"\n");
  const std::string name = "zz" + std::string(150, 'a');  // short enough for Windows
  box.write(name, "nested\n");
  std::string folds;
  for (int i = 0; i < 20; ++i) folds += "#V" + name + ":0\n";
  box.write("main.txt", folds);
  std::string expected;
  for (int i = 0; i < 20; ++i) {
    expected += ">>> " + name + "\nnested\n<<< " + box.drive_prefix() + "main.txt\n";
  }
  result_expect(box.run({"-i", "hostile.ini", "-v", "main.txt"}), expected,
                "flatten: " + box.drive_prefix() +
                    "main.txt:1: pattern of language h too complex for " + box.drive_prefix() +
                    name + "\n",
                0);
}

std::string source_file_read(const std::string& name) {
  std::ifstream file(std::string(FLATTEN_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  EXPECT_TRUE(file.good()) << name;
  return content.str();
}

// The example of the repository, with the repository's own languages, found
// as the current directory's flatten.ini.
TEST(Example, FlattensWithTheProjectsLanguages) {
  Sandbox box;
  box.write("flatten.ini", source_file_read("flatten.ini"));
  box.write("examples/main.c", source_file_read("examples/main.c"));
  box.write("examples/defs.h", source_file_read("examples/defs.h"));
  const ProgramResult r = box.run({"-f", "-v", "examples/main.c"});
  // The example's golden text, written for a run beside main.c; here the
  // including file is named from one folder up.
  std::string expected = source_file_read("examples/main.c.flattened");
  const std::string back = "<<< main.c\n";
  const std::size_t at = expected.find(back);
  ASSERT_NE(at, std::string::npos);
  expected.replace(at, back.size(), "<<< " + box.drive_prefix() + "examples/main.c\n");
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
