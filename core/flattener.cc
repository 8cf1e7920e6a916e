#include "core/flattener.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "base/file_ptr.h"
#include "base/line_reader.h"
#include "base/line_scan.h"
#include "base/text_scan.h"
#include "core/bytes_copy.h"
#include "core/fold_lines.h"
#include "core/line_copy.h"
#include "core/line_marker.h"
#include "files/files.h"
#include "platform/descriptor.h"

bool title_word_copy(const char* title, std::span<char, title_limit + 1> word) {
  const std::string_view text = space_skip(title);
  std::size_t length = 0;
  std::size_t at = 0;
  for (; at < text.size() && text[at] != ' ' && text[at] != '\t'; ++at) {
    if (text[at] == '\'' && at + 1 < text.size()) ++at;
    if (length < title_limit) word[length++] = text[at];
  }
  word[length] = '\0';
  return at < text.size();
}

namespace {

int columns_add(int base, int number) {
  return number > INT_MAX - base ? INT_MAX : base + number;
}

// Where the plain lines of a fold, or of a file outside its folds, go.
struct Placement {
  std::string_view indentation;  // of `columns`, when short; from the padded table
  int columns;                   // of the fold's lines and its fold lines
  bool visible;                  // its contents are written
  bool indentation_short;        // else written piece by piece

  // Whether the indentation is stored as one block of indentation_padded.
  bool padded() const { return indentation_short && indentation.size() <= indentation_padded; }

  static Placement of(int columns, bool visible) {
    Placement placement{{}, columns, visible, true};
    placement.indentation_short = indentation_text(columns, placement.indentation);
    return placement;
  }
};

// One fold whose fold end is still to come.
struct OpenFold {
  Placement outer;     // of what encloses it, back in force at its fold end
  std::uint64_t line;  // of its fold start, named when the fold is left open
};

// The folds whose fold ends are still to come, of all levels, innermost
// last. Its room is never given back, so that a push is nearly always a
// store alone: there is one at every fold start.
class FoldStack {
 public:
  std::size_t size() const { return depth_; }
  const OpenFold& back() const { return slots_[depth_ - 1]; }
  void push(const Placement& outer, std::uint64_t line) {
    if (depth_ == room_) grow();
    slots_[depth_] = {outer, line};
    ++depth_;
  }
  // Not empty.
  const OpenFold& pop() { return slots_[--depth_]; }

 private:
  [[gnu::noinline]] void grow() {
    const std::size_t room = room_ * 2 + 16;
    auto slots = std::make_unique<OpenFold[]>(room);
    std::copy(slots_.get(), slots_.get() + depth_, slots.get());
    slots_ = std::move(slots);
    room_ = room;
  }

  std::unique_ptr<OpenFold[]> slots_;
  std::size_t room_ = 0;
  std::size_t depth_ = 0;
};

// One file being flattened: the input, or a nested file of a virtual fold.
struct FileLevel {
  // `owned_stream` is empty for an input, which the run closes.
  FileLevel(std::string file_name, std::FILE* file_stream, FilePtr owned_stream, int file_base,
            std::size_t block_size)
      : name(std::move(file_name)),
        owned(std::move(owned_stream)),
        stream(file_stream),
        reader(file_stream, block_size),
        base(file_base) {
    identified = file_identity_get(stream_descriptor(stream), identity);
  }

  // The name in messages: standard input's is "-".
  const char* message_name() const { return name.empty() ? "-" : name.c_str(); }

  bool same_file(const FileLevel& other) const {
    return identified && other.identified && identity == other.identity;
  }

  // The number of the line that holds `at`, a place in the current block
  // at or after `counted`. Lines are counted only where a number is wanted
  // and up to the end of each block, so each byte is counted once.
  std::uint64_t line_at(const char* at) {
    if (at == counted) return line;  // the copy counted up to here
    line += newline_count(std::string_view(counted, static_cast<std::size_t>(at - counted)));
    counted = at;
    return line;
  }

  std::string name;
  FilePtr owned;  // a nested file, closed with its level
  std::FILE* stream;
  LineReader reader;
  int base;
  StartCompare comment_start;     // of the file's language
  std::string_view pending;       // lines read but not yet flattened
  std::size_t fold_floor = 0;     // open folds of the including files
  std::uint64_t line = 1;         // of the byte at `counted`
  const char* counted = nullptr;  // in `pending`'s block; null before a block
  // Of a nested file, the place of the virtual fold that named it, where
  // its failures to be opened or read are told; empty for an input.
  std::string opened_at;
  std::uint64_t opened_line = 0;
  std::string_view line_marker;  // of the file's language (-L); empty for none
  bool identified = false;
  FileIdentity identity;
  // The line end of the virtual fold that opened it, for its '<<< ' line.
  LineEnd opened_by_end = LineEnd::lf;
  // Of its innermost open fold, while a nested file is read.
  Placement resumed{};
};

// A comment start of 4 to 8 bytes as two words that may overlap, compared
// at a line start with one branch.
class StartWords {
 public:
  explicit StartWords(std::string_view start) : size_(start.size()) {
    std::memcpy(&head_, start.data(), 4);
    std::memcpy(&tail_, start.data() + size_ - 4, 4);
  }
  bool matches(const char* at) const {
    std::uint32_t head, tail;
    std::memcpy(&head, at, 4);
    std::memcpy(&tail, at + size_ - 4, 4);
    return ((head ^ head_) | (tail ^ tail_)) == 0;
  }

 private:
  std::size_t size_;
  std::uint32_t head_;
  std::uint32_t tail_;
};

// Whether the line at the start of `rest` begins with the comment start. A
// start never holds a newline, so the comparison may run on into the next
// line.
bool comment_begins(std::string_view rest, const StartCompare& start) {
  return rest.size() >= start.size() && start.matches(rest.data());
}

class Flattening {
 public:
  explicit Flattening(const FlattenRun& run)
      : options_(run.options),
        output_(run.output),
        languages_(run.languages),
        output_file_(run.output_file),
        files_read_(run.files_read),
        block_size_(run.block_size),
        markers_(run.options.line_markers != 0),
        fold_lines_put_(!run.options.no_fold_lines && !run.options.colour &&
                        run.options.line_markers == 0),
        fold_loop_(!run.options.colour && run.options.line_markers == 0),
        open_folds_shown_(run.options.show_open_folds || run.options.show_all_folds),
        closed_folds_shown_(run.options.show_all_folds),
        marker_due_(markers_) {}

  void run(const char* name, std::FILE* stream, int base, const Language& language) {
    auto top = std::make_unique<FileLevel>(name, stream, FilePtr(), base, block_size_);
    read_back_check(*top);
    top->comment_start = StartCompare(language.comment_start());
    top->line_marker = language.line_marker();
    inner_ = Placement::of(base, true);
    levels_.push_back(std::move(top));
    while (!levels_.empty()) {
      if (level_run(*levels_.back())) continue;  // a nested file was opened
      const int columns = levels_.back()->base;
      const std::uint64_t line = levels_.back()->opened_line;
      const LineEnd end = levels_.back()->opened_by_end;
      levels_.pop_back();
      marker_due_ = markers_;
      if (levels_.empty()) break;
      inner_ = levels_.back()->resumed;
      // The closing line comes from the virtual fold's line.
      fold_line_at_columns(*levels_.back(), line, columns, "<<< ", levels_.back()->name, end);
    }
  }

 private:
  // Flattens the file from where it stands; returns true when it stopped to
  // open a nested file, false at its end.
  bool level_run(FileLevel& file) {
    for (;;) {
      if (file.pending.empty()) {
        if (file.counted != nullptr) file.line_at(file.pending.data());  // the block's rest
        // What is written so far must be seen while a writer is awaited.
        if (file.reader.reads_wait()) output_.flush();
        const LineReader::Status status = file.reader.block_next(file.pending);
        if (status == LineReader::Status::end) break;
        if (status == LineReader::Status::error) {
          // A nested file is told of where it was named.
          if (file.opened_at.empty()) fatal("can't read file %s", file.message_name());
          fatal_at(file.opened_at, "can't read file %s", file.message_name());
        }
        file.counted = file.pending.data();
      }
      if (lines_run(file)) {
        // The outer files keep their blocks while the nested one is read:
        // giving a block back costs reading it again after every virtual
        // fold. Deeper down only a few bytes stay with each file, so that a
        // long chain of nested files stays small.
        if (levels_.size() - 1 > outer_files_kept) {
          file.line_at(file.pending.data());
          file.reader.park(file.pending);
          file.pending = {};
          file.counted = nullptr;  // the bytes given back come again
        }
        return true;
      }
    }
    // Told at the fold start that was never closed.
    if (folds_.size() > file.fold_floor) {
      fatal_at(place_text(file.message_name(), folds_.back().line),
               "corrupt folded file, too many 'start folds'");
    }
    return false;
  }

  // Whether the fold of a fold start of kind `kind`, 'S' or 's', is shown.
  bool fold_shown(char kind) const { return kind == 'S' ? open_folds_shown_ : closed_folds_shown_; }

  // A fold start: its lines go to `fold` until its fold end.
  void fold_push(const Placement& fold) {
    folds_.push(inner_, comment_line_);
    inner_ = fold;
  }

  // A fold end: gives the fold it closes, whose lines went to inner_.
  Placement fold_pop() {
    const Placement closing = inner_;
    inner_ = folds_.pop().outer;
    return closing;
  }

  // Flattens the lines in file.pending; returns true when it stopped to open
  // a nested file, with the lines after the virtual fold left pending. Every
  // line ends with a newline; a block may end inside a line, which the next
  // block goes on with.
  bool lines_run(FileLevel& file) {
    const StartCompare start = file.comment_start;
    copier_ = IndentedCopy(start, {});
    // Kept here, not in the level: every byte written could be its bytes.
    std::string_view rest = file.pending;
    bool nested = false;
    const bool fold_loop = fold_loop_ && start.size() <= fold_loop_start_longest;
    while (!rest.empty()) {
      if (line_ != LineState::start) {
        nested = line_rest_run(file, rest);
        if (nested) break;
        continue;
      }
      if (fold_loop && inner_.padded()) {
        fold_loop_run(file, rest, start);
        if (rest.empty()) break;
        if (line_ != LineState::start) continue;  // inside a long line
      }
      if (comment_begins(rest, start)) {
        comment_line_ = file.line_at(rest.data());
        if (fold_line_take(file, rest, start.size())) continue;
        reserved_comment_start(file, rest.substr(start.size()));
        rest.remove_prefix(start.size() + 1);
      } else if (!inner_.visible || inner_.columns <= 0) {
        // Plain lines that pass unchanged or not at all, up to the next
        // reserved comment.
        const std::size_t length = line_start_find(rest, start);
        // Hidden lines need no marker of their own: the fold end of their
        // hidden fold writes nothing either, and asks for one.
        if (inner_.visible) {
          if (marker_due_) source_mark(file, file.line_at(rest.data()), line_end(file, rest));
          output_.write(rest.substr(0, length));
        }
        if (rest[length - 1] != '\n')
          line_ = inner_.visible ? LineState::plain : LineState::skipped;
        rest.remove_prefix(length);
      } else {
        if (marker_due_) source_mark(file, file.line_at(rest.data()), line_end(file, rest));
        indented_lines_write(file, rest);
      }
    }
    file.pending = rest;
    return nested;
  }

  // The lines at the start of `rest` one by one, while they are fold lines
  // of the form fold_line_take takes and plain lines of a few in a row,
  // with all that changes from line to line kept in locals: the place in
  // the text and in the output, the line count and the innermost fold.
  // A run of plain lines longer than a few goes to the indented copy, which
  // takes it faster. Stops, at a line start, before any other line, before
  // a long run of hidden lines, and near the end of the block or of the
  // room, where the steps of lines_run take over; or inside a line where
  // the indented copy stopped.
  void fold_loop_run(FileLevel& file, std::string_view& rest, const StartCompare& start) {
    const bool words = start.size() >= 4 && start.size() <= 8;
#if LINE_SCAN_WIDE
    if (line_scan_wide_vectors) {
      if (words) {
        fold_loop_wide(file, rest, StartWords(start.text()), start.size());
      } else {
        fold_loop_wide(file, rest, start, start.size());
      }
      return;
    }
#endif
    if (words) {
      fold_loop_lines<false>(file, rest, StartWords(start.text()), start.size());
    } else {
      fold_loop_lines<false>(file, rest, start, start.size());
    }
  }

#if LINE_SCAN_WIDE
  // fold_loop_lines built for the wider vectors, with the copy inlined.
  template <typename Start>
  [[gnu::target("avx2,bmi"), gnu::noinline, gnu::flatten]] void fold_loop_wide(
      FileLevel& file, std::string_view& rest, const Start& start, std::size_t start_size) {
    fold_loop_lines<true>(file, rest, start, start_size);
  }
#endif

  // fold_loop_run with the start compared by `start`, of `start_size` bytes,
  // and plain lines copied with the wider vectors when `wide`.
  template <bool wide, typename Start>
  [[gnu::always_inline]] void fold_loop_lines(FileLevel& file, std::string_view& rest,
                                              const Start& start, std::size_t start_size) {
    const char* in = rest.data();
    const char* const end = in + rest.size();
    if (rest.size() < fold_loop_reach) return;
    const std::span<char> room = output_.room(fold_loop_room);
    if (room.size() < fold_loop_room) return;
    // Every step below reads less than fold_loop_reach bytes on from a line
    // start before in_last, and writes less than that on from out_last, but
    // for the title of a fold line, whose room is counted in fold_loop_room.
    const char* const in_last = end - fold_loop_reach;
    char* out = room.data();
    const char* const out_last = room.data() + room.size() - fold_loop_room + fold_loop_reach;
    std::uint64_t line = file.line_at(in);
    Placement inner = inner_;
    std::size_t plain_lines = 0;  // in a row, just before `in`
    const bool written = !options_.no_fold_lines;
    const std::size_t fold_floor = file.fold_floor;
    std::size_t plain_lines_most = fold_loop_plain_lines_;
    char* const room_end = room.data() + room.size();
    const int base = file.base;
    while (in < in_last && out < out_last) {
      if (!start.matches(in)) {
        if (plain_lines == plain_lines_most) {
          // A long run: the indented copy takes the rest of it, to the next
          // reserved comment, unless it is hidden.
          if (!inner.visible) break;
          copier_.indentation_set(inner.indentation);
          // Copies of the two places: theirs in memory, not the loop's.
          const char* copy_in = in;
          char* copy_out = out;
          const IndentedCopy::Stop stop = copier_.copy(copy_in, end, copy_out, room_end);
          in = copy_in;
          out = copy_out;
          line += stop.lines;
          plain_lines_most = stop.lines > fold_loop_plain_lines ? 0 : fold_loop_plain_lines;
          if (!stop.at_line_start) {
            line_ = LineState::plain;
            break;
          }
          plain_lines = 0;
          continue;
        }
        ++plain_lines;
        const LineCopied copied = line_copy_of<wide>(
            in, in_last, out, out_last, inner.indentation.data(), inner.indentation.size());
        if (copied.in == nullptr) break;
        in = copied.in;
        // A hidden line is copied all the same, and taken back.
        if (inner.visible) out = copied.out;
        ++line;
        continue;
      }
      const char* const kind_at = in + start_size;
      const std::string_view text(kind_at + 1, static_cast<std::size_t>(end - kind_at - 1));
      const char kind = *kind_at;
      const char lower = static_cast<char>(kind | 0x20);
      if (lower == 'e') {
        if (folds_.size() == fold_floor) break;
        const std::size_t newline = newline_near(text);
        if (newline == std::string_view::npos) break;
        const char* const newline_at = text.data() + newline;
        const std::size_t cr = fold_line_cr(file, newline_at, end);
        const Placement closing = inner;
        inner = folds_.pop().outer;
        char* at = out;
        std::memcpy(at, closing.indentation.data(), indentation_padded);
        at += closing.indentation.size();
        std::memcpy(at, "}}}\r", 4);
        at[3 + cr] = '\n';
        if (closing.visible && written) out = at + 4 + cr;
        in = newline_at + 1;
        ++line;
        plain_lines = 0;
        // The fold it goes back to may have been opened by the steps of
        // lines_run, with an indentation too long for these.
        if (!inner.padded()) break;
        continue;
      }
      if (lower != 's') break;
      PlainTitle read;
      ShortFoldText short_text;
      if (short_fold_text_read<wide>(text.data(), title_.data(), short_text)) {
        read = {std::string_view(short_text.title, short_text.length), short_text.number,
                short_text.newline};
      } else if (!plain_title_read(text, read, title_)) {
        break;
      }
      const bool shown = fold_shown(kind);
      const Placement fold = Placement::of(columns_add(base, read.number), inner.visible && shown);
      if (!fold.padded()) break;
      const char* const newline_at = text.data() + read.newline;
      const std::size_t cr = fold_line_cr(file, newline_at, end);
      char* at = out;
      std::memcpy(at, fold.indentation.data(), indentation_padded);
      at += fold.indentation.size();
      std::memcpy(at, shown ? "{{{ " : "... ", 4);
      at += 4;
      // Most titles are short: one fixed copy, which may read on into the
      // line or the title's buffer and write on into the room.
      if (read.title.size() <= fold_loop_title_short) {
        std::memcpy(at, read.title.data(), fold_loop_title_short);
      } else {
        bytes_copy(at, read.title.data(), read.title.size());
      }
      at += read.title.size();
      at[0] = '\r';
      at[cr] = '\n';
      if (inner.visible && written) out = at + cr + 1;
      folds_.push(inner, line);
      inner = fold;
      in = newline_at + 1;
      ++line;
      plain_lines = 0;
    }
    output_.commit(static_cast<std::size_t>(out - room.data()));
    rest = std::string_view(in, static_cast<std::size_t>(end - in));
    file.line = line;
    file.counted = in;
    inner_ = inner;
    fold_loop_plain_lines_ = plain_lines_most;
  }

  // 1 when the reserved comment's line whose newline is at `newline` ends in
  // CR LF, else 0; `end` is the end of the block.
  static std::size_t fold_line_cr(const FileLevel& file, const char* newline, const char* end) {
    // The newline the reader gives a last line that had none makes no CR LF.
    // The byte before the newline is at least the kind letter.
    return newline[-1] == '\r' && !(newline + 1 == end && file.reader.newline_added()) ? 1 : 0;
  }

  // A fold start or fold end whose line lies whole in `rest`, in the form
  // that needs no decoding, taken in one step; false for any other, and for
  // every line that ends the run, which the steps of line_rest_run take.
  // Its kind letter follows the comment start, `start_size` bytes.
  bool fold_line_take(FileLevel& file, std::string_view& rest, std::size_t start_size) {
    const char* const kind_at = rest.data() + start_size;
    const std::string_view text(kind_at + 1, rest.size() - start_size - 1);
    // The case bit makes 's' of 'S' and 's' alone, 'e' of 'E' and 'e' alone.
    const char kind = *kind_at;
    const char lower = static_cast<char>(kind | 0x20);
    if (lower == 's') return fold_start_take(file, rest, text, kind);
    if (lower == 'e' && folds_.size() > file.fold_floor) return fold_end_take(file, rest, text);
    return false;
  }

  // fold_line_take of a fold start, whose line goes on with `text`.
  bool fold_start_take(FileLevel& file, std::string_view& rest, std::string_view text, char kind) {
    PlainTitle read;
    if (!plain_title_read(text, read, title_)) return false;
    const LineEnd end = line_pass(file, rest, text.data() + read.newline);
    const int columns = columns_add(file.base, read.number);
    const bool shown = fold_shown(kind);
    const Placement fold = Placement::of(columns, inner_.visible && shown);
    if (inner_.visible) {
      fold_line(file, comment_line_, fold, shown ? "{{{ " : "... ", read.title, end);
    } else {
      marker_due_ = markers_;
    }
    fold_push(fold);
    return true;
  }

  // fold_line_take of a fold end inside an open fold of the file, whose line
  // goes on with `text`.
  bool fold_end_take(FileLevel& file, std::string_view& rest, std::string_view text) {
    const std::size_t newline = newline_near(text);
    if (newline == std::string_view::npos) return false;
    const LineEnd end = line_pass(file, rest, text.data() + newline);
    const Placement closing = fold_pop();
    if (closing.visible) {
      fold_line(file, comment_line_, closing, "}}}", "", end);
    } else {
      marker_due_ = markers_;
    }
    return true;
  }

  // Past a reserved comment's line, whose newline at `newline` lies in
  // `rest`; gives how the line ends.
  static LineEnd line_pass(FileLevel& file, std::string_view& rest, const char* newline) {
    const char* const end = rest.data() + rest.size();
    // The newline the reader gives a last line that had none makes no CR LF.
    // The byte before the newline is at least the kind letter.
    const bool crlf = newline[-1] == '\r' && !(newline + 1 == end && file.reader.newline_added());
    rest = std::string_view(newline + 1, static_cast<std::size_t>(end - newline - 1));
    // The line was counted at its start.
    ++file.line;
    file.counted = newline + 1;
    return crlf ? LineEnd::crlf : LineEnd::lf;
  }

  // Plain lines behind the indentation, from a line start up to the next
  // reserved comment or the end of the block.
  void indented_lines_write(FileLevel& file, std::string_view& rest) {
    constexpr std::size_t room_least = 256;
    const std::span<char> room = output_.room(room_least);
    if (inner_.indentation_short && room.size() >= room_least) {
      copier_.indentation_set(inner_.indentation);
      const char* in = rest.data();
      const char* const in_end = in + rest.size();
      char* out = room.data();
      const IndentedCopy::Stop stop = copier_.copy(in, in_end, out, out + room.size());
      output_.commit(static_cast<std::size_t>(out - room.data()));
      // Where the runs of plain lines are long, the fold loop leaves them
      // all to the copy.
      fold_loop_plain_lines_ = stop.lines > fold_loop_plain_lines ? 0 : fold_loop_plain_lines;
      // The copy counted the lines it passed: they need no count of their own.
      if (file.counted == rest.data()) {
        file.line += stop.lines;
        file.counted = in;
      }
      rest = std::string_view(in, static_cast<std::size_t>(in_end - in));
      if (!stop.at_line_start) line_ = LineState::plain;
      return;
    }
    // An indentation too long for the table, or a tiny output buffer.
    if (inner_.indentation_short) {
      output_.write(inner_.indentation);
    } else {
      indent_write(output_, inner_.columns);
    }
    line_ = LineState::plain;
  }

  // Goes on with a line begun in an earlier step; returns true when it ended
  // a virtual fold whose nested file was opened.
  [[gnu::noinline]] bool line_rest_run(FileLevel& file, std::string_view& rest) {
    const void* newline = std::memchr(rest.data(), '\n', rest.size());
    const std::size_t length =
        newline == nullptr
            ? rest.size()
            : static_cast<std::size_t>(static_cast<const char*>(newline) - rest.data());
    const LineState state = line_;
    if (newline != nullptr) line_ = LineState::start;
    const bool reserved = state == LineState::comment || state == LineState::fold_end;
    // No newline lies between the reserved comment's start, where its line
    // was counted, and here: the count goes on past its end.
    if (reserved && newline != nullptr) {
      ++file.line;
      file.counted = rest.data() + length + 1;
    }
    if (reserved && length > 0) cr_last_ = rest[length - 1] == '\r';
    switch (state) {
      case LineState::plain:
        output_.write(rest.substr(0, newline == nullptr ? length : length + 1));
        break;
      case LineState::comment:
        decoder_.feed(rest.substr(0, length));
        break;
      case LineState::skipped:
      case LineState::fold_end:
      case LineState::start:
        break;
    }
    // The newline the reader gives a last line that had none makes no CR LF.
    const bool newline_own =
        newline != nullptr && !(length + 1 == rest.size() && file.reader.newline_added());
    const LineEnd end = cr_last_ && newline_own ? LineEnd::crlf : LineEnd::lf;
    rest.remove_prefix(newline == nullptr ? length : length + 1);
    if (newline == nullptr || !reserved) return false;
    if (state == LineState::fold_end) {
      if (closing_.visible) {
        fold_line(file, comment_line_, closing_, "}}}", "", end);
      } else {
        marker_due_ = markers_;
      }
      return false;
    }
    return reserved_comment_end(file, end);
  }

  // The start of a reserved comment, given from its kind letter on: a fold
  // end is taken at once, a fold start's title is decoded as the line goes
  // on. Fold lines are written at the line's end, which they end alike.
  [[gnu::noinline]] void reserved_comment_start(FileLevel& file, std::string_view comment) {
    const char kind = comment[0];
    cr_last_ = false;
    switch (kind) {
      case 'E':
      case 'e': {
        if (folds_.size() == file.fold_floor) {
          fatal_at(comment_place(file), "corrupt folded file, too many 'end folds'");
        }
        closing_ = fold_pop();
        line_ = LineState::fold_end;
        return;
      }
      case 'S':
      case 's':
      case 'V':
      case 'v':
        kind_ = kind;
        decoder_ = TitleDecoder(title_);
        line_ = LineState::comment;
        return;
      default:  // the newline too: the start alone is no reserved comment
        fatal_at(comment_place(file), "bad reserved comment");
    }
  }

  // Ends the run when the file about to be read is the output's own.
  void read_back_check(const FileLevel& file) {
    if (output_file_ == nullptr || !file.identified ||
        !output_file_is(*output_file_, file.identity))
      return;
    // The file's size must count what was written. Under -M the text goes
    // nowhere, but what it would have written counts all the same.
    output_.flush();
    if (output_.delivered() || output_file_read_back(*output_file_)) {
      if (file.opened_at.empty()) fatal("input file is output file %s", file.message_name());
      fatal_at(file.opened_at, "input file is output file %s", file.message_name());
    }
  }

  // A fold start or virtual fold start whose line has ended; returns true
  // when a nested file was opened.
  bool reserved_comment_end(FileLevel& file, LineEnd end) {
    const int fold_columns = columns_add(file.base, decoder_.finish(end == LineEnd::crlf));
    if (kind_ == 'S' || kind_ == 's') {
      const bool shown = fold_shown(kind_);
      const Placement fold = Placement::of(fold_columns, inner_.visible && shown);
      if (inner_.visible) {
        fold_line(file, comment_line_, fold, shown ? "{{{ " : "... ", decoder_.text(), end);
      } else {
        marker_due_ = markers_;
      }
      fold_push(fold);
      return false;
    }
    if (!inner_.visible) {
      marker_due_ = markers_;
      return false;
    }
    const bool expanded =
        (kind_ == 'V' && options_.show_open_virtual_folds) || options_.show_all_virtual_folds;
    if (!expanded) {
      fold_line_at_columns(file, comment_line_, fold_columns, "::: ", decoder_.text(), end);
      return false;
    }
    fold_line_at_columns(file, comment_line_, fold_columns, ">>> ", decoder_.text(), end);
    nested_open(file, fold_columns);
    levels_.back()->opened_by_end = end;
    return true;
  }

  // Copies the first word of the title that decoder_ has just put in title_
  // into word_; false when the title's limit cut the word.
  bool word_whole() {
    // A word that runs to the end of the kept title is cut only when the
    // title is: a title ended early by a decoded code 0 holds the whole
    // word, and a title of white space alone names no file, cut or not.
    if (title_word_copy(title_.data(), word_) || !decoder_.cut() ||
        std::strlen(title_.data()) < title_limit || word_[0] == '\0')
      return true;
    // Then the first character dropped tells: the word is whole when it
    // ends the word, as an unquoted blank or tab or the text's end does.
    const int next = decoder_.dropped_first();
    if (next == 0) return true;
    std::array<char, title_limit + 2> extended;
    std::memcpy(extended.data(), title_.data(), title_limit);
    extended[title_limit] = static_cast<char>(next);
    extended[title_limit + 1] = '\0';
    std::array<char, title_limit + 1> unused;
    return title_word_copy(extended.data(), unused);
  }

  // Opens the file named by the virtual fold whose title decoder_ has just
  // put in title_, as the next level.
  // Every failure is told at the virtual fold.
  void nested_open(FileLevel& file, int columns) {
    std::string place = comment_place(file);
    // A word or expansion cut at the limit would name some other file.
    if (!word_whole() || !filename_expand(word_.data(), expanded_.data())) {
      fatal_at(place, "can't construct nested filename");
    }
    const char* built = nested_filename_build(file.name.c_str(), expanded_.data());
    if (built == nullptr) fatal_at(place, "can't construct nested filename");
    std::string name = built;
    // What is written so far must be seen while the open awaits a writer.
    if (file_open_waits(name.c_str())) output_.flush();
    FilePtr stream(file_open(name.c_str(), "r"));
    if (!stream) fatal_at(place, "can't open file %s", name.c_str());
    std::FILE* const opened = stream.get();
    auto nested = std::make_unique<FileLevel>(std::move(name), opened, std::move(stream), columns,
                                              block_size_);
    for (const auto& level : levels_) {
      if (nested->same_file(*level)) {
        fatal_at(place, "virtual fold cycle at %s", nested->name.c_str());
      }
    }
    nested->opened_line = comment_line_;
    nested->opened_at = std::move(place);
    read_back_check(*nested);
    if (files_read_ != nullptr) files_read_->add(nested->name);
    const Language& language =
        language_guess(languages_, options_, expanded_.data(), nested->opened_at);
    nested->comment_start = StartCompare(language.comment_start());
    nested->line_marker = language.line_marker();
    nested->fold_floor = folds_.size();
    levels_.push_back(std::move(nested));
    file.resumed = inner_;
    inner_ = Placement::of(columns, true);
    marker_due_ = markers_;
  }

  // "name:line" of the reserved comment being read.
  std::string comment_place(const FileLevel& file) const {
    return place_text(file.message_name(), comment_line_);
  }

  // A fold line at the columns of `fold`, that stands for line `line` of
  // `file`. Most are put together in the buffer here, in one step.
  void fold_line(const FileLevel& file, std::uint64_t line, const Placement& fold,
                 std::string_view prefix, std::string_view text, LineEnd end) {
    if (fold_lines_put_ && fold.indentation_short) {
      const std::size_t wanted = fold_line_room(fold.indentation, prefix, text);
      const std::span<char> room = output_.room(wanted);
      if (room.size() >= wanted) {
        const char* const end_at = fold_line_put(room.data(), fold.indentation, prefix, text, end);
        output_.commit(static_cast<std::size_t>(end_at - room.data()));
        return;
      }
    }
    fold_line_at_columns(file, line, fold.columns, prefix, text, end);
  }

  // A fold line that stands for line `line` of `file`; with -l nothing is
  // written, so the next line written needs a marker.
  [[gnu::noinline]] void fold_line_at_columns(const FileLevel& file, std::uint64_t line,
                                              int columns, std::string_view prefix,
                                              std::string_view text, LineEnd end) {
    if (options_.no_fold_lines) {
      marker_due_ = markers_;
      return;
    }
    if (marker_due_) source_mark(file, line, end);
    fold_line_write(output_, options_, columns, prefix, text, end);
  }

  // The marker before an output line from `line` of `file` that does not
  // follow the line written before it; it ends as that line does, so that a
  // CR LF file stays CR LF throughout.
  [[gnu::noinline]] void source_mark(const FileLevel& file, std::uint64_t line, LineEnd end) {
    marker_due_ = false;
    if (!file.line_marker.empty())
      line_marker_write(output_, file.line_marker, file.message_name(), line, end);
  }

  // How the line at the start of `rest` ends, as far as the block shows: a
  // line that goes on past the block is taken as ending in a newline alone.
  static LineEnd line_end(const FileLevel& file, std::string_view rest) {
    const void* found = std::memchr(rest.data(), '\n', rest.size());
    if (found == nullptr) return LineEnd::lf;
    const auto newline = static_cast<std::size_t>(static_cast<const char*>(found) - rest.data());
    // The newline the reader gives a last line that had none makes no CR LF.
    const bool own = !(newline + 1 == rest.size() && file.reader.newline_added());
    return own && newline > 0 && rest[newline - 1] == '\r' ? LineEnd::crlf : LineEnd::lf;
  }

  static constexpr std::size_t outer_files_kept = 4;
  // The fold loop's bounds: the longest comment start it takes, the bytes of
  // text it wants before a line start, the room it asks for in the output
  // (a fold line's title and its indentation), and the plain lines in a row
  // it takes before it leaves a run to the indented copy, while runs are short.
  static constexpr std::size_t fold_loop_start_longest = 16;
  static constexpr std::size_t fold_loop_reach = 2 * line_copy_reach;
  static constexpr std::size_t fold_loop_room = 2 * title_limit + 4 * line_copy_reach;
  static constexpr std::size_t fold_loop_plain_lines = 3;
  // A title read from the line begins at most fold_loop_start_longest + 1
  // bytes after its start: this much of it is readable below
  // fold_loop_reach, as is all of the title buffer.
  static constexpr std::size_t fold_loop_title_short = 48;
  static_assert(fold_loop_start_longest + 1 + 2 * fold_text_short <= fold_loop_reach);
  static_assert(2 * fold_text_short <= title_limit + 1);

  const FlattenOptions& options_;
  Output& output_;
  LanguageTable& languages_;
  const OutputFile* output_file_;
  FileList* const files_read_;
  const std::size_t block_size_;
  const bool markers_;  // -L
  // Fold lines are written, without colour or markers: most go by
  // fold_line_put, asked for nothing else.
  const bool fold_lines_put_;
  // The lines may go through fold_loop_run: no colour, no markers.
  const bool fold_loop_;
  // Which fold starts show their folds: an 'S' fold is open, an 's' closed.
  const bool open_folds_shown_;
  const bool closed_folds_shown_;
  // The next line written does not follow the last one written: some lines
  // wrote nothing, or another file's came between. Only with -L.
  bool marker_due_;
  std::uint64_t comment_line_ = 0;  // of the reserved comment being read

  // Of the innermost open fold of the level being flattened.
  Placement inner_{};
  // The plain lines in a row that fold_loop_run takes: none after a long
  // run.
  std::size_t fold_loop_plain_lines_ = fold_loop_plain_lines;
  // The indented copy, prepared for the comment start of the file at hand.
  IndentedCopy copier_;

  std::vector<std::unique_ptr<FileLevel>> levels_;
  FoldStack folds_;
  // A title and its first word are needed only until the fold line is
  // written and the nested file is open.
  std::array<char, title_limit + 1> title_{};
  std::array<char, title_limit + 1> word_{};
  std::array<char, title_limit + 1> expanded_{};

  // Where the line being read stands: at its start, or inside a plain line
  // being written or skipped, or inside a reserved comment being decoded,
  // or inside a fold end.
  enum class LineState { start, plain, skipped, comment, fold_end };
  LineState line_ = LineState::start;
  char kind_ = 0;  // of the reserved comment being decoded
  // Whether the reserved comment's last byte so far is a CR.
  bool cr_last_ = false;
  // The fold that a fold end closes, for its '}}}' at the line's end.
  Placement closing_{};
  TitleDecoder decoder_{title_};
};

}  // namespace

void file_flatten(const FlattenRun& run, const char* name, std::FILE* stream, int base,
                  const Language& language) {
  Flattening flattening(run);
  flattening.run(name, stream, base, language);
}
