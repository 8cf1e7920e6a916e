#include "core/fold_lines.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
