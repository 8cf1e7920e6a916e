/*
 * Parses definitions as a state machine that survives any split of a line into pieces. Callers
 * pass the pieces to feed and then call line_end, which alone adds an entry or reports an error,
 * and resets the state for the next line. The field index does double duty: it picks the string
 * being filled, and at the line's end tells how many strings were completed or which one was
 * malformed.
 */
#include "languages/ini_line.h"

#include <cctype>
#include <cstring>

#include "base/diagnostics.h"

namespace {

constexpr std::string_view keyword = "language_create";

bool blank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// "initalisation" is spelt so in these four messages on purpose: users'
// scripts match the messages as they have always read.
constexpr const char* field_messages[4] = {
    "bad language name in initalisation file",
    "bad reserved Cmt.Start in initalisation file",
    "bad reserved Cmt.End in initalisation file",
    "bad regular expression in initalisation file",
};

}  // namespace

// After a NUL the rest of the line is dropped, even across later calls, until line_end clears the
// flag.
void IniLineParser::feed(std::string_view piece) {
  if (text_ended_) return;
  if (const std::size_t nul = piece.find('\0'); nul != std::string_view::npos) {
    piece = piece.substr(0, nul);
    text_ended_ = true;
  }
  std::size_t at = 0;
  while (at < piece.size() && state_ != State::passed && state_ != State::failed) {
    if (state_ == State::string) {
      // A string's plain characters are taken as a run, as one by one.
      std::size_t stop = at;
      while (stop < piece.size() && piece[stop] != '"' && piece[stop] != '\\') ++stop;
      if (stop > at) {
        run_append(piece.substr(at, stop - at));
        at = stop;
        continue;
      }
    }
    step(piece[at++]);
  }
  if (text_ended_) text_end();
}

// A string of exactly 500 characters fits. With 498 held, a run of 5 adds 2 and then fails.
void IniLineParser::run_append(std::string_view run) {
  std::string& text = fields_[field_];
  const std::size_t room = language_field_limit - text.size();
  text.append(run.substr(0, room));
  if (run.size() > room) fail();
}

void IniLineParser::step(char c) {
  switch (state_) {
    case State::blanks_before_keyword:
      if (blank(c)) return;
      state_ = State::keyword;
      [[fallthrough]];
    case State::keyword:
      // A mismatch passes over the whole line, so a comment's ';' stops at the first character,
      // and "language_created" gets through the keyword but stops at its final 'd'.
      if (c != keyword[keyword_read_]) {
        state_ = State::passed;
      } else if (++keyword_read_ == keyword.size()) {
        state_ = State::blank_after_keyword;
      }
      return;
    case State::blank_after_keyword:
      state_ = blank(c) ? State::blanks_before_string : State::passed;
      return;
    case State::blanks_before_string:
      if (blank(c)) return;
      if (c != '"') return fail();
      state_ = State::string;
      return;
    case State::string:
      if (c == '"') {
        // After the fourth string the index is 4 and a fifth may follow; closing that one makes it
        // 5 and ends the reading.
        state_ = ++field_ == 5 ? State::passed : State::blanks_before_string;
        return;
      }
      if (c == '\\') {
        state_ = State::escape;
        return;
      }
      break;
    case State::escape:
      state_ = State::string;
      break;
    case State::passed:
    case State::failed:
      return;
  }
  // Reached by an escaped character, which is stored without its backslash, so \" puts a quote in
  // the text instead of closing it.
  std::string& text = fields_[field_];
  if (text.size() == language_field_limit) return fail();
  text += c;
}

// The end of the line's text: a string still open is malformed.
void IniLineParser::text_end() {
  // A second call for the same line does nothing, as failing has already left these states.
  if (state_ == State::blanks_before_string || state_ == State::string || state_ == State::escape) {
    fail();
  }
}

void IniLineParser::line_end() {
  text_end();
  const State state = state_;
  const std::size_t field = field_;
  state_ = State::blanks_before_keyword;
  keyword_read_ = 0;
  field_ = 0;
  text_ended_ = false;
  const std::uint64_t line = line_++;
  // A failed state implies a field of 0 to 3, because fail() turns a fault in the fifth string
  // into passed; the message index therefore stays in range.
  if (state == State::failed) {
    if (file_name_.empty()) fatal("%s", field_messages[field]);
    fatal_at(place_text(file_name_, line), "%s", field_messages[field]);
  }
  // Four good strings followed by an unclosed "%d leave the field at 4: the entry is added,
  // without a template.
  if (field >= 4) {
    // Only a fifth string read whole and well formed is a template.
    const bool marker = field == 5 && line_marker_template_valid(fields_[4]);
    table_.entries.emplace_back(fields_[0], fields_[1], fields_[2], fields_[3],
                                marker ? std::string_view(fields_[4]) : std::string_view());
  }
  for (std::string& text : fields_) text.clear();
}
