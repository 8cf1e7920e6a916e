#include "cli/run.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "base/diagnostics.h"
#include "base/file_ptr.h"
#include "base/options.h"
#include "cli/command_line.h"
#include "core/file_list.h"
#include "core/flattener.h"
#include "core/fold_lines.h"
#include "core/output.h"
#include "files/files.h"
#include "files/platform.h"
#include "languages/language_list.h"
#include "languages/languages.h"
#include "platform/descriptor.h"

namespace {

void input_flatten(const FlattenRun& run, const char* argument) {
  if (std::string_view(argument) == "-") {
    if (run.files_read != nullptr) run.files_read->add("-");
    file_flatten(run, "", stdin, 0,
                 language_guess(run.languages, run.options, run.options.default_language));
    return;
  }
  const char* normalised = filename_normalise(argument);
  if (normalised == nullptr) fatal("bad filename %s", argument);
  // Later normalisations overwrite the layer's area.
  const std::string name = normalised;
  // The earlier inputs must be seen while the open awaits a writer.
  if (file_open_waits(name.c_str())) run.output.flush();
  // Binary, so that no flavour translates a byte.
  const FilePtr stream(std::fopen(name.c_str(), "rb"));
  if (!stream) fatal("can't open file %s", name.c_str());
  if (run.files_read != nullptr) run.files_read->add(name);
  file_flatten(run, name.c_str(), stream.get(), 0,
               language_guess(run.languages, run.options, name.c_str()));
}

// A non-empty NO_COLOR turns the automatic choice off in every flavour, and
// the flavour's test is then not made at all; -a still forces colour.
bool colour_automatic() {
  const char* no_colour = std::getenv("NO_COLOR");
  if (no_colour != nullptr && *no_colour != '\0') return false;
  return colour_device_check();
}

// The C library's stream carries only the -r listing and the answers to
// --help and --version; whether all of it was written out.
bool standard_output_delivered() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

// The -r listing is checked after the flattened text, as it always was.
void standard_output_check() {
  if (!standard_output_delivered()) fatal("can't write output");
}

void run_inputs(const CommandLine& command_line, const FlattenOptions& options, Output& output,
                const char* invocation_name) {
  LanguageTable languages;
  // With -M the flattening runs as without it, for its errors and the
  // nested files it opens, but its text goes nowhere: the output is the
  // list of the files read.
  Output discarded([](std::string_view) {}, Output::default_capacity / 16);
  Output& text = options.list_files ? discarded : output;
  // The normal-colour escape is written twice at the start: that is what
  // the output has always begun with, and what comparisons expect.
  colour_normal(text, options);
  colour_normal(text, options);

  // Warnings come after what was written before them.
  languages.before_warning = [&output] { output.flush(); };
  language_table_load(languages, options, invocation_name);
  if (command_line.list_languages) {
    output.flush();
    language_table_write(languages, options, stdout);
    standard_output_check();
  }
  const OutputFile output_file = output_file_find(standard_output_descriptor);
  // Into a regular file the list goes at the end, as the text would: the
  // file's size is what the refusal of an input that is the output weighs.
  FileList files_read(output, output_file.descriptor < 0);
  const FlattenRun run{options, text, languages, &output_file,
                       options.list_files ? &files_read : nullptr};
  for (char* input : command_line.inputs) input_flatten(run, input);
}

// Ends a failed run: what was written so far is delivered before the
// message, and the status is 1. When that delivery fails too, its own
// message follows the one that ended the run.
int run_fail(Output& output, const std::string& message) {
  std::string delivery_failure;
  try {
    output.flush();
  } catch (const FatalError& failed) {
    delivery_failure = failed.message;
  }
  diagnostic_write(message);
  if (!delivery_failure.empty()) diagnostic_write(delivery_failure);
  return 1;
}

// The run up to the output's creation; from there on failures are caught
// where the output can still be delivered.
int run_start(int argc, char** argv) {
  // A program can be started with no arguments at all, not even its name.
  if (argc < 1) usage_print();
  const auto command_line =
      command_line_parse(std::span<char* const>(argv, static_cast<std::size_t>(argc)).subspan(1));
  if (!command_line) usage_print();
  if (command_line->request != CommandRequest::run) {
    (command_line->request == CommandRequest::help ? usage_write : version_write)(stdout);
    if (standard_output_delivered()) return 0;
    diagnostic_write("can't write output");
    return 1;
  }
  FlattenOptions options = command_line->options;
  if (command_line->colour_auto) options.colour = colour_automatic() ? 1 : 0;
  file_services_start();

  pipe_grow(standard_output_descriptor);
  Output output(descriptor_sink(standard_output_descriptor));
  if (options.colour) colour_output_prepare();
  try {
    run_inputs(*command_line, options, output, argv[0]);
    output.flush();
    standard_output_check();
    return 0;
  } catch (const FatalError& error) {
    return run_fail(output, error.message);
  } catch (const std::bad_alloc&) {
    return run_fail(output, "out of memory");
  }
}

}  // namespace

int flatten_run(int argc, char** argv) {
  try {
    return run_start(argc, argv);
  } catch (const std::bad_alloc&) {
    // Nothing was written yet.
    diagnostic_write("out of memory");
    return 1;
  }
}
