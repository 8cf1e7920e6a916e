// The Windows flavour's platform: the start-up wildcard expansion with the
// OS/2 rules on a real directory listing, and the colour decision, which
// only a console passes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "files/platform.h"
#include "files/windows_command_line.h"
#include "tests/files/layer_results.h"

namespace {

using Arguments = std::vector<std::string>;

Arguments expanded(Arguments arguments) {
  return arguments_expanded(arguments_expand, std::move(arguments));
}

class WindowsArguments : public ::testing::Test {
 protected:
  WindowsArguments() : cwd_(scratch_.path()) {
    std::filesystem::create_directories(scratch_ / "sub");
    std::filesystem::create_directory(scratch_ / "dir.c");
    for (const char* name : {"b.c", "a.c", "Z.c", "ab.c", "x.h", "sub/z.c", "sub/y.c"})
      file_write(scratch_ / name);
    for (const char* name : {"hidden.c", "system.c", ".dot.c"}) file_write(scratch_ / name);
    SetFileAttributesA("hidden.c", FILE_ATTRIBUTE_HIDDEN);
    SetFileAttributesA("system.c", FILE_ATTRIBUTE_SYSTEM);
  }
  ScratchDirectory scratch_;
  DirectoryChange cwd_;
};

TEST_F(WindowsArguments, MatchingFilesInByteOrderWithoutRegardToCase) {
  const Arguments all_c = {"flatten", "Z.c", "a.c", "ab.c", "b.c"};
  EXPECT_EQ(expanded({"flatten", "*.c"}), all_c);
  EXPECT_EQ(expanded({"flatten", "*.C"}), all_c);
  EXPECT_EQ(expanded({"flatten", "?.c", "-f", "X.?"}),
            (Arguments{"flatten", "Z.c", "a.c", "b.c", "-f", "x.h"}));
  EXPECT_EQ(expanded({"flatten", "sub/*", "sub\\?.c"}),
            (Arguments{"flatten", "sub/y.c", "sub/z.c", "sub\\y.c", "sub\\z.c"}));
  const std::string drive = scratch_.path().substr(0, 2);  // "C:", relative to its directory
  EXPECT_EQ(expanded({"flatten", drive + "a*.c"}),
            (Arguments{"flatten", drive + "a.c", drive + "ab.c"}));
}

TEST_F(WindowsArguments, PassedUnchanged) {
  const Arguments unchanged[] = {
      {"flatten"},
      {"*.c"},  // the program's own name
      {"flatten", "plain.c", "-", "-f"},
      {"flatten", "\"*.c"},
      {"flatten", "*.none"},
      {"flatten", "dir*"},     // directories only
      {"flatten", "hidden*"},  // hidden files only
      {"flatten", "system*"},  // system files only
      {"flatten", ".dot*"},    // hidden too, as Wine and Cygwin show such names
      {"flatten", "*/z.c"},    // wildcards in a directory are not expanded
      {"flatten", "missing/*.c"},
  };
  for (const Arguments& arguments : unchanged)
    EXPECT_EQ(expanded(arguments), arguments) << arguments.back();
}

// The C library's splitting, with the words the user quoted marked: those
// are left unexpanded.
TEST(WindowsCommandLine, SplitAsTheStartUpDoesAndQuotedWordsMarked) {
  struct Case {
    const char* line;
    std::vector<std::pair<std::string, bool>> words;
  } const cases[] = {
      {"flatten *.c", {{"flatten", false}, {"*.c", false}}},
      {"\"C:\\My Tools\\flatten.exe\" \"*.c\"  x",
       {{"C:\\My Tools\\flatten.exe", true}, {"*.c", true}, {"x", false}}},
      {"flatten a\"*\".c", {{"flatten", false}, {"a*.c", true}}},
      {"flatten \\\"*.c", {{"flatten", false}, {"\"*.c", false}}},  // an escaped mark
      {"flatten a\\\\\"b c\" d\\e", {{"flatten", false}, {"a\\b c", true}, {"d\\e", false}}},
      {"flatten \"a\"\"b\"", {{"flatten", false}, {"a\"b", true}}},
      {"flatten \"\"", {{"flatten", false}, {"", true}}},
      {"flatten\t-f\t", {{"flatten", false}, {"-f", false}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, bool>> words;
    for (const CommandWord& word : command_line_split(c.line))
      words.emplace_back(word.text, word.quoted);
    EXPECT_EQ(words, c.words) << c.line;
  }
}

// Whether the automatic colour decision says yes with standard output on
// `handle`.
bool detected_with(HANDLE handle) {
  const HANDLE saved = GetStdHandle(STD_OUTPUT_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, handle);
  const bool colour = colour_device_check();
  SetStdHandle(STD_OUTPUT_HANDLE, saved);
  return colour;
}

TEST(WindowsColour, OnlyAConsoleGetsColour) {
  ScratchDirectory scratch;
  const std::string file_name = scratch / "out";
  const HANDLE file = CreateFileA(file_name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE null_device =
      CreateFileA("NUL", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE read_end = nullptr, write_end = nullptr;
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  ASSERT_NE(null_device, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  // NUL is a character device, as a console is, but no console.
  ASSERT_EQ(GetFileType(null_device), static_cast<DWORD>(FILE_TYPE_CHAR));
  EXPECT_FALSE(detected_with(null_device));
  EXPECT_FALSE(detected_with(file));
  EXPECT_FALSE(detected_with(write_end));
  EXPECT_FALSE(detected_with(INVALID_HANDLE_VALUE));
  for (HANDLE handle : {file, null_device, read_end, write_end}) CloseHandle(handle);
}

// Standard output then writes its bytes untranslated.
TEST(WindowsStreams, StandardStreamsBinary) {
  standard_streams_binary();
  for (std::FILE* stream : {stdin, stdout, stderr}) {
    const int previous = _setmode(_fileno(stream), _O_BINARY);
    EXPECT_EQ(previous, _O_BINARY);
  }
}

}  // namespace
