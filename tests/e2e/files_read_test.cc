// -M: the names of the files a run reads, in place of their text.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/program_texts.h"
#include "tests/e2e/sandbox.h"

namespace {

class FilesRead : public testing::Test {
 protected:
  void SetUp() override {
    box.write("flatten.ini",
              "language_create \"top\" \"#\" \"\" \"\"\n"
              "language_create \"c\" \"//#\" \"\" \".*\\\\.c\"\n");
    // main.c expands inc/a.h (open) twice and inc/b.h (closed); a.h
    // expands c.h beside it.
    box.write("main.c",
              "//#Vinc/a.h:0\n//#Sfold:0\n//#Vinc/a.h again:2\n//#E\n//#vinc/b.h:0\nint x;\n");
    box.write("inc/a.h", "#Vc.h:0\n");
    box.write("inc/b.h", "b\n");
    box.write("inc/c.h", "c\n");
  }
  std::string named(const std::string& name) const { return box.drive_prefix() + name + "\n"; }
  Sandbox box;
};

TEST_F(FilesRead, TheFilesThatTheOtherOptionsWouldExpandEachOnce) {
  const std::string main_c = named("main.c");
  result_expect(box.run({"-M", "main.c"}), main_c, "", 0);
  // The fold around the second virtual fold is closed: -f is needed to reach it.
  result_expect(box.run({"-M", "-v", "main.c"}), main_c + named("inc/a.h") + named("inc/c.h"), "",
                0);
  result_expect(box.run({"-M", "-V", "-F", "main.c", "main.c"}),
                main_c + named("inc/a.h") + named("inc/c.h") + named("inc/b.h"), "", 0);
}

TEST_F(FilesRead, StandardInputIsAMinusAndColourIsNoPartOfTheList) {
  ProgramSetup setup;
  setup.input = "#Vinc/b.h:0\n";
  // Standard input's nested names are relative to the current directory.
  result_expect(box.run({"-M", "-a", "-v", "-", "inc/b.h"}, setup), "-\n" + named("inc/b.h"), "",
                0);
}

TEST_F(FilesRead, ErrorsAreThoseOfTheRunWithoutIt) {
  box.write("broken.c", "//#Vmissing.h:0\n");
  const std::string message = "flatten: " + box.drive_prefix() + "broken.c:1: can't open file " +
                              box.drive_prefix() + "missing.h\n";
  result_expect(box.run({"-v", "broken.c"}), ">>> missing.h\n", message, 1);
  result_expect(box.run({"-M", "-v", "main.c", "broken.c"}),
                named("main.c") + named("inc/a.h") + named("inc/c.h") + named("broken.c"), message,
                1);
  box.write("open.c", "//#Sfold:0\n");
  result_expect(
      box.run({"-M", "open.c"}), named("open.c"),
      "flatten: " + box.drive_prefix() + "open.c:1: corrupt folded file, too many 'start folds'\n",
      1);
}

}  // namespace
