// The command line of flatten: options first, then the inputs.
#pragma once

#include <cstdio>
#include <optional>
#include <span>

#include "base/options.h"

// What the first argument asks for: a run, or only one of the answers.
enum class CommandRequest { run, help, version };

struct CommandLine {
  CommandRequest request = CommandRequest::run;
  FlattenOptions options;
  bool list_languages = false;  // -r
  bool colour_auto = true;      // cleared by -a and -A
  std::span<char* const> inputs;
};

// Parses the arguments after the program name. No value means a usage error:
// no arguments at all, an unknown option letter, or -i or -d without a value.
// Exactly "--help" or "--version" as the first argument is a request of its
// own; the rest of the arguments are then not looked at.
std::optional<CommandLine> command_line_parse(std::span<char* const> arguments);

// The usage text, as usage_print writes it.
extern const char usage_text[];

// Writes the usage text to standard error and ends the run with status 1.
[[noreturn]] void usage_print();

// The answers to --help and --version, written to `stream`.
void usage_write(std::FILE* stream);
void version_write(std::FILE* stream);
