// The folded-file reader and the flattener on arbitrary bytes, with every
// combination of the display options, colour and several reserved comment
// starts, and with nested files for virtual folds to expand.
//
// Input: byte 0 holds the options (bits: -f, -F, -v, -V, -l, colour) and
// whether the language table's matcher is warmed up first (bit 6), byte 1
// chooses the reserved comment start (bits 0-1), the reader's block size
// (bits 2-3) and the output buffer's (bits 4-5), and the rest is the file "top",
// optionally followed by the files "a", "b" and "c", each introduced by the
// line "%%". All files lie in a directory of their own. Virtual folds are
// expanded only when every virtual fold of the input names a plain word
// there, so that no input can make the flattener read anything else (a
// terminal, a pipe, a file of the system).
//
// Each input is flattened twice: once as its options say, checked only for
// the messages it may end with, and once with -F -l and no expansion, where
// the output is compared with a model of the format: every plain line once,
// in order and byte for byte, behind the indentation of its innermost fold.
//
// Each input gets a language table of its own, so that what one input's
// guesses leave in a compiled pattern (its matcher switches to an automaton
// after a few thousand characters) never shapes the coverage of the next.
// Warming up matches long names first, so that the nested files' guesses
// run on the automaton.

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/line_reader.h"
#include "base/options.h"
#include "core/flattener.h"
#include "core/folded_line.h"
#include "core/output.h"
#include "files/files.h"
#include "fuzz/flatten_caught.h"
#include "fuzz/input_files.h"
#include "languages/languages.h"

namespace {

using namespace input_files;

constexpr std::array<const char*, 4> comment_starts = {"/*@@", "#", "", "--"};
constexpr std::array<const char*, 4> file_names = {"top", "a", "b", "c"};

std::string directory;

// Whether the word a virtual fold's title gives, after expansion, names one
// of the directory's files (or nothing at all), the way the flattener itself
// derives it.
bool nested_word_safe(std::string_view after_kind) {
  std::array<char, title_limit + 1> title;
  std::array<char, title_limit + 1> word;
  std::array<char, title_limit + 1> expanded;
  title_read(after_kind, title);
  title_word_copy(title.data(), word);
  filename_expand(word.data(), expanded.data());
  const std::string_view name = expanded.data();
  if (name.size() > 8) return false;
  for (const char c : name) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

bool virtual_folds_safe(std::string_view file, std::string_view start) {
  while (!file.empty()) {
    const std::size_t newline = file.find('\n');
    std::string_view line = file.substr(0, newline);
    // The CR of a CR LF is none of the title; a last line keeps its CR.
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
    if (line.size() <= start.size() || !line.starts_with(start)) continue;
    const char kind = line[start.size()];
    if ((kind == 'V' || kind == 'v') && !nested_word_safe(line.substr(start.size() + 1))) {
      return false;
    }
  }
  return true;
}

// A message about a line begins with "name:line: " of one of the files.
bool message_known(std::string_view message) {
  if (message.starts_with(directory + "/")) {
    const std::size_t colon = message.find(':', directory.size());
    std::size_t digits = colon + 1;
    while (digits < message.size() && message[digits] >= '0' && message[digits] <= '9') ++digits;
    if (colon == std::string_view::npos || digits == colon + 1 || message.substr(digits, 2) != ": ")
      return false;
    message.remove_prefix(digits + 2);
  }
  for (const std::string_view whole :
       {"bad reserved comment", "corrupt folded file, too many 'end folds'",
        "corrupt folded file, too many 'start folds'", "can't construct nested filename"}) {
    if (message == whole) return true;
  }
  const std::string in_directory = "can't open file " + directory + "/";
  return message == "can't open file " || message.starts_with(in_directory) ||
         message.starts_with("virtual fold cycle at " + directory + "/");
}

struct Flattened {
  std::string output;
  std::string message;  // of the fatal error that ended the run, if any
};

// Outputs are compared only up to this size: the model and the captured run
// each hold one copy, and indentations of five digits on a large input
// would make those gigabytes.
constexpr std::size_t compared_limit = std::size_t{32} << 20;

// What -F -l writes for `file` with no virtual fold expanded, or nothing when
// the output is too long to be worth comparing.
std::optional<Flattened> model_flatten_all(std::string_view file, std::string_view start,
                                           const std::string& name) {
  Flattened result;
  std::vector<std::pair<int, long>> folds;  // the indentation numbers and lines of the open folds
  long line_number = 0;
  const auto at_line = [&](long number) { return name + ":" + std::to_string(number) + ": "; };
  while (!file.empty()) {
    ++line_number;
    const std::size_t newline = file.find('\n');
    std::string_view line = file.substr(0, newline);
    file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
    if (!line.starts_with(start)) {
      // Below 100000: inputs with longer indentation numbers are skipped.
      const auto columns = static_cast<std::size_t>(folds.empty() ? 0 : folds.back().first);
      result.output.append(columns > 8 ? (columns - 1) / 8 : 0, '\t');
      result.output.append(columns > 8 ? (columns - 1) % 8 + 1 : columns, ' ');
      result.output.append(line).append("\n");
      if (result.output.size() > compared_limit) return std::nullopt;
      continue;
    }
    const char kind = line.size() > start.size() ? line[start.size()] : '\0';
    if (kind == 'E' || kind == 'e') {
      if (folds.empty()) {
        result.message = at_line(line_number) + "corrupt folded file, too many 'end folds'";
        return result;
      }
      folds.pop_back();
      continue;
    }
    if (kind != 'S' && kind != 's' && kind != 'V' && kind != 'v') {
      result.message = at_line(line_number) + "bad reserved comment";
      return result;
    }
    // The title runs to the first ':' outside an escape, or the end of the
    // comment's text, which a NUL ends; an escape is a backslash, digits and
    // one character dropped.
    line = line.substr(0, line.find('\0'));
    std::size_t at = start.size() + 1;
    while (at < line.size() && line[at] != ':') {
      if (line[at++] != '\\') continue;
      while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
      if (at < line.size()) ++at;
    }
    long long number = 0;
    for (++at; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
      number = std::min<long long>(number * 10 + (line[at] - '0'), INT_MAX);
    }
    if (kind == 'S' || kind == 's') folds.emplace_back(static_cast<int>(number), line_number);
  }
  if (!folds.empty()) {
    result.message = at_line(folds.back().second) + "corrupt folded file, too many 'start folds'";
  }
  return result;
}

// Reader blocks and output buffers, from tiny to the program's own: the
// small ones cut lines, titles and indentations between blocks everywhere.
constexpr std::array<std::size_t, 4> block_sizes = {LineReader::default_block_size, 8, 64, 500};
constexpr std::array<std::size_t, 4> output_capacities = {Output::default_capacity, 1, 7, 300};

struct Buffers {
  std::size_t block;
  std::size_t output;
};

// Flattens the file with `options`; the output is kept only when `capture`
// is set.
Flattened flatten_run(const std::string& path, const FlattenOptions& options, Buffers buffers,
                      LanguageTable& languages, bool capture) {
  Flattened result;
  Output output(
      [&](std::string_view text) {
        if (capture) result.output.append(text);
      },
      buffers.output);
  FlattenRun run{options, output, languages};
  run.block_size = buffers.block;
  result.message = flatten_caught(run, path, languages.entries.front());
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  directory = scratch_directory_make("flatten_fuzz");
  return 0;
}

namespace {

// The one language, "top", whose pattern every nested file of the directory
// matches.
LanguageTable table_make(const char* comment_start) {
  LanguageTable table;
  table.entries.emplace_back("top", comment_start, "", ".*/[a-c]");
  return table;
}

// Guesses enough long names that the matcher of the table's pattern has
// made its automaton.
void table_warm(LanguageTable& table, const FlattenOptions& options) {
  const std::string name =
      directory + "/" + std::string(filename_limit - directory.size() - 2, 'x');
  constexpr int guesses = 12;  // of about 500 characters each: past the switch
  for (int i = 0; i < guesses; ++i) language_guess(table, options, name.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t flags = data[0];
  const char* const start = comment_starts[data[1] % comment_starts.size()];
  const Buffers buffers{block_sizes[(data[1] >> 2) % block_sizes.size()],
                        output_capacities[(data[1] >> 4) % output_capacities.size()]};
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  // An indentation number of six digits is worth a few unit tests, but each
  // fold line and plain line behind it writes up to 256 MB of tabs, which
  // would slow the fuzzer to a crawl.
  if (colon_digits_at_least(rest, 6)) return 0;

  const std::vector<std::string_view> files = files_cut(rest, file_names.size());
  files_place(directory, file_names, files);  // the names left over: missing nested files
  bool nested_safe = true;
  for (const std::string_view file : files) {
    nested_safe = nested_safe && virtual_folds_safe(file, start);
  }

  FlattenOptions options;
  options.show_open_folds = flags & 1;
  options.show_all_folds = (flags >> 1) & 1;
  options.show_open_virtual_folds = nested_safe ? (flags >> 2) & 1 : 0;
  options.show_all_virtual_folds = nested_safe ? (flags >> 3) & 1 : 0;
  options.no_fold_lines = (flags >> 4) & 1;
  options.colour = (flags >> 5) & 1;

  const std::string top_path = directory + "/top";
  LanguageTable languages = table_make(start);
  if ((flags >> 6) & 1) table_warm(languages, options);
  const Flattened chosen = flatten_run(top_path, options, buffers, languages, false);
  if (!chosen.message.empty() && !message_known(chosen.message)) {
    std::fprintf(stderr, "unexpected message \"%s\"\n", chosen.message.c_str());
    std::abort();
  }

  FlattenOptions all_folds;
  all_folds.show_all_folds = 1;
  all_folds.no_fold_lines = 1;
  const std::optional<Flattened> expected = model_flatten_all(files[0], start, top_path);
  LanguageTable fresh = table_make(start);
  const Flattened all = flatten_run(top_path, all_folds, buffers, fresh, expected.has_value());
  if (expected && (all.output != expected->output || all.message != expected->message)) {
    std::fprintf(stderr, "-F -l wrote %zu bytes and \"%s\", expected %zu and \"%s\"\n",
                 all.output.size(), all.message.c_str(), expected->output.size(),
                 expected->message.c_str());
    std::abort();
  }
  return 0;
}
