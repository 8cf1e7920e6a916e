// The program refuses what would read back its own output or open a file
// other than the one a virtual fold names, before anything of it is read.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/sandbox.h"

namespace {

const std::string ini = "language_create \"top\" \"#\" \"\" \"never\"\n";

class GuardTest : public testing::Test {
 protected:
  void SetUp() override { box.write("flatten.ini", ini); }
  std::string read(const std::string& name) const {
    return file_read(box.directory() + "/" + name);
  }
  Sandbox box;
};

// Standard output appended to an input, or opened on it without truncation,
// would feed the run its own text; the run ends before reading that input.
TEST_F(GuardTest, AnInputThatIsTheOutputIsRefused) {
  const std::string lines = "one\ntwo\nthree\n";
  const std::string f_refused = "flatten: input file is output file " + box.drive_prefix() + "f\n";
  struct Case {
    std::vector<std::string> arguments;
    int flags;
    std::string out;  // what the output file holds afterwards
    std::string err;
  } const cases[] = {
      {{"f"}, O_APPEND, lines, f_refused},
      {{"f"}, 0, lines, f_refused},
      {{"-"}, O_APPEND, lines, "flatten: input file is output file -\n"},
      // Another input first: its text is in the file before f would be read.
      {{"g", "f"}, O_TRUNC, "other\n", f_refused},
      // A nested file that is the output.
      {{"-v", "v"},
       O_TRUNC,
       ">>> f\n",
       "flatten: " + box.drive_prefix() + "v:1: input file is output file " + box.drive_prefix() +
           "f\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    box.write("f", lines);
    box.write("g", "other\n");
    box.write("v", "#Vf:0\n");
    ProgramSetup setup;
    setup.output_path = box.directory() + "/f";
    setup.output_flags = c.flags;
    if (c.arguments.back() == "-") setup.input_path = box.directory() + "/f";
    const ProgramResult r = box.run(c.arguments, setup);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read("f"), c.out);
  }
}

// A truncated output file is empty when it is read: nothing to feed back.
TEST_F(GuardTest, ATruncatedOutputMayBeAnInput) {
  box.write("f", "one\n");
  ProgramSetup setup;
  setup.output_path = box.directory() + "/f";
  setup.output_flags = O_TRUNC;
  result_expect(box.run({"f"}, setup), "", "", 0);
  EXPECT_EQ(read("f"), "");
  // Other regular files as output are no concern of the guard.
  box.write("g", "two\n");
  box.write("out", "");
  setup.output_path = box.directory() + "/out";
  setup.output_flags = O_APPEND;
  result_expect(box.run({"g", "g"}, setup), "", "", 0);
  EXPECT_EQ(read("out"), "two\ntwo\n");
  // Under -M too, as without it: the list is written after the file is read.
  box.write("f", "one\n");
  setup.output_path = box.directory() + "/f";
  setup.output_flags = O_TRUNC;
  result_expect(box.run({"-M", "f"}, setup), "", "", 0);
  EXPECT_EQ(read("f"), box.drive_prefix() + "f\n");
  // The text that -M does not write still counts: a run refused without -M
  // is refused with it.
  const std::string refused = "flatten: input file is output file " + box.drive_prefix() + "f\n";
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"g", "f"}, {"-a", "f"}}) {
    SCOPED_TRACE(arguments.front());
    result_expect(box.run(arguments, setup), "", refused, 1);
    std::vector<std::string> listed = arguments;
    listed.insert(listed.begin(), "-M");
    result_expect(box.run(listed, setup), "", refused, 1);
  }
}

// A nested name cut at the limit, by its expansion or by the title's own
// limit, would name another file: the name can't be constructed.
TEST_F(GuardTest, ACutNestedNameOpensNothing) {
  box.write("x.txt", "WRONG\n");
  box.write("inc.txt", "#Vx.txt$(HUGE):0\n");
  ProgramSetup setup;
  setup.environment = {{"HUGE", std::string(600, 'z')}};
  result_expect(box.run({"-v", "-l", "inc.txt"}, setup), "",
                "flatten: " + box.drive_prefix() + "inc.txt:1: can't construct nested filename\n",
                1);

  // A word of more than 500 characters whose first 500 name a file: the
  // title is cut in the middle of the word.
  std::string cut;
  while (cut.size() < 498) cut += "d/";
  cut += "xy";
  box.write(cut, "WRONG\n");
  box.write("long.txt", "#V" + cut + std::string(100, 'q') + ":0\n");
  result_expect(box.run({"-v", "-l", "long.txt"}), "",
                "flatten: " + box.drive_prefix() + "long.txt:1: can't construct nested filename\n",
                1);
  // A word that ends within the limit, in a title that does not, is whole.
  box.write("short.txt", "#Vx.txt " + std::string(600, 'q') + ":0\n");
  result_expect(box.run({"-v", "-l", "short.txt"}), "WRONG\n", "", 0);
  // So is one that a decoded code 0 ends, in a title cut later.
  box.write("zero.txt", "#Vx.txt\\0;" + std::string(600, 'q') + ":0\n");
  result_expect(box.run({"-v", "-l", "zero.txt"}), "WRONG\n", "", 0);
}

// A first word that ends exactly at the title's limit is whole, whatever
// follows it in the title; the limit refuses only a word that goes on past
// it, and a title of white space alone names no file, however long.
TEST_F(GuardTest, AWordEndingAtTheLimitIsWhole) {
  std::string name;
  while (name.size() < 498) name += "d/";
  name += "xy";
  const std::string shorter = name.substr(0, name.size() - 1);
  box.write(shorter + "'", "WRONG\n");
  const std::string at = "flatten: " + box.drive_prefix() + "t.txt:1: ";
  const std::string refused = at + "can't construct nested filename\n";
  struct Case {
    std::string title;
    std::string out;
    std::string err;
  } const cases[] = {
#if !defined(FLATTEN_DOS_RULES)
    // A 500-character name fits only where names carry no drive.
    {name + " more words", "RIGHT\n", ""},
    {name + "\tmore", "RIGHT\n", ""},
#endif
    {name + "q more", "", refused},
    // The quote at the limit takes the blank after it into the word.
    {shorter + "' more", "", refused},
    {std::string(600, ' '), "", at + "can't open file \n"},
  };
  box.write(name, "RIGHT\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.substr(c.title.size() - 8));
    box.write("t.txt", "#V" + c.title + ":0\n");
    const ProgramResult r = box.run({"-v", "-l", "t.txt"});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
  }
}

}  // namespace
