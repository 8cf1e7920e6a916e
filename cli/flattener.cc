#include "cli/flattener.h"

#include <sys/stat.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/diagnostics.h"
#include "cli/fold_lines.h"
#include "cli/line_reader.h"
#include "cli/line_scan.h"
#include "cli/options.h"
#include "cli/output.h"
#include "files/files.h"
#include "languages/languages.h"

void title_word_copy(const char* title, std::span<char, title_limit + 1> word) {
  const std::string_view text = space_skip(title);
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size() && text[at] != ' ' && text[at] != '\t'; ++at) {
    if (text[at] == '\'' && at + 1 < text.size()) ++at;
    if (length < title_limit) word[length++] = text[at];
  }
  word[length] = '\0';
}

namespace {

int columns_add(int base, int number) {
  return number > INT_MAX - base ? INT_MAX : base + number;
}

// One fold whose fold end is still to come.
struct OpenFold {
  int columns;   // of its fold lines and its plain lines
  bool visible;  // its contents are written
};

// One file being flattened: the input, or a nested file of a virtual fold.
struct FileLevel {
  FileLevel(std::string file_name, std::FILE* file_stream, bool file_owned, int file_base)
      : name(std::move(file_name)),
        stream(file_stream),
        owned(file_owned),
        reader(file_stream),
        base(file_base) {
    struct stat status;
    identified = fstat(fileno(stream), &status) == 0;
    if (identified) {
      device = status.st_dev;
      inode = status.st_ino;
    }
  }
  ~FileLevel() {
    if (owned) std::fclose(stream);
  }
  FileLevel(const FileLevel&) = delete;
  FileLevel& operator=(const FileLevel&) = delete;

  bool same_file(const FileLevel& other) const {
    return identified && other.identified && device == other.device && inode == other.inode;
  }

  std::string name;
  std::FILE* stream;
  bool owned;  // nested files are closed here; the inputs by the run
  LineReader reader;
  int base;
  std::string_view comment_start;  // of the file's language
  std::string_view pending;        // lines read but not yet flattened
  std::size_t fold_floor = 0;      // open folds of the including files
  bool identified = false;
  dev_t device = 0;
  ino_t inode = 0;
};

class Flattening {
 public:
  void run(const char* name, std::FILE* stream, int base, const Language& language) {
    auto top = std::make_unique<FileLevel>(name, stream, false, base);
    top->comment_start = language.comment_start;
    levels_.push_back(std::move(top));
    while (!levels_.empty()) {
      if (level_run(*levels_.back())) continue;  // a nested file was opened
      const int columns = levels_.back()->base;
      levels_.pop_back();
      if (!levels_.empty()) fold_line_write(columns, "<<< ", levels_.back()->name);
    }
  }

 private:
  // Flattens the file from where it stands; returns true when it stopped to
  // open a nested file, false at its end.
  bool level_run(FileLevel& file) {
    for (;;) {
      if (file.pending.empty()) {
        const LineReader::Status status = file.reader.block_next(file.pending);
        if (status == LineReader::Status::end) break;
        if (status == LineReader::Status::error) {
          fatal("can't read file %s", file.name.empty() ? "-" : file.name.c_str());
        }
      }
      if (lines_run(file)) return true;
    }
    if (folds_.size() > file.fold_floor) fatal("corrupt folded file, too many 'start folds'");
    return false;
  }

  // Where the lines of the innermost open fold go.
  void innermost_find(const FileLevel& file) {
    const bool in_fold = folds_.size() > file.fold_floor;
    visible_ = in_fold ? folds_.back().visible : true;
    columns_ = in_fold ? folds_.back().columns : file.base;
    indentation_short_ = indentation_text(columns_, indentation_);
  }

  // Flattens the lines in file.pending; returns true when it stopped to open
  // a nested file, with the lines after the virtual fold left pending.
  bool lines_run(FileLevel& file) {
    const std::string_view start = file.comment_start;
    std::string_view& rest = file.pending;
    innermost_find(file);
    while (!rest.empty()) {
      // The first byte alone settles most lines.
      const bool reserved =
          rest.size() >= start.size() &&
          (start.empty() ||
           (rest[0] == start[0] && std::memcmp(rest.data(), start.data(), start.size()) == 0));
      if (!reserved && (!visible_ || columns_ <= 0)) {
        // Plain lines that pass unchanged or not at all, up to the next
        // reserved comment.
        const std::size_t length = line_start_find(rest, start);
        if (visible_) plain_lines_write(rest.substr(0, length));
        rest.remove_prefix(length);
        continue;
      }
      const void* newline = std::memchr(rest.data(), '\n', rest.size());
      const std::size_t length =
          newline == nullptr
              ? rest.size()
              : static_cast<std::size_t>(static_cast<const char*>(newline) - rest.data());
      const std::string_view line = rest.substr(0, length);
      rest.remove_prefix(newline == nullptr ? length : length + 1);
      if (!reserved) {
        plain_line_write(line);
      } else if (reserved_comment_run(file, line.substr(start.size()))) {
        return true;
      }
    }
    return false;
  }

  // Whole lines, each with its newline but perhaps the last, unindented.
  void plain_lines_write(std::string_view lines) {
    output_write(lines);
    if (lines.back() != '\n') output_char('\n');
  }

  void plain_line_write(std::string_view line) {
    if (indentation_short_) {
      output_line(indentation_, line);
      return;
    }
    indent_write(columns_);
    output_write(line);
    output_char('\n');
  }

  // One reserved comment, given from its kind letter on; returns true when a
  // nested file was opened.
  bool reserved_comment_run(FileLevel& file, std::string_view comment) {
    if (comment.empty()) fatal("bad reserved comment");
    const FlattenOptions& options = flatten_options;
    const char kind = comment[0];
    const std::string_view rest = comment.substr(1);
    switch (kind) {
      case 'E':
      case 'e': {
        if (folds_.size() == file.fold_floor) fatal("corrupt folded file, too many 'end folds'");
        const OpenFold fold = folds_.back();
        folds_.pop_back();
        if (fold.visible) fold_line_write(fold.columns, "}}}", "");
        innermost_find(file);
        return false;
      }
      case 'S':
      case 's': {
        const int fold_columns = columns_add(file.base, indent_read(title_read(rest, title_)));
        const bool shown = (kind == 'S' && options.show_open_folds) || options.show_all_folds;
        if (visible_) fold_line_write(fold_columns, shown ? "{{{ " : "... ", title_.data());
        folds_.push_back({fold_columns, visible_ && shown});
        innermost_find(file);
        return false;
      }
      case 'V':
      case 'v': {
        const int fold_columns = columns_add(file.base, indent_read(title_read(rest, title_)));
        if (!visible_) return false;
        const bool expanded =
            (kind == 'V' && options.show_open_virtual_folds) || options.show_all_virtual_folds;
        if (!expanded) {
          fold_line_write(fold_columns, "::: ", title_.data());
          return false;
        }
        fold_line_write(fold_columns, ">>> ", title_.data());
        nested_open(file, fold_columns);
        return true;
      }
      default:
        fatal("bad reserved comment");
    }
  }

  // Opens the file named by the virtual fold whose title is in title_, as
  // the next level.
  void nested_open(const FileLevel& file, int columns) {
    title_word_copy(title_.data(), word_);
    filename_expand(word_.data(), expanded_.data());
    const char* built = nested_filename_build(file.name.c_str(), expanded_.data());
    if (built == nullptr) fatal("can't construct nested filename");
    std::string name = built;
    std::FILE* stream = file_open(name.c_str(), "r");
    if (stream == nullptr) fatal("can't open file %s", name.c_str());
    auto nested = std::make_unique<FileLevel>(std::move(name), stream, true, columns);
    for (const auto& level : levels_) {
      if (nested->same_file(*level)) fatal("virtual fold cycle at %s", nested->name.c_str());
    }
    nested->comment_start = language_guess(expanded_.data()).comment_start;
    nested->fold_floor = folds_.size();
    levels_.push_back(std::move(nested));
  }

  // The innermost open fold of the level being flattened.
  bool visible_ = true;
  int columns_ = 0;
  std::string_view indentation_;
  bool indentation_short_ = true;  // else written piece by piece

  std::vector<std::unique_ptr<FileLevel>> levels_;
  std::vector<OpenFold> folds_;  // of all levels, innermost last
  // A title and its first word are needed only until the fold line is
  // written and the nested file is open.
  std::array<char, title_limit + 1> title_{};
  std::array<char, title_limit + 1> word_{};
  std::array<char, title_limit + 1> expanded_{};
};

}  // namespace

void file_flatten(const char* name, std::FILE* stream, int base, const Language& language) {
  Flattening flattening;
  flattening.run(name, stream, base, language);
}
