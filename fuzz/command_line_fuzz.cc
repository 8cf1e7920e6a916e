// The parsing of flatten's command line against a model written from its
// definition: options up to the first argument that is no option ("-" is
// an input, an argument beginning with "--" ends the options and is
// dropped), only the second character of an option counted, -i and -d
// taking the next argument whatever it is, and a usage error for no
// arguments, an unknown letter or a missing value; exactly "--help" or
// "--version" as the first argument asks for that text alone.
//
// Input: the arguments after the program's name, each ended by a NUL.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_line.h"

namespace {

struct Expected {
  CommandRequest request = CommandRequest::run;
  int colour = 0;
  int flags[7] = {};  // -f -F -v -V -l -M -L
  bool list = false;
  bool colour_auto = true;
  const char* ini = nullptr;
  const char* language = "top";
  std::size_t first_input = 0;
};

std::optional<Expected> model_parse(const std::vector<char*>& arguments) {
  if (arguments.empty()) return std::nullopt;
  Expected result;
  const std::string_view first = arguments[0];
  if (first == "--help" || first == "--version") {
    result.request = first == "--help" ? CommandRequest::help : CommandRequest::version;
    return result;
  }
  std::size_t at = 0;
  while (at < arguments.size() && arguments[at][0] == '-') {
    const char letter = arguments[at][1];
    if (letter == '-') {
      ++at;
      break;
    }
    if (letter == '\0') break;
    const char* const letters = "fFvVlML";
    if (const char* flag = std::strchr(letters, letter)) {
      result.flags[flag - letters] = 1;
    } else if (letter == 'a' || letter == 'A') {
      result.colour = letter == 'a';
      result.colour_auto = false;
    } else if (letter == 'r') {
      result.list = true;
    } else if (letter == 'i' || letter == 'd') {
      if (at + 1 == arguments.size()) return std::nullopt;
      (letter == 'i' ? result.ini : result.language) = arguments[++at];
    } else {
      return std::nullopt;
    }
    ++at;
  }
  result.first_input = at;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (!text.empty() && text.back() != '\0') text += '\0';
  std::vector<char*> arguments;
  for (std::size_t at = 0; at < text.size(); at = text.find('\0', at) + 1) {
    arguments.push_back(text.data() + at);
  }
  const std::optional<CommandLine> parsed =
      command_line_parse(std::span<char* const>(arguments.data(), arguments.size()));
  const std::optional<Expected> expected = model_parse(arguments);
  bool same = parsed.has_value() == expected.has_value();
  if (same && parsed) same = parsed->request == expected->request;
  if (same && parsed && expected->request == CommandRequest::run) {
    const FlattenOptions& o = parsed->options;
    const Expected& e = *expected;
    same = o.colour == e.colour && o.show_open_folds == e.flags[0] &&
           o.show_all_folds == e.flags[1] && o.show_open_virtual_folds == e.flags[2] &&
           o.show_all_virtual_folds == e.flags[3] && o.no_fold_lines == e.flags[4] &&
           o.list_files == e.flags[5] && o.line_markers == e.flags[6] &&
           parsed->list_languages == e.list && parsed->colour_auto == e.colour_auto &&
           o.ini_file_name == e.ini && std::strcmp(o.default_language, e.language) == 0 &&
           parsed->inputs.data() == arguments.data() + e.first_input &&
           parsed->inputs.size() == arguments.size() - e.first_input;
  }
  if (!same) {
    std::fprintf(stderr, "the command line");
    for (const char* argument : arguments) std::fprintf(stderr, " [%s]", argument);
    std::fprintf(stderr, " parses %s, the model %s\n", parsed ? "as options" : "as a usage error",
                 expected ? "as options" : "as a usage error");
    std::abort();
  }
  return 0;
}
