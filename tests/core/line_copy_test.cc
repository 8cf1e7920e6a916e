#include "core/line_copy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/line_scan.h"

namespace {

// Copies the first line of `text` behind `indent` bytes of the padded
// indentation "----...", by the copy of the chosen width, with the text's
// last place `in_last` bytes on and the output's `out_last` bytes on; gives
// what it wrote up to the end it told and how much of the text it took, or
// "none".
template <bool wide>
std::string line_copied(const std::string& text, std::size_t indent, std::size_t in_last,
                        std::size_t out_last, std::size_t& taken) {
  const std::string padded(32, '-');
  // The text and the room are followed by the reach the copy may use.
  std::vector<char> in(text.begin(), text.end());
  in.resize(in_last + line_copy_reach, 'n');
  std::vector<char> out(out_last + line_copy_reach + 32, '#');
  const LineCopied copied = line_copy_of<wide>(in.data(), in.data() + in_last, out.data(),
                                               out.data() + out_last, padded.data(), indent);
  if (copied.in == nullptr) return "none";
  taken = static_cast<std::size_t>(copied.in - in.data());
  return std::string(out.data(), copied.out);
}

// Each line comes out whole behind its indentation, with its newline and
// nothing of the next line, at every length around the steps of either
// width; a line whose newline lies beyond the text's last place, or whose
// copy would pass the output's, is left whole.
template <bool wide>
void lines_check() {
  std::mt19937 random(7);
  for (std::size_t length = 0; length < 300; ++length) {
    for (const std::size_t indent : {std::size_t{0}, std::size_t{3}, std::size_t{17}}) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += "ab \r\t:"[random() % 6];
      const std::string text = line + "\nnext line\n";
      const std::size_t size = text.size();
      std::size_t taken = 0;
      EXPECT_EQ(line_copied<wide>(text, indent, size, size + 32, taken),
                std::string(indent, '-') + line + "\n")
          << "length " << length << ", indentation " << indent;
      EXPECT_EQ(taken, length + 1) << "length " << length;
      if (length >= line_copy_reach) {
        EXPECT_EQ(line_copied<wide>(text, indent, 1, size + 32, taken), "none") << length;
        EXPECT_EQ(line_copied<wide>(text, indent, size, 1, taken), "none") << length;
      }
    }
  }
}

// Both widths in one test: a run where the processor lacks the wider
// vectors tests the one copy it can take, and skips nothing.
TEST(PlainLineCopy, CopiesOneLineBehindItsIndentation) {
  {
    SCOPED_TRACE("16-byte vectors");
    lines_check<false>();
  }
  if (line_scan_wide_vectors) {
    SCOPED_TRACE("32-byte vectors");
    lines_check<true>();
  }
}

}  // namespace
