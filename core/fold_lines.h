// The pieces of flattened output around the text itself: indentation, the
// colour escapes and the fold lines that announce folds.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "base/options.h"
#include "core/bytes_copy.h"
#include "core/output.h"

// Tabs for each full 8 columns beyond the first 8, then blanks: 8 columns are
// eight blanks, 9 a tab and a blank. Nothing for 0 or less.
void indent_write(Output& output, int columns);

// The text that indent_write writes, for up to indentation_text_limit
// columns; longer indentation gives false. Blanks follow the text in memory
// up to indentation_padded bytes from its start, or further, so that a short
// one is copied as one block of that fixed size.
inline constexpr int indentation_text_limit = 64 * 8 + 8;
inline constexpr std::size_t indentation_padded = 32;

namespace indentation_detail {
// Every indentation is a run of tabs followed by up to eight blanks; the
// blanks beyond those pad the short ones.
inline constexpr int table_tabs = (indentation_text_limit - 1) / 8;
inline constexpr int table_blanks = 8 + static_cast<int>(indentation_padded);
inline constexpr auto table = [] {
  std::array<char, table_tabs + table_blanks> text{};
  for (int i = 0; i < table_tabs; ++i) text[i] = '\t';
  for (int i = table_tabs; i < table_tabs + table_blanks; ++i) text[i] = ' ';
  return text;
}();
}  // namespace indentation_detail

// Asked for at every fold line and fold change: here to be inlined.
inline bool indentation_text(int columns, std::string_view& text) {
  using namespace indentation_detail;
  if (columns <= 0) {
    text = std::string_view(table.data(), 0);  // never null: it is copied from
    return true;
  }
  if (columns > indentation_text_limit) return false;
  const int tabs = (columns - 1) / 8;
  text = std::string_view(table.data() + table_tabs - tabs,
                          static_cast<std::size_t>(columns - tabs * 8 + tabs));
  return true;
}

// The escapes of fold lines and of normal text, written only with colour on.
void colour_fold(Output& output, const FlattenOptions& options);
void colour_normal(Output& output, const FlattenOptions& options);

// How a line ends: a fold line ends as the line of its reserved comment.
enum class LineEnd { lf, crlf };

// One fold line: indentation, then prefix and text inside the colour
// escapes, then the line end. Nothing at all with -l.
void fold_line_write(Output& output, const FlattenOptions& options, int columns,
                     std::string_view prefix, std::string_view text, LineEnd end = LineEnd::lf);

// The room fold_line_put may fill for a line of these parts.
inline std::size_t fold_line_room(std::string_view indentation, std::string_view prefix,
                                  std::string_view text) {
  return indentation_padded + indentation.size() + prefix.size() + text.size() + 2;
}

// A fold line without colour, put together at `at`, which has
// fold_line_room bytes; `indentation` comes from indentation_text, padded.
// Returns the end of the line.
inline char* fold_line_put(char* at, std::string_view indentation, std::string_view prefix,
                           std::string_view text, LineEnd end) {
  if (indentation.size() <= indentation_padded) {
    std::memcpy(at, indentation.data(), indentation_padded);
  } else {
    bytes_copy(at, indentation.data(), indentation.size());
  }
  at += indentation.size();
  // Every prefix but "}}}" is four bytes: one fixed copy.
  if (prefix.size() == 4) {
    std::memcpy(at, prefix.data(), 4);
  } else {
    bytes_copy(at, prefix.data(), prefix.size());
  }
  at += prefix.size();
  bytes_copy(at, text.data(), text.size());
  at += text.size();
  // Without branches: the newline goes over the CR when the line has none.
  const std::size_t cr = end == LineEnd::crlf ? 1 : 0;
  at[0] = '\r';
  at[cr] = '\n';
  return at + cr + 1;
}
