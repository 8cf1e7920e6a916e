// The whole run of flatten, from its arguments to its exit status, against
// the model of the flattening: options and inputs as a command line, the
// languages read from an initialisation file, each input flattened in turn
// to standard output (a file here), the colour escapes at the start, and
// the one message on standard error that ends a failed run.
//
// Input: byte 0 holds the options (bits: -f, -F, -v, -V, -l; bits 5-6: none,
// -a, -A, -a then -A; bit 7: -d alt); byte 1 picks up to three inputs (two
// bits each: none, "top", "h", and a name in bits 6-7: a missing file, "a",
// the directory "d" or "top" again); the rest is the files of `file_names`,
// each introduced by the line "%%". The languages are "top" (comment start
// "#") and "alt" ("--"), the one of names whose last part starts with h to
// l. Virtual folds are expanded only when every virtual fold names one of
// the directory's files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/run.h"
#include "fuzz/flatten_model.h"
#include "fuzz/input_files.h"

namespace {

using namespace flatten_model;
using namespace input_files;

constexpr std::array<const char*, 7> file_names = {"top", "a", "b", "h", "d/a", "d/h", "i"};

std::string directory;

std::string file_read(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

struct Captured {
  int status;
  std::string out;
  std::string err;
};

// Runs flatten with its standard output and error going to files.
Captured run_captured(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = ::dup(1);
  const int saved_err = ::dup(2);
  const int out = ::open((directory + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int err = ::open((directory + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (saved_out < 0 || saved_err < 0 || out < 0 || err < 0 || ::dup2(out, 1) < 0 ||
      ::dup2(err, 2) < 0) {
    std::abort();
  }
  ::close(out);
  ::close(err);
  const int status = flatten_run(static_cast<int>(arguments.size()), argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  return {status, file_read(directory + "/out"), file_read(directory + "/err")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  directory = scratch_directory_make("flatten_run_fuzz");
  if (::mkdir((directory + "/d").c_str(), 0700) != 0) std::abort();
  file_write(directory + "/languages.ini",
             "language_create \"top\" \"#\" \"\" \"\"\n"
             "language_create \"alt\" \"--\" \"\" \"(.*/)?[h-l][a-z]*\"\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  Settings settings;
  FlattenOptions& o = settings.options;
  settings.top_start = "#";
  settings.alt_start = "--";
  const bool default_alt = (data[0] >> 7) & 1;
  settings.default_start = default_alt ? settings.alt_start : settings.top_start;

  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::vector<std::string_view> cut = files_cut(rest, file_names.size());
  const std::vector<std::string> files(cut.begin(), cut.end());
  const Scan checked = scan(files, settings);
  if (!checked.run) return 0;

  std::vector<std::string> arguments = {"flatten", "-i", directory + "/languages.ini"};
  const char* const letters = "fFvVl";
  int* const flags[] = {&o.show_open_folds, &o.show_all_folds, &o.show_open_virtual_folds,
                        &o.show_all_virtual_folds, &o.no_fold_lines};
  for (int bit = 0; bit < 5; ++bit) {
    if (!((data[0] >> bit) & 1) || ((bit == 2 || bit == 3) && !checked.nested_safe)) continue;
    *flags[bit] = 1;
    arguments.push_back(std::string("-") + letters[bit]);
  }
  const unsigned colour = (data[0] >> 5) & 3;
  if (colour == 1 || colour == 3) arguments.push_back("-a");
  if (colour == 2 || colour == 3) arguments.push_back("-A");
  o.colour = colour == 1;  // standard output is no terminal
  if (default_alt) arguments.insert(arguments.end(), {"-d", "alt"});

  files_place(directory, file_names, files);
  std::map<std::string, Entry> entries = entries_make(directory, file_names, files);
  entries[directory + "/d"] = {nullptr, true, directory + "/d"};

  std::vector<std::string> inputs;
  const std::array<const char*, 4> last = {"x", "a", "d", "top"};
  for (int slot = 0; slot < 3; ++slot) {
    const unsigned pick = (data[1] >> (2 * slot)) & 3;
    if (pick == 0) continue;
    const char* name = slot == 2 ? last[pick] : (pick == 1 ? "top" : pick == 2 ? "h" : "x");
    inputs.push_back(directory + "/" + name);
  }
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());

  Model model(settings, entries);
  std::string message;
  if (o.colour) model.output = "\x1b[37m\x1b[37m";
  try {
    for (const std::string& input : inputs) {
      const auto found = entries.find(input);
      if (found == entries.end()) throw ModelFatal{"can't open file " + input};
      if (found->second.directory) throw ModelFatal{"can't read file " + input};
      const std::string_view last_part = std::string_view(input).substr(input.rfind('/') + 1);
      const bool alt = last_part[0] >= 'h' && last_part[0] <= 'l';
      model.top(input, *found->second.content, alt ? settings.alt_start : settings.default_start);
    }
  } catch (const ModelFatal& fatal) {
    message = fatal.message;
  }
  const Captured captured = run_captured(arguments);
  const std::string expected_err = message.empty() ? "" : "flatten: " + message + "\n";
  const int expected_status = message.empty() ? 0 : 1;
  if (captured.status != expected_status || captured.out != model.output ||
      captured.err != expected_err) {
    std::fprintf(stderr, "the run");
    for (const std::string& argument : arguments) std::fprintf(stderr, " %s", argument.c_str());
    std::fprintf(
        stderr, "\nended with %d, wrote %zu bytes and \"%s\"; the model %d, %zu bytes and \"%s\"\n",
        captured.status, captured.out.size(), captured.err.c_str(), expected_status,
        model.output.size(), expected_err.c_str());
    std::abort();
  }
  return 0;
}
