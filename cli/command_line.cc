/*
 * Turns the program's arguments into a CommandLine and writes the usage and version texts. Parsing
 * prints nothing and doesn't exit: an empty result means wrong usage, and a request for help or
 * version is handed back for the caller to act on. The usage text goes to whichever stream is
 * asked for, or to standard error followed by exit status 1.
 */
#include "cli/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/diagnostics.h"

// Used as a printf format with the program name as its one argument, so a literal percent sign
// added here must be doubled.
const char usage_text[] =
    "usage: %s [-f] [-F] [-v] [-V] [-l] [-L] [-a|-A] [-r] [-M] [-i inifn] [-d lang] {fn}\n"
    "flags: -f        display contents of open folds\n"
    "       -F        display contents of all folds (implies -f)\n"
    "       -v        display contents of open virtual folds\n"
    "       -V        display contents of all virtual folds (implies -v)\n"
    "       -l        disable output of fold lines\n"
    "       -L        write line markers that name the file and line of the source\n"
    "       -a -A     highlight output in colour, or don't (ANSI)\n"
    "       -r        show reserved comment start rules first\n"
    "       -M        list the files read instead of flattening them\n"
    "       -i inifn  specify initialisation file to scan for language info\n"
    "       -d lang   override default language (used if can't guess the language\n"
    "                 from the name, or if reading stdin, default is \"top\")\n"
    "       fn        filename(s), no extension assumed (- for stdin)\n"
    "       --help    write this text to standard output (first argument only)\n"
    "       --version write the version and copyright (first argument only)\n";

// `arguments` starts after the program name. The result is empty when there are no arguments, an
// option letter is unknown, or -i or -d is last and lacks its value.
std::optional<CommandLine> command_line_parse(std::span<char* const> arguments) {
  if (arguments.empty()) return std::nullopt;
  CommandLine line;
  // Only these exact words: any other "--word" still ends the options.
  const std::string_view first = arguments[0];
  if (first == "--help" || first == "--version") {
    line.request = first == "--help" ? CommandRequest::help : CommandRequest::version;
    return line;
  }
  FlattenOptions& options = line.options;
  std::size_t at = 0;
  // An empty argument has '\0' here, so it ends the options and counts as an input.
  while (at < arguments.size() && arguments[at][0] == '-') {
    const char* argument = arguments[at];
    if (argument[1] == '-') {  // "--" or any "--word": dropped, options end
      ++at;
      break;
    }
    if (argument[1] == '\0') break;  // "-" is the first input
    // Only the letter counts: "-fv" is -f, "-ifoo" is -i.
    switch (argument[1]) {
      case 'f':
        options.show_open_folds = 1;
        break;
      case 'F':
        options.show_all_folds = 1;
        break;
      case 'v':
        options.show_open_virtual_folds = 1;
        break;
      case 'V':
        options.show_all_virtual_folds = 1;
        break;
      case 'l':
        options.no_fold_lines = 1;
        break;
      case 'M':
        options.list_files = 1;
        break;
      case 'L':
        options.line_markers = 1;
        break;
      case 'a':
        options.colour = 1;
        // Stops the automatic choice; when both -a and -A are given, the later one wins.
        line.colour_auto = false;
        break;
      case 'A':
        options.colour = 0;
        line.colour_auto = false;
        break;
      case 'r':
        line.list_languages = true;
        break;
      case 'i':
      case 'd': {
        // Checked before `at` moves on, so the read below stays inside the span.
        if (at + 1 == arguments.size()) return std::nullopt;
        // The next argument is taken whatever it looks like: "-i -f" names a file "-f". For "-d c
        // x", `at` goes from 0 to 1 here and to 2 below, leaving "x" as the input.
        const char* value = arguments[++at];
        (argument[1] == 'i' ? options.ini_file_name : options.default_language) = value;
        break;
      }
      default:
        return std::nullopt;
    }
    ++at;
  }
  // May be empty, as after "-r" alone; that isn't treated as an error here.
  line.inputs = arguments.subspan(at);
  return line;
}

void usage_write(std::FILE* stream) {
  std::fprintf(stream, usage_text, program_name);
}

void usage_print() {
  usage_write(stderr);
  std::exit(1);
}

void version_write(std::FILE* stream) {
  std::fprintf(stream, "%s %s\n%s\n", program_name, FLATTEN_VERSION, FLATTEN_COPYRIGHT);
}
