#include "core/flattener.h"

#include <gtest/gtest.h>
#if defined(_WIN32)
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/file_ptr.h"
#include "core/output.h"
#include "files/files.h"
#include "languages/ini_file.h"
#include "tests/support/scratch.h"

namespace {

TEST(TitleWordCopy, FirstWordWithQuotes) {
  struct Case {
    std::string title;
    std::string word;
    bool ended_by_blank;
  } cases[] = {
      {"inc/defs.h the definitions", "inc/defs.h", true},
      {"  \t lead.h", "lead.h", false},
      {"tab\tafter", "tab", true},
      {"my' file.c rest", "my file.c", true},
      {"a''b", "a'b", false},
      {"q'\tt x", "q\tt", true},
      {"trailing'", "trailing'", false},
      {"", "", false},
      {"   ", "", false},
      {"$(HOME)/x.c", "$(HOME)/x.c", false},
  };
  for (const auto& c : cases) {
    std::array<char, title_limit + 1> word;
    word.fill('#');
    EXPECT_EQ(title_word_copy(c.title.c_str(), word), c.ended_by_blank) << c.title;
    EXPECT_EQ(std::string(word.data()), c.word) << c.title;
  }
}

TEST(TitleWordCopy, LongestTitleFits) {
  const std::string title(title_limit, 'w');
  std::array<char, title_limit + 1> word;
  title_word_copy(title.c_str(), word);
  EXPECT_EQ(std::string(word.data()), title);
}

}  // namespace

namespace {

// Flattens files of a scratch directory into a string, through an output of
// a chosen capacity, with one language whose reserved comments start "#".
class Flattening : public ::testing::Test {
 protected:
  Flattening() {
    language_line_parse(table_, "language_create \"top\" \"#\" \"\" \"\"");
    options.show_open_folds = 1;
    options.show_open_virtual_folds = 1;
  }

  void write(const std::string& name, const std::string& text) { file_write(dir / name, text); }

  // The text written and the message the flattening ended with, if any.
  std::pair<std::string, std::optional<std::string>> flatten(
      const std::string& name, std::size_t capacity = Output::default_capacity,
      std::size_t fail_after = SIZE_MAX) {
    std::string text;
    Output output(
        [&](std::string_view block) {
          if (text.size() + block.size() > fail_after) fatal("can't write output");
          text.append(block);
        },
        capacity);
    const std::string path = dir / name;
    const FilePtr stream(std::fopen(path.c_str(), "rb"));
    EXPECT_TRUE(stream) << path;
    std::optional<std::string> message = fatal_message([&] {
      file_flatten(FlattenRun{options, output, table_}, path.c_str(), stream.get(), 0,
                   table_.entries[0]);
      output.flush();
    });
    if (message) static_cast<void>(fatal_message([&] { output.flush(); }));
    return {text, message};
  }

  static int open_descriptors() {
    int count = 0;
#if defined(_WIN32)
    // The C library's descriptors that still have a handle.
    for (int descriptor = 0; descriptor < 2048; ++descriptor)
      if (_get_osfhandle(descriptor) != -1) ++count;
#else
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
      ++count;
#endif
    return count;
  }

  ScratchDirectory dir{"flattener_test"};
  FlattenOptions options;

 private:
  LanguageTable table_;
};

// Every block boundary of a tiny output buffer falls somewhere inside the
// indentation, a line or a fold line; the text must not change.
TEST_F(Flattening, OutputCapacityDoesNotChangeTheText) {
  std::string inner;
  for (int i = 0; i < 40; ++i) inner += "line " + std::to_string(i) + std::string(i, 'x') + "\n";
  write("n.txt", "#Sdeep:700\n" + inner + "#E\n");
  write("top.txt", "head\n#Sfold:12\n" + inner + "#Vn.txt:3\n#E\ntail");
  const auto whole = flatten("top.txt");
  ASSERT_FALSE(whole.second);
  EXPECT_NE(whole.first.find("{{{ fold\n"), std::string::npos);
  // The fold end is indented like its fold: 12 columns are a tab and 4 blanks.
  EXPECT_TRUE(whole.first.ends_with("<<< " + dir.path() + "/top.txt\n\t    }}}\ntail\n"))
      << whole.first;
  for (const std::size_t capacity : {1u, 2u, 7u, 64u, 513u, 4096u}) {
    EXPECT_EQ(flatten("top.txt", capacity), whole) << capacity;
  }
}

// Lines longer than the reader's block come in pieces: a plain line keeps
// its one indentation and its bytes, a fold's long title is cut and its
// indentation still read, the lines after a virtual fold follow the nested
// file, and a last line without a newline gets one.
TEST_F(Flattening, LongLinesPassInPieces) {
  const std::string huge(300'000, 'h');
  const std::string title(200'000, 't');
  write("n.txt", "nested\n" + huge);
  const std::string nul("\0in\r", 4);
  write("top.txt", "top " + huge + "\n#S" + title + ":9\n" + huge + "\n" + nul + "\n#Vn.txt:3\n" +
                       huge + "\n#s" + title + ":2\n" + huge + "\n#E\n#E\n#X" + huge);
  const std::string cut(title_limit, 't');
  const std::string expected = "top " + huge + "\n\t {{{ " + cut + "\n\t " + huge + "\n\t " + nul +
                               "\n   >>> n.txt\n   nested\n   " + huge + "\n   <<< " + dir.path() +
                               "/top.txt\n\t " + huge + "\n  ... " + cut + "\n\t }}}\n";
  for (const std::size_t capacity : {std::size_t{1}, std::size_t{7}, std::size_t{513},
                                     std::size_t{4096}, Output::default_capacity}) {
    const auto result = flatten("top.txt", capacity);
    EXPECT_EQ(result.second, "bad reserved comment") << capacity;
    EXPECT_TRUE(result.first == expected) << capacity << ": " << result.first.size() << " bytes";
  }
}

// In a chain of nested files deeper than the files that keep their blocks,
// each file goes on after its virtual fold with the bytes that followed it,
// whether it kept its block or gave it back.
TEST_F(Flattening, EveryLevelOfAChainGoesOnAfterItsVirtualFold) {
  constexpr int depth = 7;
  std::string expected;
  for (int level = 0; level <= depth; ++level) {
    const std::string name = "f" + std::to_string(level) + ".txt";
    const std::string indent(static_cast<std::size_t>(level), ' ');
    if (level == depth) {
      write(name, "last\n");
      expected += indent + "last\n";
      break;
    }
    const std::string next = "f" + std::to_string(level + 1) + ".txt";
    write(name,
          "a" + std::to_string(level) + "\n#V" + next + ":1\nb" + std::to_string(level) + "\n");
    expected += indent + "a" + std::to_string(level) + "\n" + indent + " >>> " + next + "\n";
  }
  for (int level = depth - 1; level >= 0; --level) {
    const std::string indent(static_cast<std::size_t>(level), ' ');
    // The input is named as given; a nested file by its normalised name.
    const std::string path = dir / ("f" + std::to_string(level) + ".txt");
    const std::string name = level == 0 ? path : std::string(filename_normalise(path.c_str()));
    expected += indent + " <<< " + name + "\n" + indent + "b" + std::to_string(level) + "\n";
  }
  const auto result = flatten("f0.txt");
  EXPECT_FALSE(result.second);
  EXPECT_EQ(result.first, expected);
}

// A failed write stops the flattening at once: what was delivered before is
// a prefix of the whole text, the error is the write's, and every nested
// file is closed again.
TEST_F(Flattening, AFailedWriteEndsTheFlatteningAndClosesNestedFiles) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "some text of the nested file " + std::to_string(i) + "\n";
  write("c.txt", lines);
  write("b.txt", "#Vc.txt:2\n" + lines);
  write("a.txt", "#Vb.txt:2\n" + lines);
  const auto whole = flatten("a.txt", 256);
  ASSERT_FALSE(whole.second);
  const int before = open_descriptors();
  for (const std::size_t fail_after : {0u, 300u, 9000u, 20000u}) {
    const auto cut = flatten("a.txt", 256, fail_after);
    EXPECT_EQ(cut.second, "can't write output") << fail_after;
    EXPECT_TRUE(whole.first.starts_with(cut.first)) << fail_after;
    EXPECT_EQ(open_descriptors(), before) << fail_after;
  }
}

// Errors in a nested file end the flattening with the nested file's own
// message, after everything before it was written, and close it.
TEST_F(Flattening, ErrorsInNestedFiles) {
  struct Case {
    std::string nested;
    std::string message;
  } const cases[] = {
      {"x\n#Sopen:0\n", "corrupt folded file, too many 'start folds'"},
      {"x\n#E\n", "corrupt folded file, too many 'end folds'"},
      {"x\n#\n", "bad reserved comment"},
      {"x\n#Q\n", "bad reserved comment"},
  };
  const int before = open_descriptors();
  for (const Case& c : cases) {
    write("n.txt", c.nested);
    // The fold around the virtual fold belongs to the including file: the
    // nested file may not close it.
    write("top.txt", "first\n#Souter:0\n#Vn.txt:0\n#E\n");
    const auto result = flatten("top.txt");
    EXPECT_EQ(result.second, c.message) << c.nested;
    EXPECT_TRUE(result.first.starts_with("first\n{{{ outer\n>>> n.txt\nx\n")) << result.first;
    EXPECT_EQ(open_descriptors(), before) << c.nested;
  }
}

// A stream that opens but cannot be read (a directory) is a read error,
// never the end of the file.
TEST_F(Flattening, ReadErrorsAreNotTheEnd) {
  std::filesystem::create_directory(dir / "sub");
  write("top.txt", "before\n#Vsub:0\n");
  const auto result = flatten("top.txt");
#if defined(_WIN32)
  // Windows opens no directory as a stream; the name is the normalised one.
  std::string slashed = dir.path();
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  EXPECT_EQ(result.second, "can't open file " + slashed + "/sub");
#else
  EXPECT_EQ(result.second, "can't read file " + dir.path() + "/sub");
#endif
  EXPECT_EQ(result.first, "before\n>>> sub\n");
}

}  // namespace
