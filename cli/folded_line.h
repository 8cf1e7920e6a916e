// Reading the parts of a folded file's lines: white space, numbers, and the
// encoded titles and indentation numbers of reserved comments.
#pragma once

#include <string_view>

// The text after its leading white space (blank, tab, newline, vertical tab,
// form feed, carriage return).
std::string_view space_skip(std::string_view text);
