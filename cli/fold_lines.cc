/*
 * Writes indentation and fold lines through the shared output buffer, as flatten_options allows.
 * Narrow indentations are handed out as views into a constant table; wider ones must be written
 * piece by piece.
 */
#include "cli/fold_lines.h"

#include <array>

#include "cli/options.h"
#include "cli/output.h"

namespace {
// Every indentation is a run of tabs followed by up to eight blanks.
constexpr int table_tabs = (indentation_text_limit - 1) / 8;
constexpr auto indentation_table = [] {
  std::array<char, table_tabs + 8> table{};
  for (int i = 0; i < table_tabs; ++i) table[i] = '\t';
  for (int i = table_tabs; i < table_tabs + 8; ++i) table[i] = ' ';
  return table;
}();
}  // namespace

bool indentation_text(int columns, std::string_view& text) {
  if (columns <= 0) {
    text = {};
    return true;
  }
  if (columns > indentation_text_limit) return false;
  const int tabs = (columns - 1) / 8;
  // Starting that many tabs before the blanks puts both in one view. 20 columns give 2 tabs and 4
  // blanks; 16 give 1 tab and 8 blanks, because at least one blank always remains.
  text = std::string_view(indentation_table.data() + table_tabs - tabs,
                          static_cast<std::size_t>(columns - tabs * 8 + tabs));
  return true;
}

void indent_write(int columns) {
  if (columns <= 0) return;
  const int tabs = (columns - 1) / 8;
  output_repeat('\t', static_cast<std::size_t>(tabs));
  output_repeat(' ', static_cast<std::size_t>(columns - tabs * 8));
}

void colour_fold() {
  if (flatten_options.colour) output_write("\x1b[33m");
}

void colour_normal() {
  if (flatten_options.colour) output_write("\x1b[37m");
}

void fold_line_write(int columns, std::string_view prefix, std::string_view text) {
  if (flatten_options.no_fold_lines) return;
  indent_write(columns);
  colour_fold();
  output_write(prefix);
  output_write(text);
  colour_normal();
  output_char('\n');
}
