// The Windows command line split into words as the C library's start-up
// splits it, remembering which words the user quoted: the start-up drops
// the quotation marks, and a quoted wildcard must stay as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CommandWord {
  std::string text;
  bool quoted = false;  // a quotation mark of the splitting stood in it
};

std::vector<CommandWord> command_line_split(std::string_view line);
