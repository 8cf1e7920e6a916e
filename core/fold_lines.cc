#include "core/fold_lines.h"

#include <array>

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
    text = std::string_view(indentation_table.data(), 0);  // never null: it is copied from
    return true;
  }
  if (columns > indentation_text_limit) return false;
  const int tabs = (columns - 1) / 8;
  text = std::string_view(indentation_table.data() + table_tabs - tabs,
                          static_cast<std::size_t>(columns - tabs * 8 + tabs));
  return true;
}

void indent_write(Output& output, int columns) {
  // Beyond the table, each 8 columns more are one tab more in front.
  if (columns > indentation_text_limit) {
    const int tabs = (columns - indentation_text_limit + 7) / 8;
    output.repeat('\t', static_cast<std::size_t>(tabs));
    columns -= tabs * 8;
  }
  std::string_view text;
  indentation_text(columns, text);
  output.write(text);
}

void colour_fold(Output& output, const FlattenOptions& options) {
  if (options.colour) output.write("\x1b[33m");
}

void colour_normal(Output& output, const FlattenOptions& options) {
  if (options.colour) output.write("\x1b[37m");
}

void fold_line_write(Output& output, const FlattenOptions& options, int columns,
                     std::string_view prefix, std::string_view text, LineEnd end) {
  if (options.no_fold_lines) return;
  indent_write(output, columns);
  colour_fold(output, options);
  output.write(prefix);
  output.write(text);
  colour_normal(output, options);
  if (end == LineEnd::crlf) output.put('\r');
  output.put('\n');
}
