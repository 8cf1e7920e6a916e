// A model of the flattening, written from the format's definition, for the
// fuzz targets that check the flattener and the run against it: the files
// are given by name, each a content, a directory or missing, and a file
// reached by two names has one identity.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/options.h"
#include "fuzz/input_files.h"

namespace flatten_model {

struct ModelFatal {
  std::string message;
};

struct Settings {
  FlattenOptions options;
  std::string output_identity;  // of the file the output goes to, if any
  std::string top_start;
  std::string alt_start;
  std::string default_start;  // of names that are not the alternative's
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
    long number = 0;
    while (!rest.empty()) {
      const std::size_t newline = rest.find('\n');
      const std::string_view line = rest.substr(0, newline);
      rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
      line_take(name, line, newline != std::string_view::npos, base, start, folds, ++number);
    }
    // Told at the innermost fold start left open.
    if (!folds.empty()) {
      throw ModelFatal{place(name, folds.back().line) +
                       "corrupt folded file, too many 'start folds'"};
    }
  }

 private:
  struct Fold {
    int columns;
    bool visible;
    long line;  // of its fold start
  };

  // "name:line: ", which begins a message about a line; standard input is "-".
  static std::string place(const std::string& name, long line) {
    return (name.empty() ? std::string("-") : name) + ":" + std::to_string(line) + ": ";
  }

  static void indent(std::string& out, int columns) {
    for (; columns > 8; columns -= 8) out += '\t';
    if (columns > 0) out.append(static_cast<std::size_t>(columns), ' ');
  }

  void fold_line(int columns, std::string_view prefix, std::string_view text,
                 std::string_view end) {
    if (settings_.options.no_fold_lines) return;
    indent(output, columns);
    if (settings_.options.colour) output += "\x1b[33m";
    output.append(prefix).append(text);
    if (settings_.options.colour) output += "\x1b[37m";
    output += end;
  }

  // The decoded title, cut at a code 0, and the indentation number. A
  // reserved comment is text: a NUL byte ends it.
  static std::pair<std::string, int> title_decode(std::string_view text) {
    text = text.substr(0, text.find('\0'));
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
    long long number = 0;  // held at INT_MAX
    while (colon && at < text.size() && text[at] >= '0' && text[at] <= '9') {
      number = std::min<long long>(number * 10 + (text[at++] - '0'), INT_MAX);
    }
    if (title.size() > 500) title.resize(500);
    title.resize(std::strlen(title.c_str()));
    return {title, static_cast<int>(number)};
  }

  // A reserved comment's line ends in CR LF only where the file holds both:
  // that CR is none of its text, and its fold lines end alike.
  static bool crlf(std::string_view line, bool newline) { return newline && line.ends_with('\r'); }

  void line_take(const std::string& name, std::string_view line, bool newline, int base,
                 const std::string& start, std::vector<Fold>& folds, long line_number) {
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
    const std::string_view end = crlf(line, newline) ? "\r\n" : "\n";
    if (kind == 'E' || kind == 'e') {
      if (folds.empty()) {
        throw ModelFatal{place(name, line_number) + "corrupt folded file, too many 'end folds'"};
      }
      const Fold fold = folds.back();
      folds.pop_back();
      if (fold.visible) fold_line(fold.columns, "}}}", "", end);
      return;
    }
    if (kind != 'S' && kind != 's' && kind != 'V' && kind != 'v') {
      throw ModelFatal{place(name, line_number) + "bad reserved comment"};
    }
    const auto [title, number] = title_decode(
        line.substr(start.size() + 1, line.size() - start.size() - 1 - (end.size() - 1)));
    const int fold_columns = base + number;
    if (kind == 'S' || kind == 's') {
      const bool shown = (kind == 'S' && o.show_open_folds) || o.show_all_folds;
      if (visible) fold_line(fold_columns, shown ? "{{{ " : "... ", title, end);
      folds.push_back({fold_columns, visible && shown, line_number});
      return;
    }
    if (!visible) return;
    const bool expanded = (kind == 'V' && o.show_open_virtual_folds) || o.show_all_virtual_folds;
    if (!expanded) {
      fold_line(fold_columns, "::: ", title, end);
      return;
    }
    fold_line(fold_columns, ">>> ", title, end);
    nested(name, title, fold_columns, place(name, line_number));
    fold_line(fold_columns, "<<< ", name, end);
  }

  // Its failures are told at the virtual fold, `at`.
  void nested(const std::string& including, const std::string& title, int base,
              const std::string& at) {
    const std::string word = word_expand(title_word(title));
    std::string name;
    if (!word.empty()) name = including.substr(0, including.rfind('/') + 1) + word;
    const auto found = entries_.find(name);
    if (found == entries_.end() || found->second.content == nullptr) {
      if (found == entries_.end() || !found->second.directory) {
        throw ModelFatal{at + "can't open file " + name};
      }
    }
    const Entry& entry = found->second;
    if (std::find(open_.begin(), open_.end(), entry.identity) != open_.end()) {
      throw ModelFatal{at + "virtual fold cycle at " + name};
    }
    // A file that the output goes to is refused unless it is empty and
    // nothing was written yet, which would be in it: reading it would read
    // back what the run writes.
    if (entry.identity == settings_.output_identity &&
        (!entry.content->empty() || !output.empty())) {
      throw ModelFatal{at + "input file is output file " + name};
    }
    if (entry.directory) throw ModelFatal{at + "can't read file " + name};
    const std::string_view last = std::string_view(word).substr(word.rfind('/') + 1);
    const bool alt = !last.empty() && last[0] >= 'h' && last[0] <= 'l';
    open_.push_back(entry.identity);
    file(name, *entry.content, base, alt ? settings_.alt_start : settings_.default_start);
    open_.pop_back();
  }

 public:
  // Flattens an input; on a fatal error the model is not used again.
  void top(const std::string& name, const std::string& content, const std::string& start) {
    open_.push_back(entries_.at(name).identity);
    file(name, content, 0, start);
    open_.pop_back();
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
  static bool line_crlf(std::string_view line, bool newline) { return crlf(line, newline); }

 private:
  const Settings& settings_;
  std::map<std::string, Entry> entries_;
  std::vector<std::string> open_;  // identities of the files being flattened
};

// Whether a word names one of the directory's files (or nothing).
inline bool word_safe(const std::string& word) {
  if (word.empty()) return true;
  std::string_view rest = word;
  if (rest.starts_with("d/")) rest.remove_prefix(2);
  if (rest.empty() || rest.size() > 8) return false;
  return std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Inputs are kept only where the model's answers are well defined and cheap:
// no indentation number has four digits or more.
struct Scan {
  bool run = true;
  bool nested_safe = true;
};

// The model's entries of `files`, written under the first of `names` in
// `directory`.
inline std::map<std::string, Entry> entries_make(const std::string& directory,
                                                 std::span<const char* const> names,
                                                 const std::vector<std::string>& files) {
  std::map<std::string, Entry> entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string path = directory + "/" + names[i];
    entries[path] = {&files[i], false, path};
  }
  return entries;
}

inline Scan scan(const std::vector<std::string>& files, const Settings& settings) {
  Scan result;
  for (const std::string& file : files) {
    if (input_files::colon_digits_at_least(file, 4)) result.run = false;
    std::string_view rest = file;
    while (!rest.empty()) {
      const std::size_t newline = rest.find('\n');
      const std::string_view line = rest.substr(0, newline);
      rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
      for (const std::string& start : {settings.top_start, settings.alt_start}) {
        if (!line.starts_with(start)) continue;
        if (line.size() <= start.size()) continue;
        const char kind = line[start.size()];
        if (kind != 'V' && kind != 'v') continue;
        const std::string_view text = line.substr(
            0, line.size() - (Model::line_crlf(line, newline != std::string_view::npos) ? 1 : 0));
        const std::string word = Model::word_expand(
            Model::title_word(Model::decode(text.substr(start.size() + 1)).first));
        if (!word_safe(word)) result.nested_safe = false;
      }
    }
  }
  return result;
}

}  // namespace flatten_model
