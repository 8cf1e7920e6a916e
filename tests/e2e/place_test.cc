// Every message about a line of a file begins with the file's name and the
// line's number, "flatten: name:line: message", as compilers and grep -n
// write them; messages about no line keep their form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/program_texts.h"
#include "tests/e2e/sandbox.h"

namespace {

struct BrokenCase {
  std::string what;
  std::vector<std::pair<std::string, std::string>> files;  // written before the run
  std::vector<std::string> arguments;
  std::string input;  // standard input
  std::string err;    // the whole of standard error; "@" stands for the drive prefix
};

TEST(PlaceTest, BrokenInputsAreToldAtTheirLine) {
  const std::string ini =
      "language_create \"top\" \"#\" \"\" \"never\"\n"
      "language_create \"c\" \"//#\" \"\" \".*\\\\.[ch]\"\n";
  const std::string big(300'000, 'b');  // lines longer than the reader's block
  std::string chain;                    // deeper than the files that keep their blocks
  const BrokenCase cases[] = {
      {"bad kind letter",
       {{"a.c", "int a;\n\n//#Qx\n"}},
       {"a.c"},
       "",
       "@a.c:3: bad reserved comment"},
      {"the start alone", {{"a.c", "//#\n"}}, {"-f", "a.c"}, "", "@a.c:1: bad reserved comment"},
      {"fold end at the top",
       {{"a.c", "//#Sf:\n//#E\nx\n//#E\n"}},
       {"a.c"},
       "",
       "@a.c:4: corrupt folded file, too many 'end folds'"},
      {"fold left open: told at its start",
       {{"a.c", "x\n//#Souter:\n//#Sinner:\ny\n//#E\nz\n"}},
       {"-f", "a.c"},
       "",
       "@a.c:2: corrupt folded file, too many 'start folds'"},
      {"inside a hidden fold",
       {{"a.c", "x\n//#sh:\n//#sk:\n//#E\n//#X\n//#E\n"}},
       {"a.c"},
       "",
       "@a.c:5: bad reserved comment"},
      {"lines longer than a block",
       {{"a.c", big + "\n//#S" + big + ":2\n" + big + "\n//#E\n" + big + "\n//#E\n"}},
       {"a.c"},
       "",
       "@a.c:6: corrupt folded file, too many 'end folds'"},
      {"in a nested file",
       {{"a.c", "a\n//#Vn.h:\n"}, {"n.h", "n\n\n//#E\n"}},
       {"-v", "a.c"},
       "",
       "@n.h:3: corrupt folded file, too many 'end folds'"},
      {"after a nested file",
       {{"a.c", "a\n//#Vn.h:\n//#X\n"}, {"n.h", "n\n"}},
       {"-v", "a.c"},
       "",
       "@a.c:3: bad reserved comment"},
      {"a nested file that is missing",
       {{"a.c", "a\nb\n//#Vnone.h:\n"}},
       {"-v", "a.c"},
       "",
       "@a.c:3: can't open file @none.h"},
      {"a nested name too long",
       {{"d/a.c", "\n//#V" + std::string(499, 'w') + ":\n"}},
       {"-v", "d/a.c"},
       "",
       "@d/a.c:2: can't construct nested filename"},
      {"a cycle",
       {{"a.c", "a\n//#Vb.c:\n"}, {"b.c", "\n\nb\n//#Va.c:\n"}},
       {"-v", "a.c"},
       "",
       "@b.c:4: virtual fold cycle at @a.c"},
      {"a nested file without a language",
       {{"a.c", "x\n//#Vn.txt:\n"}, {"n.txt", "n\n"}},
       {"-d", "nope", "-v", "a.c"},
       "",
       "@a.c:2: cannot find default language \"nope\""},
      {"standard input",
       {},
       {"-f", "-"},
       "a\n#Sf:\nb\n",
       "-:2: corrupt folded file, too many 'start folds'"},
      {"a nested file of standard input",
       {},
       {"-v", "-"},
       "#Vnone.h:\n",
       "-:1: can't open file @none.h"},
      {"the initialisation file",
       {{"bad.ini",
         "; languages\nlanguage_create \"a\" \"#\" \"\" \"x\"\nlanguage_create \"b\" \"#\" \"c\n"}},
       {"-i", "bad.ini", "a.c"},
       "",
       "@bad.ini:3: bad reserved Cmt.End in initalisation file"},
      // No line is read: the form is kept.
      {"an input that is missing", {}, {"none.c"}, "", "can't open file @none.c"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    Sandbox box;
    box.write("flatten.ini", ini);
    for (const auto& [name, text] : c.files) box.write(name, text);
    ProgramSetup setup;
    setup.input = c.input;
    std::string err = "flatten: " + c.err + "\n";
    for (std::size_t at = err.find('@'); at != std::string::npos; at = err.find('@', at)) {
      err.replace(at, 1, box.drive_prefix());
      at += box.drive_prefix().size();
    }
    const ProgramResult r = box.run(c.arguments, setup);
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.status, 1);
  }
}

// A nested file whose including files gave their blocks back while it was
// read: each goes on counting from where it stopped.
TEST(PlaceTest, LinesAreCountedAcrossADeepChain) {
  Sandbox box;
  box.write("flatten.ini", "language_create \"top\" \"#\" \"\" \"never\"\n");
  constexpr int depth = 8;
  for (int level = 0; level < depth; ++level) {
    const std::string next = "f" + std::to_string(level + 1) + ".txt";
    box.write("f" + std::to_string(level) + ".txt",
              "a\nb\n#V" + next + ":0\nc\n" + (level == 5 ? "#X\n" : "d\n"));
  }
  box.write("f" + std::to_string(depth) + ".txt", "last\n");
  const ProgramResult r = box.run({"-v", "-l", "f0.txt"});
  EXPECT_EQ(r.err, "flatten: " + box.drive_prefix() + "f5.txt:5: bad reserved comment\n");
}

}  // namespace
