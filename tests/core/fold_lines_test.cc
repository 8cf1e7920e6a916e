#include "core/fold_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "core/folded_line.h"
#include "core/output.h"

namespace {

// What indent_write and fold_line_write give, through a tiny buffer so that
// every piece crosses a block boundary somewhere.
template <typename Write>
std::string written(Write write) {
  std::string text;
  Output output([&](std::string_view block) { text.append(block); }, 3);
  write(output);
  output.flush();
  return text;
}

// The rule itself: while more than 8 columns are left, a tab stands for 8;
// the rest are blanks.
std::string indentation_by_rule(int columns) {
  std::string text;
  for (; columns > 8; columns -= 8) text += '\t';
  if (columns > 0) text.append(static_cast<std::size_t>(columns), ' ');
  return text;
}

TEST(Indentation, TabsForEachEightColumnsBeyondTheFirstEight) {
  EXPECT_EQ(indentation_by_rule(8), "        ");
  EXPECT_EQ(indentation_by_rule(9), "\t ");
  EXPECT_EQ(indentation_by_rule(17), "\t\t ");
  // Every count up to well past the table, and far beyond it.
  for (int columns = -9; columns <= 3 * indentation_text_limit; ++columns) {
    const std::string expected = indentation_by_rule(columns);
    EXPECT_EQ(written([&](Output& output) { indent_write(output, columns); }), expected)
        << columns << " columns by indent_write";
    std::string_view text;
    if (indentation_text(columns, text)) {
      EXPECT_EQ(text, expected) << columns << " columns by indentation_text";
    } else {
      EXPECT_GT(columns, indentation_text_limit) << "indentation_text refused a short one";
    }
  }
  EXPECT_EQ(written([](Output& output) { indent_write(output, 100'001); }),
            indentation_by_rule(100'001));
}

// A fold line is indentation, then prefix and text inside the colour
// escapes, then a newline; with -l nothing at all.
TEST(FoldLineWrite, IndentationThenPrefixAndTextInsideTheEscapes) {
  FlattenOptions options;
  const auto line = [&](int columns, std::string_view prefix, std::string_view text) {
    return written(
        [&](Output& output) { fold_line_write(output, options, columns, prefix, text); });
  };
  EXPECT_EQ(line(9, "{{{ ", "title"), "\t {{{ title\n");
  EXPECT_EQ(line(0, "}}}", ""), "}}}\n");
  options.colour = 1;
  EXPECT_EQ(line(2, "... ", "t"), "  \x1b[33m... t\x1b[37m\n");
  // -l writes no fold line of any kind, fold ends and CR LF lines included.
  options.no_fold_lines = 1;
  for (const std::string_view prefix : {"{{{ ", "... ", "::: ", ">>> ", "<<< ", "}}}"}) {
    for (const LineEnd end : {LineEnd::lf, LineEnd::crlf}) {
      EXPECT_EQ(
          written([&](Output& output) { fold_line_write(output, options, 2, prefix, "t", end); }),
          "")
          << "-l wrote a '" << prefix << "' line";
    }
  }
}

// Put together in the buffer at once, a fold line is what the rule makes of
// it: every prefix, titles empty to the longest, indentation short, padded
// and past the table, with and without colour, either line end; and through
// a buffer too small for the line, the same.
TEST(FoldLineWrite, WholeInTheBufferAsPieceByPiece) {
  const std::string titles[] = {"", "t", std::string(40, 'x'), std::string(title_limit, 'w')};
  for (const int colour : {0, 1}) {
    FlattenOptions options;
    options.colour = colour;
    for (const int columns : {0, 1, 8, 9, 31, 32, 33, 40, 257, indentation_text_limit,
                              indentation_text_limit + 1, 700}) {
      for (const std::string_view prefix : {"{{{ ", "... ", "::: ", ">>> ", "<<< ", "}}}"}) {
        for (const std::string& title : titles) {
          for (const LineEnd end : {LineEnd::lf, LineEnd::crlf}) {
            const std::string expected = indentation_by_rule(columns) + (colour ? "\x1b[33m" : "") +
                                         std::string(prefix) + title + (colour ? "\x1b[37m" : "") +
                                         (end == LineEnd::crlf ? "\r\n" : "\n");
            for (const std::size_t capacity :
                 {std::size_t{3}, std::size_t{600}, std::size_t{4096}}) {
              std::string text;
              Output output([&](std::string_view block) { text.append(block); }, capacity);
              output.write("before");
              fold_line_write(output, options, columns, prefix, title, end);
              output.write("after");
              output.flush();
              EXPECT_EQ(text, "before" + expected + "after")
                  << columns << " columns, '" << prefix << "', title of " << title.size()
                  << ", capacity " << capacity << (colour ? ", colour" : "");
            }
          }
        }
      }
    }
  }
}

}  // namespace
