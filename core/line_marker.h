// The line markers of -L: a line, made from the template of a file's
// language, that tells a compiler which file and line the next line of the
// output comes from.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/fold_lines.h"
#include "core/output.h"

// Writes the marker and its line end (CR LF or a newline): in `marker_template`, %d stands for
// `line`, %s for `name` and %% for a percent sign; every other byte stands
// for itself. A name inside a double-quoted part of the template has each
// backslash and double quote in it escaped by a backslash, as the string
// literals of the C family need.
void line_marker_write(Output& output, std::string_view marker_template, std::string_view name,
                       std::uint64_t line, LineEnd end = LineEnd::lf);
