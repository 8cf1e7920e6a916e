/*
 * Puts a fold line together in one stretch of the output's buffer when the indentation table
 * reaches its columns and the buffer has room, and otherwise writes the same bytes piece by piece.
 * Both ways must stay in step: indentation first, then the coloured part, then the line end. The
 * piecewise way relies on indent_write, which also takes columns beyond the table.
 */
#include "core/fold_lines.h"

#include <cstring>
#include <span>

namespace {
constexpr std::string_view fold_escape = "\x1b[33m";
constexpr std::string_view normal_escape = "\x1b[37m";
}  // namespace

void indent_write(Output& output, int columns) {
  // Beyond the table, each 8 columns more are one tab more in front.
  if (columns > indentation_text_limit) {
    // Rounded up, so that 513 to 520 columns remain and the lookup below cannot refuse them: 530
    // columns give 2 tabs here and leave 514, which are 64 tabs and 2 blanks.
    const int tabs = (columns - indentation_text_limit + 7) / 8;
    output.repeat('\t', static_cast<std::size_t>(tabs));
    columns -= tabs * 8;
  }
  std::string_view text;
  indentation_text(columns, text);
  output.write(text);
}

void colour_fold(Output& output, const FlattenOptions& options) {
  if (options.colour) output.write(fold_escape);
}

void colour_normal(Output& output, const FlattenOptions& options) {
  if (options.colour) output.write(normal_escape);
}

void fold_line_write(Output& output, const FlattenOptions& options, int columns,
                     std::string_view prefix, std::string_view text, LineEnd end) {
  if (options.no_fold_lines) return;
  // Most fold lines are a few dozen bytes: put together in the buffer at
  // once rather than piece by piece.
  std::string_view indentation;
  if (indentation_text(columns, indentation)) {
    const std::size_t escapes = options.colour ? fold_escape.size() + normal_escape.size() : 0;
    // Counts the padding too, as fold_line_put copies a fixed block even for a short indentation.
    const std::size_t wanted = fold_line_room(indentation, prefix, text) + escapes;
    const std::span<char> room = output.room(wanted);
    if (room.size() >= wanted) {
      char* at = room.data();
      if (!options.colour) {
        at = fold_line_put(at, indentation, prefix, text, end);
      } else {
        bytes_copy(at, indentation.data(), indentation.size());
        at += indentation.size();
        std::memcpy(at, fold_escape.data(), fold_escape.size());
        at += fold_escape.size();
        bytes_copy(at, prefix.data(), prefix.size());
        at += prefix.size();
        bytes_copy(at, text.data(), text.size());
        at += text.size();
        std::memcpy(at, normal_escape.data(), normal_escape.size());
        at += normal_escape.size();
        if (end == LineEnd::crlf) *at++ = '\r';
        *at++ = '\n';
      }
      // Only the line itself counts; padding blanks past its end stay uncommitted.
      output.commit(static_cast<std::size_t>(at - room.data()));
      return;
    }
  }
  // Long indentation, or a buffer too small for the whole line.
  indent_write(output, columns);
  // Nothing was committed above, so the line starts afresh here.
  colour_fold(output, options);
  output.write(prefix);
  output.write(text);
  colour_normal(output, options);
  if (end == LineEnd::crlf) output.put('\r');
  output.put('\n');
}
