// Fast search through a block of lines for the next reserved comment.
#pragma once

#include <cstddef>
#include <string_view>

// The offset of the first line of `text`, after its first line, that begins
// with `start` (non-empty), or text.size() when there is none. A line begins
// after a newline.
std::size_t line_start_find(std::string_view text, std::string_view start);
