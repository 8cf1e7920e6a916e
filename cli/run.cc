#include "cli/run.h"

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "cli/colour.h"
#include "cli/command_line.h"
#include "cli/diagnostics.h"
#include "cli/flattener.h"
#include "cli/fold_lines.h"
#include "cli/options.h"
#include "cli/output.h"
#include "files/files.h"
#include "languages/languages.h"

namespace {

void input_flatten(const char* argument) {
  if (std::string_view(argument) == "-") {
    file_flatten("", stdin, 0, language_guess(flatten_options.default_language));
    return;
  }
  const char* normalised = filename_normalise(argument);
  if (normalised == nullptr) fatal("bad filename %s", argument);
  // Later normalisations overwrite the layer's area.
  const std::string name = normalised;
  std::FILE* stream = std::fopen(name.c_str(), "r");
  if (stream == nullptr) fatal("can't open file %s", name.c_str());
  file_flatten(name.c_str(), stream, 0, language_guess(name.c_str()));
  std::fclose(stream);
}

}  // namespace

int flatten_run(int argc, char** argv) {
  // A program can be started with no arguments at all, not even its name.
  if (argc < 1) usage_print();
  const auto command_line =
      command_line_parse(std::span<char* const>(argv, static_cast<std::size_t>(argc)).subspan(1));
  if (!command_line) usage_print();
  flatten_options = command_line->options;
  if (command_line->colour_auto) flatten_options.colour = colour_detect() ? 1 : 0;
  file_services_start();

  output_check_at_exit();
  output_start();
  colour_normal();
  colour_normal();

  language_table_load(argv[0]);
  if (command_line->list_languages) {
    // The listing goes through the C library's stream.
    output_flush();
    language_table_list();
    if (std::fflush(stdout) != 0) output_fail();
  }
  for (char* input : command_line->inputs) input_flatten(input);
  return 0;
}
