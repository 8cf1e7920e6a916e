// The whole flattening, for every combination of the display options and
// colour, against a model written from the format's definition: fold lines,
// visibility, indentation, virtual folds expanded through chains of nested
// files (deeper than the flattener keeps whole blocks for), files of two
// languages, names relative to the including file's directory, a directory
// and links among the names, cycles, an input that is the output's file,
// and every message that ends a run.
//
// Input: byte 0 holds the options (bits: -f, -F, -v, -V, -l, colour) and
// whether the output is taken to be the file "a" (bit 6); byte 1
// chooses the reserved comment starts of the languages "top" (bits 0-1) and
// "alt" (bits 2-3), the reader's block size (bits 4-5) and the output
// buffer's (bits 6-7). The rest is the files of `file_names` in order, each
// introduced by the line "%%"; files the input does not reach are missing.
// "alt" is the language of the names whose last part starts with h to l.
// Virtual folds are expanded only when every virtual fold of the input names
// one of these files (or nothing), so that no input reads anything else.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_reader.h"
#include "base/options.h"
#include "core/flattener.h"
#include "core/output.h"
#include "core/output_file.h"
#include "fuzz/flatten_caught.h"
#include "fuzz/flatten_model.h"
#include "fuzz/input_files.h"
#include "languages/languages.h"

namespace {

using namespace flatten_model;
using namespace input_files;

constexpr std::array<const char*, 4> comment_starts = {"/*@@", "#", "", "--"};
// Regular files; "k" links to "a", "d/l" to "top" and "d/m" to "d".
constexpr std::array<const char*, 11> file_names = {"top", "a",   "b",   "c",   "h", "i",
                                                    "d/a", "d/b", "d/h", "d/i", "j"};
// Expanded in words as $(FUZZ_DIRECTORY).
constexpr const char* variable_name = "FUZZ_DIRECTORY";

std::string directory;

struct Flattened {
  std::string output;
  std::string message;
};

constexpr std::array<std::size_t, 4> block_sizes = {LineReader::default_block_size, 8, 64, 500};
constexpr std::array<std::size_t, 4> output_capacities = {Output::default_capacity, 1, 7, 300};

Flattened flatten_run(const std::string& path, const Settings& settings, std::size_t block,
                      std::size_t capacity, const OutputFile* output_file) {
  LanguageTable table;
  for (const auto& [name, start, pattern] :
       {std::array<std::string, 3>{"alt", settings.alt_start, "(.*/)?[h-l][a-z]*"},
        std::array<std::string, 3>{"top", settings.top_start, ""}}) {
    table.entries.emplace_back(name, start, "", pattern);
  }
  Flattened result;
  Output output([&](std::string_view text) { result.output.append(text); }, capacity);
  FlattenRun run{settings.options, output, table};
  run.block_size = block;
  run.output_file = output_file;
  result.message = flatten_caught(run, path, table.entries[1]);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  directory = scratch_directory_make("flatten_model_fuzz");
  if (::mkdir((directory + "/d").c_str(), 0700) != 0 ||
      ::symlink("a", (directory + "/k").c_str()) != 0 ||
      ::symlink("../top", (directory + "/d/l").c_str()) != 0 ||
      ::symlink(".", (directory + "/d/m").c_str()) != 0) {
    std::abort();
  }
  ::setenv(variable_name, "d", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Settings settings;
  FlattenOptions& o = settings.options;
  o.show_open_folds = data[0] & 1;
  o.show_all_folds = (data[0] >> 1) & 1;
  o.show_open_virtual_folds = (data[0] >> 2) & 1;
  o.show_all_virtual_folds = (data[0] >> 3) & 1;
  o.no_fold_lines = (data[0] >> 4) & 1;
  o.colour = (data[0] >> 5) & 1;
  settings.top_start = comment_starts[data[1] & 3];
  settings.alt_start = comment_starts[(data[1] >> 2) & 3];
  settings.default_start = settings.top_start;
  const std::size_t block = block_sizes[(data[1] >> 4) & 3];
  const std::size_t capacity = output_capacities[(data[1] >> 6) & 3];

  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::vector<std::string_view> cut = files_cut(rest, file_names.size());
  const std::vector<std::string> files(cut.begin(), cut.end());

  const Scan checked = scan(files, settings);
  if (!checked.run) return 0;
  if (!checked.nested_safe) o.show_open_virtual_folds = o.show_all_virtual_folds = 0;

  files_place(directory, file_names, files);
  std::map<std::string, Entry> entries = entries_make(directory, file_names, files);
  const auto link = [&](const char* name, const char* target) {
    const auto found = entries.find(directory + "/" + target);
    if (found != entries.end()) entries[directory + "/" + name] = found->second;
  };
  link("k", "a");
  link("d/l", "top");
  entries[directory + "/d"] = {nullptr, true, directory + "/d"};
  entries[directory + "/d/m"] = entries[directory + "/d"];

  // The output's file, taken as standard output would be: the flattened
  // text itself still goes to the string.
  OutputFile output_file;
  int output_descriptor = -1;
  if ((data[0] >> 6) & 1 && files.size() > 1) {
    output_descriptor = ::open((directory + "/a").c_str(), O_RDONLY);
    if (output_descriptor < 0) std::abort();
    output_file = output_file_find(output_descriptor);
    settings.output_identity = directory + "/a";
  }

  const std::string top_path = directory + "/top";
  Model model(settings, entries);
  std::string message;
  try {
    model.top(top_path, files[0], settings.top_start);
  } catch (const ModelFatal& fatal) {
    message = fatal.message;
  }
  const Flattened flattened = flatten_run(top_path, settings, block, capacity, &output_file);
  if (output_descriptor >= 0) ::close(output_descriptor);
  if (flattened.output != model.output || flattened.message != message) {
    std::size_t at = 0;
    while (at < flattened.output.size() && at < model.output.size() &&
           flattened.output[at] == model.output[at]) {
      ++at;
    }
    std::fprintf(stderr,
                 "flattened %zu bytes and \"%s\", the model %zu and \"%s\"; they part at byte %zu\n"
                 "flattened: \"%s\"\nmodel:     \"%s\"\n",
                 flattened.output.size(), flattened.message.c_str(), model.output.size(),
                 message.c_str(), at, flattened.output.substr(at > 40 ? at - 40 : 0, 120).c_str(),
                 model.output.substr(at > 40 ? at - 40 : 0, 120).c_str());
    std::abort();
  }
  return 0;
}
