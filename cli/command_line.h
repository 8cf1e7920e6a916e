// The command line of flatten: options first, then the inputs.
#pragma once

#include <optional>
#include <span>

#include "base/options.h"

struct CommandLine {
  FlattenOptions options;
  bool list_languages = false;  // -r
  bool colour_auto = true;      // cleared by -a and -A
  std::span<char* const> inputs;
};

// Parses the arguments after the program name. No value means a usage error:
// no arguments at all, an unknown option letter, or -i or -d without a value.
std::optional<CommandLine> command_line_parse(std::span<char* const> arguments);

// The usage text, as usage_print writes it.
extern const char usage_text[];

// Writes the usage text to standard error and ends the run with status 1.
[[noreturn]] void usage_print();
