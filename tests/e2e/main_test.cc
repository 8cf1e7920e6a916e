// Flattening through the built program, compared byte for byte: folds,
// virtual folds, indentation, and the limits of the folded-file format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_texts.h"
#include "tests/e2e/sandbox.h"

namespace {

const std::string ini =
    "language_create \"top\" \"#\" \"\" \"never\"\n"
    "language_create \"c\" \"//#\" \"\" \".*\\\\.c\"\n"
    "language_create \"inc\" \"@@\" \"\" \"part\\\\.inc\"\n"
    "language_create \"bare\" \"\" \"\" \".*\\\\.bare\"\n";

struct OptionCase {
  std::vector<std::string> options;
  std::string out;
};

class FlattenTest : public testing::Test {
 protected:
  void SetUp() override { box.write("flatten.ini", ini); }
  void expect(const std::vector<std::string>& arguments, const std::string& out,
              const std::string& err = "", int status = 0, const ProgramSetup& setup = {}) {
    result_expect(box.run(arguments, setup), out, err, status);
  }
  // Writes the file `name` and flattens it under each set of options, which
  // must succeed silently.
  void cases_expect(const std::string& name, const std::string& content,
                    const std::vector<OptionCase>& cases) {
    box.write(name, content);
    for (const auto& c : cases) {
      std::vector<std::string> arguments = c.options;
      arguments.push_back(name);
      const ProgramResult r = box.run(arguments);
      EXPECT_EQ(r.out, c.out) << name << " with " << c.options.size() << " options";
      EXPECT_EQ(r.err, "") << name;
      EXPECT_EQ(r.status, 0) << name;
    }
  }
  Sandbox box;
};

TEST_F(FlattenTest, FoldsUnderEachOption) {
  const std::string e = "\x1b[";
  cases_expect("ex.c", "int x;\n//#SParse args\\58;options:4\na = 1;\n//#E\n",
               {
                   {{}, "int x;\n    ... Parse args:options\n"},
                   {{"-f"}, "int x;\n    {{{ Parse args:options\n    a = 1;\n    }}}\n"},
                   {{"-F"}, "int x;\n    {{{ Parse args:options\n    a = 1;\n    }}}\n"},
                   {{"-f", "-l"}, "int x;\n    a = 1;\n"},
                   {{"-l"}, "int x;\n"},
                   {{"-f", "-a"},
                    e + "37m" + e + "37mint x;\n    " + e + "33m{{{ Parse args:options" + e +
                        "37m\n    a = 1;\n    " + e + "33m}}}" + e + "37m\n"},
               });
  cases_expect("closed.c", "//#sclosed:\nin\n//#E\nout\n",
               {
                   {{"-f"}, "... closed\nout\n"},
                   {{"-F"}, "{{{ closed\nin\n}}}\nout\n"},
                   {{"-F", "-l"}, "in\nout\n"},
               });
}

TEST_F(FlattenTest, VirtualFoldsUnderEachOption) {
  box.write("part.c", "p\n");
  cases_expect("open.c", "//#Vpart.c the part:\n",
               {
                   {{}, "::: part.c the part\n"},
                   {{"-v"}, ">>> part.c the part\np\n<<< " + box.drive_prefix() + "open.c\n"},
                   {{"-V"}, ">>> part.c the part\np\n<<< " + box.drive_prefix() + "open.c\n"},
                   {{"-v", "-l"}, "p\n"},
               });
  cases_expect("closed.c", "//#vpart.c:\n",
               {
                   {{"-v"}, "::: part.c\n"},
                   {{"-V"}, ">>> part.c\np\n<<< " + box.drive_prefix() + "closed.c\n"},
                   {{"-V", "-l"}, "p\n"},
               });
}

TEST_F(FlattenTest, HiddenFoldsAreStillChecked) {
  cases_expect("hidden.c", "//#sh:\n//#Vmissing.c:\n//#E\nend\n", {{{"-f", "-v"}, "... h\nend\n"}});
  box.write("bad.c", "before\n//#sh:\n//#Xwhat\n//#E\n");
  const std::string d = "flatten: " + box.drive_prefix();
  expect({"bad.c"}, "before\n... h\n", d + "bad.c:3: bad reserved comment\n", 1);
  box.write("open.c", "//#Sh:\n//#E\n//#E\n");
  expect({"-f", "open.c"}, "{{{ h\n}}}\n",
         d + "open.c:3: corrupt folded file, too many 'end folds'\n", 1);
  box.write("short.c", "//#Sa:\n//#sb:\nx\n");
  expect({"-f", "short.c"}, "{{{ a\n... b\n",
         d + "short.c:2: corrupt folded file, too many 'start folds'\n", 1);
  // A nested file must balance on its own.
  box.write("end.c", "//#E\n");
  box.write("in.c", "//#Sa:\n//#Vend.c:\n//#E\n");
  expect({"-f", "-v", "in.c"}, "{{{ a\n>>> end.c\n",
         d + "end.c:1: corrupt folded file, too many 'end folds'\n", 1);
}

TEST_F(FlattenTest, ReservedCommentsAreRecognisedAtTheStartOnly) {
  cases_expect("r.c", " //#Sblank first:\nx //#E\n//#Scr:2\r\n  a\r\n//#E\r\nno newline",
               {{{"-f"}, " //#Sblank first:\nx //#E\n  {{{ cr\r\n    a\r\n  }}}\r\nno newline\n"}});
  box.write("exact.c", "//#\n");
  expect({"exact.c"}, "", "flatten: " + box.drive_prefix() + "exact.c:1: bad reserved comment\n",
         1);
  // An empty reserved comment start makes every line a reserved comment.
  cases_expect("x.bare", "Sall:1\nE\n", {{{"-f"}, " {{{ all\n }}}\n"}});
  box.write("y.bare", "plain\n");
  expect({"y.bare"}, "", "flatten: " + box.drive_prefix() + "y.bare:1: bad reserved comment\n", 1);
}

// A file of CR LF lines, and the nested file it names, come out in CR LF
// throughout; a virtual fold without a ':' names its file without the CR.
TEST_F(FlattenTest, CrLfFilesComeOutInCrLf) {
  box.write("t.c", "int x;\r\n//#SParse:4\r\na = 1;\r\n//#Vpart.c\r\n//#E\r\n");
  box.write("part.c", "//#Sin part:1\r\nb\r\n//#E\r\n");
  expect({"-f", "-v", "t.c"},
         "int x;\r\n    {{{ Parse\r\n    a = 1;\r\n>>> part.c\r\n {{{ in part\r\n b\r\n "
         "}}}\r\n<<< " +
             box.drive_prefix() + "t.c\r\n    }}}\r\n");
}

// Plain lines pass whole, NUL bytes and all; a reserved comment is text,
// which its first NUL ends: no title or indentation is read after it.
TEST_F(FlattenTest, ANulByteEndsAReservedComment) {
  const std::string nul(1, '\0');
  cases_expect("n.c", "//#Sab" + nul + "cd:12\nplain" + nul + "x\n//#E\n",
               {{{"-f"}, "{{{ ab\nplain" + nul + "x\n}}}\n"}});
  cases_expect("e.c", "//#s\\65" + nul + "xyz:3\n//#E\n", {{{}, "... A\n"}});
}

TEST_F(FlattenTest, IndentationOfFoldsAndLines) {
  cases_expect("i.c",
               "//#Sa:8\nl8\n//#E\n//#Sb:9\nl9\n//#E\n//#Sc:17\nl17\n//#E\n"
               "//#Souter:8\nin8\n//#Sinner:4\nin4\n//#E\nback8\n//#E\n",
               {{{"-f"},
                 "        {{{ a\n        l8\n        }}}\n"
                 "\t {{{ b\n\t l9\n\t }}}\n"
                 "\t\t {{{ c\n\t\t l17\n\t\t }}}\n"
                 "        {{{ outer\n        in8\n    {{{ inner\n    in4\n    }}}\n"
                 "        back8\n        }}}\n"}});
}

TEST_F(FlattenTest, NestedFilesAreIndentedAndNamedFromTheIncludingFile) {
  box.write("src/main.c", "top\n//#Vinc/defs.c the definitions:2\nafter\n");
  box.write("src/inc/defs.c", "d\n//#Sfold:3\nf\n//#E\n");
  const std::string nested =
      "  >>> inc/defs.c the definitions\n  d\n     {{{ fold\n     f\n"
      "     }}}\n  <<< ";
  expect({"-f", "-v", "src/main.c"}, "top\n" + nested + box.drive_prefix() + "src/main.c\nafter\n");
  // From standard input, names are relative to the current directory.
  box.write("inc/defs.c", "d\n//#Sfold:3\nf\n//#E\n");
  ProgramSetup setup;
  setup.input = "top\n#Vinc/defs.c the definitions:2\nafter\n";
  expect({"-f", "-v", "-"}, "top\n" + nested + "\nafter\n", "", 0, setup);
}

TEST_F(FlattenTest, NestedNamesFromTheTitle) {
  box.write("my file.c", "blank\n");
  box.write("dir/x.c", "expanded\n");
  box.write("sub/part.inc", "@@Sinc:\n@@E\n");
  cases_expect("t.c", "//#Vmy' file.c more words:\n", {{{"-v", "-l"}, "blank\n"}});
  ProgramSetup setup;
  setup.input = "#V$(WHERE)/x.c:\n";
  setup.environment = {{"WHERE", "dir"}};
  expect({"-v", "-l", "-"}, "expanded\n", "", 0, setup);
  // The nested language is guessed from the word as written, not from the
  // name made relative to the including file; on Windows that is normalised
  // to c:part.inc, which the pattern does not match, as on OS/2.
  box.write("sub/main.c", "//#Vpart.inc:\n");
  expect({"-f", "-v", "-l", "sub/main.c"}, windows ? "@@Sinc:\n@@E\n" : "");
  box.write("missing.c", "x\n//#Vnone.c:\n");
  const std::string d = "flatten: " + box.drive_prefix();
  expect({"-v", "missing.c"}, "x\n>>> none.c\n",
         d + "missing.c:2: can't open file " + box.drive_prefix() + "none.c\n", 1);
  box.write("empty.c", "//#V   :\n");
  expect({"-v", "empty.c"}, ">>>    \n", d + "empty.c:1: can't open file \n", 1);
  box.write("d/long.c", "//#V" + std::string(499, 'w') + ":\n");
  expect({"-v", "-l", "d/long.c"}, "", d + "d/long.c:1: can't construct nested filename\n", 1);
}

TEST_F(FlattenTest, VirtualFoldCyclesEndTheRun) {
  box.write("self.c", "s\n//#Vself.c:\n");
  const std::string d = "flatten: " + box.drive_prefix();
  expect({"-v", "self.c"}, "s\n>>> self.c\n",
         d + "self.c:2: virtual fold cycle at " + box.drive_prefix() + "self.c\n", 1);
  // The same file under another name, through a second file.
  box.write("a.c", "a\n//#Vb.c:\n");
  box.write("b.c", "b\n//#V./a.c:\n");
  expect({"-v", "-l", "a.c"}, "a\nb\n",
         d + "b.c:2: virtual fold cycle at " + box.drive_prefix() + "./a.c\n", 1);
  // A file nested twice, one after the other, is no cycle.
  box.write("twice.c", "//#Vp.c:\n//#Vp.c:\n");
  box.write("p.c", "p\n");
  expect({"-v", "-l", "twice.c"}, "p\np\n");
  // Nor is the input nesting a file that the command line names again.
  expect({"-v", "-l", "twice.c", "p.c"}, "p\np\np\n");
}

TEST_F(FlattenTest, MillionNestedFolds) {
  constexpr int depth = 1'000'000;
  std::string content, out;
  content.reserve(depth * 11 + 8);
  for (int i = 0; i < depth; ++i) content += "//#St:\n";
  content += "x\n";
  for (int i = 0; i < depth; ++i) content += "//#E\n";
  box.write("deep.c", content);
  for (int i = 0; i < depth; ++i) out += "{{{ t\n";
  out += "x\n";
  for (int i = 0; i < depth; ++i) out += "}}}\n";
  expect({"-f", "deep.c"}, out);
}

TEST_F(FlattenTest, PlainLinesPassWhole) {
  // A Ctrl-Z too, which a text-mode read on Windows would take as the end.
  const std::string nul_line = std::string("nul\0inside //#E \x1a more", 22);
  const std::string long_line(300'000, 'L');  // beyond every buffer
  const std::string lines = std::string(500, 'a') + "\n" + std::string(501, 'b') + "\n" +
                            long_line + "\n" + nul_line + "\n";
  cases_expect(
      "p.c", lines + "//#S" + std::string(600, 't') + ":1\n" + lines + "//#E\n",
      {{{"-f"},
        lines + " {{{ " + std::string(500, 't') + "\n" + " " + std::string(500, 'a') + "\n " +
            std::string(501, 'b') + "\n " + long_line + "\n " + nul_line + "\n }}}\n"}});
}

TEST_F(FlattenTest, TitlesWithoutEnd) {
  cases_expect("t.c", "//#Sno colon 5\n//#E\n//#SA\\65\n//#E\n//#Vv\\\n",
               {{{"-f"}, "{{{ no colon 5\n}}}\n{{{ AA\n}}}\n::: v\n"}});
}

TEST_F(FlattenTest, HugeIndentationSaturates) {
  box.write("n.c", "//#sz:5\nhidden\n//#E\n");
  cases_expect("h.c",
               "a\n//#s99999999999999999999:99999999999999999999\nhidden\n//#E\n"
               "//#Vn.c:2147483647\nb\n",
               {{{"-v", "-l"}, "a\nb\n"}});
}

}  // namespace
