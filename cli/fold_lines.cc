#include "cli/fold_lines.h"

#include "cli/options.h"
#include "cli/output.h"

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
