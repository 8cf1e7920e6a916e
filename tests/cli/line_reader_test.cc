/*
 * Checks LineReader on real files, line by line through next and in blocks of whole lines through
 * block_next. Both return a status with each piece, and the loops run until it is no longer
 * Status::line, which leaves end or error to tell apart.
 */
#include "cli/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Feeds `text` through a temporary file and collects every line.
std::vector<std::string> lines_of(const std::string& text, LineReader::Status* last = nullptr) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
  // Rewinds the descriptor itself: the writes left its offset at the end, where a read from it
  // would find nothing.
  lseek(fileno(file), 0, SEEK_SET);
  LineReader reader(file);
  // Owned copies, which stay valid when the reader moves on and the file is closed.
  std::vector<std::string> lines;
  std::string_view line;
  LineReader::Status status;
  while ((status = reader.next(line)) == LineReader::Status::line) lines.emplace_back(line);
  if (last) *last = status;
  std::fclose(file);
  return lines;
}

// The newline is removed, but a CR or NUL byte stays in the line. A newline at the end of the text
// starts no further empty line.
TEST(LineReader, SplitsAtNewlinesOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a\nb\n", {"a", "b"}},
      {"a\nlast", {"a", "last"}},
      {"cr\r\n", {"cr\r"}},
      {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
      {"\n\n\n", {"", "", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text), c.lines) << c.text;
}

TEST(LineReader, KeepsLongLinesWholeAcrossBlocks) {
  const std::string huge(1'000'000, 'x');
  const std::string medium(200'000, 'y');
  const auto lines = lines_of(huge + "\n" + medium + "\nz");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], huge);
  EXPECT_EQ(lines[1], medium);
  EXPECT_EQ(lines[2], "z");
}

TEST(LineReader, ManyLinesStraddlingBlockEdges) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 50'000; ++i) {
    expected.push_back(std::string(static_cast<size_t>(i % 97), 'a' + i % 26));
    text += expected.back() + "\n";
  }
  EXPECT_EQ(lines_of(text), expected);
}

// Blocks hold whole lines only, and together give back the input.
TEST(LineReader, BlocksAreWholeLinesOfTheInput) {
  const std::string long_line(300'000, 'l');
  std::string text;
  // Lengths cycle from 0 to 30, which gives about 320,000 bytes of short lines before the first
  // long one.
  for (int i = 0; i < 20'000; ++i) text += std::string(static_cast<size_t>(i % 31), 'b') + "\n";
  text += long_line + "\n" + "short\n" + long_line;  // the last without its newline
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  LineReader reader(file);
  std::string joined;
  std::string_view block;
  std::size_t blocks = 0;
  LineReader::Status status;
  while ((status = reader.block_next(block)) == LineReader::Status::line) {
    // An empty block with Status::line would let this loop run without progress.
    ASSERT_FALSE(block.empty());
    joined += block;
    ++blocks;
    // Only the end of the input may cut a line.
    if (joined.size() < text.size()) {
      ASSERT_EQ(block.back(), '\n') << joined.size();
    }
  }
  std::fclose(file);
  EXPECT_EQ(status, LineReader::Status::end);
  EXPECT_EQ(joined, text);
  // Without this, a reader that returned the whole input as one block would pass.
  EXPECT_GT(blocks, 2u);
}

// On Linux a directory can be opened for reading, but reading from it fails, which gives a
// dependable read error.
TEST(LineReader, ReportsReadErrorNotEnd) {
  std::FILE* dir = std::fopen(".", "r");
  ASSERT_NE(dir, nullptr);
  LineReader reader(dir);
  std::string_view line;
  EXPECT_EQ(reader.next(line), LineReader::Status::error);
  std::fclose(dir);
}

}  // namespace
