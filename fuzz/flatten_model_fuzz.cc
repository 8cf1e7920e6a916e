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

#include "base/diagnostics.h"
#include "base/file_ptr.h"
#include "base/line_reader.h"
#include "base/options.h"
#include "core/flattener.h"
#include "core/output.h"
#include "core/output_file.h"
#include "languages/languages.h"

namespace {

constexpr std::array<const char*, 4> comment_starts = {"/*@@", "#", "", "--"};
// Regular files; "k" links to "a", "d/l" to "top" and "d/m" to "d".
constexpr std::array<const char*, 11> file_names = {"top", "a",   "b",   "c",   "h", "i",
                                                    "d/a", "d/b", "d/h", "d/i", "j"};
constexpr std::string_view file_separator = "\n%%\n";
// Expanded in words as $(FUZZ_DIRECTORY).
constexpr const char* variable_name = "FUZZ_DIRECTORY";

std::string directory;

void file_write(const std::string& path, std::string_view content) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (descriptor < 0 ||
      ::write(descriptor, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
    std::abort();
  }
  ::close(descriptor);
}

void directory_remove() {
  for (const char* name : file_names) ::unlink((directory + "/" + name).c_str());
  for (const char* name : {"k", "d/l", "d/m"}) ::unlink((directory + "/" + name).c_str());
  ::rmdir((directory + "/d").c_str());
  ::rmdir(directory.c_str());
}

// --- The model -------------------------------------------------------------

struct ModelFatal {
  std::string message;
};

struct Settings {
  FlattenOptions options;
  std::string output_identity;  // of the file the output goes to, if any
  std::string top_start;
  std::string alt_start;
};

// What a file of the directory is, by the name the model builds for it.
struct Entry {
  const std::string* content = nullptr;  // null: missing
  bool directory = false;
  std::string identity;  // the file it is, links followed
};

class Model {
 public:
  Model(const Settings& settings, std::map<std::string, Entry> entries)
      : settings_(settings), entries_(std::move(entries)) {}

  std::string output;

  void file(const std::string& name, const std::string& content, int base,
            const std::string& start) {
    std::vector<Fold> folds;
    std::string_view rest = content;
    while (!rest.empty()) {
      const std::size_t newline = rest.find('\n');
      const std::string_view line = rest.substr(0, newline);
      rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
      line_take(name, line, base, start, folds);
    }
    if (!folds.empty()) throw ModelFatal{"corrupt folded file, too many 'start folds'"};
  }

 private:
  struct Fold {
    int columns;
    bool visible;
  };

  static void indent(std::string& out, int columns) {
    for (; columns > 8; columns -= 8) out += '\t';
    if (columns > 0) out.append(static_cast<std::size_t>(columns), ' ');
  }

  void fold_line(int columns, std::string_view prefix, std::string_view text) {
    if (settings_.options.no_fold_lines) return;
    indent(output, columns);
    if (settings_.options.colour) output += "\x1b[33m";
    output.append(prefix).append(text);
    if (settings_.options.colour) output += "\x1b[37m";
    output += '\n';
  }

  // The decoded title, cut at a code 0, and the indentation number.
  static std::pair<std::string, int> title_decode(std::string_view text) {
    std::string title;
    std::size_t at = 0;
    bool colon = false;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == ':') {
        colon = true;
        break;
      }
      if (c != '\\') {
        title += c;
        continue;
      }
      unsigned code = 0;
      while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        code = (code * 10 + static_cast<unsigned>(text[at++] - '0')) % 256;
      }
      if (at < text.size()) ++at;  // the dropped character
      title += static_cast<char>(code);
    }
    int number = 0;
    while (colon && at < text.size() && text[at] >= '0' && text[at] <= '9') {
      number = number * 10 + (text[at++] - '0');
    }
    if (title.size() > 500) title.resize(500);
    title.resize(std::strlen(title.c_str()));
    return {title, number};
  }

  void line_take(const std::string& name, std::string_view line, int base, const std::string& start,
                 std::vector<Fold>& folds) {
    const bool visible = folds.empty() || folds.back().visible;
    const int columns = folds.empty() ? base : folds.back().columns;
    if (line.substr(0, start.size()) != start) {
      if (visible) {
        indent(output, columns);
        output.append(line).append("\n");
      }
      return;
    }
    const char kind = line.size() > start.size() ? line[start.size()] : '\0';
    const FlattenOptions& o = settings_.options;
    if (kind == 'E' || kind == 'e') {
      if (folds.empty()) throw ModelFatal{"corrupt folded file, too many 'end folds'"};
      const Fold fold = folds.back();
      folds.pop_back();
      if (fold.visible) fold_line(fold.columns, "}}}", "");
      return;
    }
    if (kind != 'S' && kind != 's' && kind != 'V' && kind != 'v') {
      throw ModelFatal{"bad reserved comment"};
    }
    const auto [title, number] = title_decode(line.substr(start.size() + 1));
    const int fold_columns = base + number;
    if (kind == 'S' || kind == 's') {
      const bool shown = (kind == 'S' && o.show_open_folds) || o.show_all_folds;
      if (visible) fold_line(fold_columns, shown ? "{{{ " : "... ", title);
      folds.push_back({fold_columns, visible && shown});
      return;
    }
    if (!visible) return;
    const bool expanded = (kind == 'V' && o.show_open_virtual_folds) || o.show_all_virtual_folds;
    if (!expanded) {
      fold_line(fold_columns, "::: ", title);
      return;
    }
    fold_line(fold_columns, ">>> ", title);
    nested(name, title, fold_columns);
    fold_line(fold_columns, "<<< ", name);
  }

  void nested(const std::string& including, const std::string& title, int base) {
    const std::string word = word_expand(title_word(title));
    std::string name;
    if (!word.empty()) name = including.substr(0, including.rfind('/') + 1) + word;
    const auto found = entries_.find(name);
    if (found == entries_.end() || found->second.content == nullptr) {
      if (found == entries_.end() || !found->second.directory) {
        throw ModelFatal{"can't open file " + name};
      }
    }
    const Entry& entry = found->second;
    if (std::find(open_.begin(), open_.end(), entry.identity) != open_.end()) {
      throw ModelFatal{"virtual fold cycle at " + name};
    }
    // A file that the output goes to is refused unless it is empty: reading
    // it would read back what the run writes.
    if (entry.identity == settings_.output_identity && !entry.content->empty()) {
      throw ModelFatal{"input file is output file " + name};
    }
    if (entry.directory) throw ModelFatal{"can't read file " + name};
    const std::string_view last = std::string_view(word).substr(word.rfind('/') + 1);
    const bool alt = !last.empty() && last[0] >= 'h' && last[0] <= 'l';
    open_.push_back(entry.identity);
    file(name, *entry.content, base, alt ? settings_.alt_start : settings_.top_start);
    open_.pop_back();
  }

 public:
  void top(const std::string& name, const std::string& content) {
    open_.push_back(entries_.at(name).identity);
    file(name, content, 0, settings_.top_start);
  }

  static std::string title_word(const std::string& title) {
    std::size_t at = 0;
    while (at < title.size() && std::strchr(" \t\n\v\f\r", title[at]) != nullptr) ++at;
    std::string word;
    for (; at < title.size() && title[at] != ' ' && title[at] != '\t'; ++at) {
      if (title[at] == '\'' && at + 1 < title.size()) ++at;
      word += title[at];
    }
    return word;
  }

  // Replaces each $(NAME) by the variable's value; an unset one by nothing.
  static std::string word_expand(const std::string& word) {
    std::string out;
    for (std::size_t at = 0; at < word.size();) {
      const std::size_t close = word.find(')', at);
      if (word.compare(at, 2, "$(") != 0 || at + 1 == word.size()) {
        out += word[at++];
      } else if (close == std::string::npos) {
        out += word.substr(at);
        break;
      } else {
        const char* value = std::getenv(word.substr(at + 2, close - at - 2).c_str());
        if (value != nullptr) out += value;
        at = close + 1;
      }
    }
    return out;
  }

  static std::pair<std::string, int> decode(std::string_view text) { return title_decode(text); }

 private:
  const Settings& settings_;
  std::map<std::string, Entry> entries_;
  std::vector<std::string> open_;  // identities of the files being flattened
};

// --- Which inputs are run ---------------------------------------------------

// Whether a word names one of the directory's files (or nothing).
bool word_safe(const std::string& word) {
  if (word.empty()) return true;
  std::string_view rest = word;
  if (rest.starts_with("d/")) rest.remove_prefix(2);
  if (rest.empty() || rest.size() > 8) return false;
  return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Inputs are kept only where the model's answers are well defined and cheap:
// no reserved comment holds a NUL (the reader then ends its text), and no
// indentation number has four digits or more.
struct Scan {
  bool run = true;
  bool nested_safe = true;
};

Scan scan(const std::vector<std::string>& files, const Settings& settings) {
  Scan result;
  for (const std::string& file : files) {
    for (std::size_t colon = file.find(':'); colon != std::string::npos;
         colon = file.find(':', colon + 1)) {
      std::size_t digits = 0;
      while (colon + 1 + digits < file.size() && file[colon + 1 + digits] >= '0' &&
             file[colon + 1 + digits] <= '9') {
        ++digits;
      }
      if (digits >= 4) result.run = false;
    }
    std::string_view rest = file;
    while (!rest.empty()) {
      const std::size_t newline = rest.find('\n');
      const std::string_view line = rest.substr(0, newline);
      rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
      for (const std::string& start : {settings.top_start, settings.alt_start}) {
        if (!line.starts_with(start)) continue;
        if (line.find('\0') != std::string_view::npos) result.run = false;
        if (line.size() <= start.size()) continue;
        const char kind = line[start.size()];
        if (kind != 'V' && kind != 'v') continue;
        const std::string word = Model::word_expand(
            Model::title_word(Model::decode(line.substr(start.size() + 1)).first));
        if (!word_safe(word)) result.nested_safe = false;
      }
    }
  }
  return result;
}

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
    auto language = std::make_unique<Language>();
    std::strcpy(language->name, name.c_str());
    std::strcpy(language->comment_start, start.c_str());
    std::strcpy(language->pattern, pattern.c_str());
    table.entries.push_back(std::move(language));
  }
  table.count = 2;
  Flattened result;
  Output output([&](std::string_view text) { result.output.append(text); }, capacity);
  const FilePtr top(std::fopen(path.c_str(), "r"));
  if (!top) std::abort();
  try {
    FlattenRun run{settings.options, output, table};
    run.block_size = block;
    run.output_file = output_file;
    file_flatten(run, path.c_str(), top.get(), 0, *table.entries[1]);
  } catch (const FatalError& error) {
    result.message = error.message;
  }
  output.flush();
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/flatten_model_fuzz.XXXXXX";
  if (mkdtemp(pattern) == nullptr) std::abort();
  directory = pattern;
  std::atexit(directory_remove);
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
  const std::size_t block = block_sizes[(data[1] >> 4) & 3];
  const std::size_t capacity = output_capacities[(data[1] >> 6) & 3];

  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::string> files;
  while (files.size() + 1 < file_names.size()) {
    const std::size_t cut = rest.find(file_separator);
    if (cut == std::string_view::npos) break;
    files.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut + file_separator.size());
  }
  files.emplace_back(rest);

  const Scan checked = scan(files, settings);
  if (!checked.run) return 0;
  if (!checked.nested_safe) o.show_open_virtual_folds = o.show_all_virtual_folds = 0;

  std::map<std::string, Entry> entries;
  for (std::size_t i = 0; i < file_names.size(); ++i) {
    const std::string path = directory + "/" + file_names[i];
    if (i < files.size()) {
      file_write(path, files[i]);
      entries[path] = {&files[i], false, path};
    } else {
      ::unlink(path.c_str());
    }
  }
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
    model.top(top_path, files[0]);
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
