// Where the programs of the flavours part ways, run through the built program
// of each: the colour decision, the wildcard expansion of arguments, and a
// directory as the name of an including file. The OS/2 program also gets the
// common cases that need no drive letter here.
#include <gtest/gtest.h>
#if !defined(FLATTEN_TARGET_OS2) && !defined(FLATTEN_TARGET_WINDOWS)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/program_texts.h"
#include "tests/e2e/sandbox.h"

namespace {

// Windows follows the OS/2 rules here, on its own drives.
#if defined(FLATTEN_TARGET_OS2) || defined(FLATTEN_TARGET_WINDOWS)
constexpr bool os2 = true;
#else
constexpr bool os2 = false;
#endif
const std::string ini =
    "language_create \"top\" \"#\" \"\" \"never\"\n"
    "language_create \"c\" \"//#\" \"\" \".*\\\\.c\"\n";

class FlavourTest : public testing::Test {
 protected:
  void SetUp() override { box.write("flatten.ini", ini); }
  Sandbox box;
};

TEST_F(FlavourTest, ColourDecision) {
  ProgramSetup setup;
  setup.input = "#Sbody:2\nx\n#E\n";
  const std::string plain = "  ... body\n";
  const std::string coloured = normal + normal + "  " + fold + "... body" + normal + "\n";
  setup.environment = {{"TERM", "xterm"}};
  result_expect(box.run({"-"}, setup), plain, "", 0);  // a file is no terminal anywhere
  setup.environment = {{"NO_COLOR", "1"}};
  result_expect(box.run({"-a", "-"}, setup), coloured, "", 0);  // -a wins over NO_COLOR

#if !defined(FLATTEN_TARGET_WINDOWS)
  if (!terminal_available()) GTEST_SKIP() << "no pseudo-terminal";
  // On OS/2 any character device gets colour, whatever TERM says.
  struct Case {
    const char* term;
    bool unix_colour;
  } const cases[] = {{"xterm", true}, {"vt100", true}, {"screen", false}, {nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "TERM unset");
    setup.output_terminal = true;
    setup.environment.clear();
    if (c.term) setup.environment = {{"TERM", c.term}};
    result_expect(box.run({"-"}, setup), os2 || c.unix_colour ? coloured : plain, "", 0);
    result_expect(box.run({"-A", "-"}, setup), plain, "", 0);
    // A non-empty NO_COLOR refuses the automatic colour; an empty one does not.
    setup.environment.emplace_back("NO_COLOR", "");
    result_expect(box.run({"-"}, setup), os2 || c.unix_colour ? coloured : plain, "", 0);
    setup.environment.back().second = "1";
    result_expect(box.run({"-"}, setup), plain, "", 0);
    result_expect(box.run({"-a", "-"}, setup), coloured, "", 0);
  }
#endif
}

// The Unix programs take the arguments as the shell left them; the OS/2 and
// Windows programs expand them themselves. The OS/2 names get the current
// drive, so the sandbox mirrors every file under c: as well, as drive C
// would show it on OS/2. Windows lists without regard to case: B.c is the
// file b.c there, and .hidden.c is hidden.
TEST_F(FlavourTest, WildcardArguments) {
  for (const std::string root : {"", windows ? "" : "c:"}) {
    box.write(root + "src/b.c", "b\n");
    box.write(root + "src/a.c", "a\n");
    box.write(root + "src/B.c", "B\n");
    box.write(root + "src/x.h", "h\n");
    box.write(root + "src/.hidden.c", "hidden\n");
    std::filesystem::create_directories(box.directory() + "/" + root + "src/dir.c");
  }
  struct Case {
    std::vector<std::string> arguments;
    std::string os2_out, os2_err;
    int os2_status;
    std::string unix_out, unix_err;  // always with status 1
    std::string windows_out = {};    // when not os2_out
  } const cases[] = {
      // Files only, in byte order, upper case first.
      {{"src/*.c"}, "B\na\nb\n", "", 0, "", "can't open file src/*.c", "a\nB\n"},
      {{"src/?.c", "src/x.?"}, "B\na\nb\nh\n", "", 0, "", "can't open file src/?.c", "a\nB\nh\n"},
      // Unchanged when nothing matches or a quotation mark comes first; the
      // OS/2 rules then refuse the name for its wildcard.
      {{"src/*.none"}, "", "bad filename src/*.none", 1, "", "can't open file src/*.none"},
      {{"\"src/*.c"}, "", "bad filename \"src/*.c", 1, "", "can't open file \"src/*.c"},
      {{"src/a.c", "src/*.none"},
       "a\n",
       "bad filename src/*.none",
       1,
       "a\n",
       "can't open file src/*.none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    const ProgramResult r = box.run(c.arguments);
    if (os2) {
      result_expect(r, windows && !c.windows_out.empty() ? c.windows_out : c.os2_out,
                    c.os2_err.empty() ? "" : "flatten: " + c.os2_err + "\n", c.os2_status);
    } else {
      result_expect(r, c.unix_out, "flatten: " + c.unix_err + "\n", 1);
    }
  }
}

// Unix names are bytes: UTF-8 names are taken as inputs, as -i files and as
// nested names, also through $(NAME); the DOS-family file systems hold only
// printable ASCII, so those programs refuse them. Control bytes are refused
// everywhere.
TEST_F(FlavourTest, NamesBeyondAscii) {
  const std::string ini_name = "\xc3\xafni.ini";  // "ini" with i diaeresis
  // UTF-8 in octal escapes, which end after three digits.
  const std::string input = "gr\303\266\303\237e.c";  // "groesse" in German
  const std::string nested = "s\303\274\303\237.c";   // "suess"
  const std::string directory = "\303\274ber";        // "ueber"
  box.write(ini_name, "language_create \"c\" \"%%\" \"\" \".*\\\\.c\"\n");
  box.write(input, "top\n%%V" + nested + ":\n%%V$(WHERE)/x.c:\nend\n");
  box.write(nested, "sweet\n");
  box.write(directory + "/x.c", "deep\n");
  box.write("control.c", "%%Va\x1b[31m.c:\n");
  ProgramSetup setup;
  setup.environment = {{"WHERE", directory}};
  const ProgramResult r = box.run({"-V", "-i", ini_name, input}, setup);
  const ProgramResult control = box.run({"-V", "-i", ini_name, "control.c"});
  if (os2) {
    result_expect(r, "", "flatten: bad user initialisation filename " + ini_name + "\n", 1);
    result_expect(box.run({input}), "", "flatten: bad filename " + input + "\n", 1);
  } else {
    result_expect(r,
                  "top\n>>> " + nested + "\nsweet\n<<< " + input +
                      "\n>>> $(WHERE)/x.c\ndeep\n<<< " + input + "\nend\n",
                  "", 0);
    result_expect(control, ">>> a\x1b[31m.c\n",
                  "flatten: control.c:1: can't construct nested filename\n", 1);
  }
  const std::string control_input = "a\x7f" + input;
  result_expect(box.run({control_input}), "", "flatten: bad filename " + control_input + "\n", 1);
}

#if !defined(FLATTEN_TARGET_OS2) && !defined(FLATTEN_TARGET_WINDOWS)
// Writes `text` into the FIFO `path` as soon as a reader has opened it,
// calling `meanwhile` in between.
void fifo_feed(const std::string& path, const std::function<void()>& meanwhile,
               const std::string& text) {
  int descriptor = -1;
  // Bounded, so that a program that never opens the FIFO fails the test
  // instead of hanging it.
  for (int attempt = 0; attempt < 20000 && descriptor < 0; ++attempt) {
    descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (descriptor < 0) usleep(1000);
  }
  if (descriptor < 0) {
    ADD_FAILURE() << "nobody opened " << path;
    return;
  }
  meanwhile();
  EXPECT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(descriptor);
}

// A name that is a directory by the time its virtual fold is read: the
// program holds the FIFO open while the name is made a directory. Cygwin
// looks for the nested file inside that directory; Linux beside the name.
TEST_F(FlavourTest, IncludingNameThatIsADirectory) {
  box.write("x.c", "beside\n");
  const std::string inc = box.directory() + "/inc";
  ASSERT_EQ(mkfifo(inc.c_str(), 0600), 0);
  ProgramSetup setup;
  setup.while_running = [&] {
    fifo_feed(
        inc,
        [&] {
          std::filesystem::remove(inc);
          box.write("inc/x.c", "inside\n");
        },
        "#Vx.c:\n");
  };
#if defined(FLATTEN_TARGET_CYGWIN)
  const std::string nested = "inside\n";
#else
  const std::string nested = "beside\n";
#endif
  result_expect(box.run({"-v", "inc"}, setup), ">>> x.c\n" + nested + "<<< inc\n", "", 0);
}
#endif

#if defined(FLATTEN_TARGET_OS2)
TEST_F(FlavourTest, Os2UsageListingAndStandardInput) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"-x"}, {"-f", "-i"}})
    result_expect(box.run(arguments), "", usage_text, 1);
  // The default initialisation file is the current directory's flatten.ini.
  result_expect(box.run({"-r"}),
                "\nName         Cmt.Start    Cmt.End      Regular Expression\n"
                "----         ---------    -------      ------------------\n"
                "top          #                         never\n"
                "c            //#                       .*\\.c\n"
                "\n2 languages, default language is \"top\"\n",
                "", 0);
  ProgramSetup setup;
  setup.input = "#Sin:1\nx\n#E\n";
  result_expect(box.run({"-f", "-", "-"}, setup), " {{{ in\n x\n }}}\n", "", 0);
  setup.input = "//#Sc:\n//#E\n";
  result_expect(box.run({"-f", "-d", "x.c", "-"}, setup), "{{{ c\n}}}\n", "", 0);
}
#endif

}  // namespace
