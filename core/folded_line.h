// Reading the parts of a reserved comment: its encoded title and its
// indentation number. Every routine works inside the text it is given and
// never reads past its end.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "core/title_scan.h"

// The longest title kept; the buffer for one holds this plus a NUL.
inline constexpr std::size_t title_limit = 500;

// Decodes a title and the indentation number after it from the characters
// after the kind letter, given in as many pieces as the line arrives in; a
// line of any length costs no more than the title's buffer. The first
// title_limit decoded characters are kept; a decoded code 0 cuts the title
// where it is used. A title without its ending ':' ends with the line. A NUL
// byte ends the line's text: nothing after it is decoded.
class TitleDecoder {
 public:
  explicit TitleDecoder(std::span<char, title_limit + 1> title) : title_(title) {}

  // Takes the next piece of the line (without its newline). Returns the
  // offset in `piece` just after the title's ':' when this piece holds it,
  // else npos. A CR that ends a piece waits: it may be the line end's.
  std::size_t feed(std::string_view piece);

  // Ends the line: the title is stored NUL-terminated; returns the
  // indentation number (0 without digits, INT_MAX at most). With `crlf` the
  // line ended in CR LF, and the CR before the newline is none of the title.
  int finish(bool crlf = false);

  // The title as finish() left it, up to its first NUL: what is written of it.
  std::string_view text() const {
    return std::string_view(title_.data(), nul_at_ < length_ ? nul_at_ : length_);
  }

  // Whether decoded characters beyond the limit were dropped.
  bool cut() const { return dropped_first_ >= 0; }

  // The first character dropped at the limit, or -1 when none was: it tells
  // whether a word that runs to the end of the kept title goes on.
  int dropped_first() const { return dropped_first_; }

 private:
  enum class State { title, escape, number };

  // What feed does, with every byte of `piece` taken as it stands.
  std::size_t bytes_decode(std::string_view piece);

  void store(unsigned char code) {
    if (code == 0 && nul_at_ > length_) nul_at_ = length_;
    if (length_ < title_limit) {
      title_[length_++] = static_cast<char>(code);
    } else if (dropped_first_ < 0) {
      dropped_first_ = code;
    }
  }

  void run_store(std::string_view run);  // characters that stand for themselves

  std::span<char, title_limit + 1> title_;
  std::size_t length_ = 0;
  std::size_t nul_at_ = title_limit + 1;  // of the first NUL stored
  State state_ = State::title;
  unsigned char code_ = 0;  // of the escape being read, modulo 256
  int number_ = 0;
  int dropped_first_ = -1;
  bool ended_ = false;     // by the end of the number, or by a NUL
  bool cr_waits_ = false;  // the last piece ended in a CR not yet taken
};

// A fold start's line in the form editors write nearly always: a title, then
// ':' and the indentation number.
struct PlainTitle {
  std::string_view title;  // inside the text read, or the buffer given
  int number;              // as TitleDecoder::finish gives it
  std::size_t newline;     // the offset of the line's newline in the text
};

// Reads `text`, the characters after a kind letter, when its line ends in it
// with a newline and its title ends with a ':', fits the limit as it stands,
// holds no NUL and no escape that gives code 0 or ends at a CR or the line's
// end: what TitleDecoder would decode, in one pass. A title without escapes
// is left where it stands; one with escapes is decoded into `decoded`. False
// for every other line, which the decoder is there for.
inline bool plain_title_read(std::string_view text, PlainTitle& read,
                             std::span<char, title_limit + 1> decoded);

// plain_title_read of a text whose first byte that is special in a title
// or a newline, at `stop`, is none of a title's ending ':'.
bool escaped_title_read(std::string_view text, std::size_t stop, PlainTitle& read,
                        std::span<char, title_limit + 1> decoded);

// The end of plain_title_read of a title, `title`, that ended at the ':' at
// `colon` of `text`.
inline bool plain_title_end(std::string_view text, std::size_t colon, std::string_view title,
                            PlainTitle& read) {
  const std::size_t after = colon + 1;
  const NumberAndNewline tail = number_and_newline_read(text.substr(after));
  if (tail.newline == std::string_view::npos) return false;
  read.title = title;
  read.number = tail.number;
  read.newline = after + tail.newline;
  return true;
}

// Inline: it is read at every fold start.
inline bool plain_title_read(std::string_view text, PlainTitle& read,
                             std::span<char, title_limit + 1> decoded) {
  const std::size_t stop = title_stop_find(text);
  // Most titles hold no escape: left where they stand.
  if (stop < text.size() && text[stop] == ':' && stop <= title_limit)
    return plain_title_end(text, stop, std::string_view(text.data(), stop), read);
  return escaped_title_read(text, stop, read, decoded);
}

// Decodes the encoded title at the start of `text` (the characters after the
// kind letter) up to its ending ':' or, when there is none, the end of the
// line. Returns the text after the ':'. `cut`, when given, tells whether
// characters beyond the limit were dropped.
std::string_view title_read(std::string_view text, std::span<char, title_limit + 1> title,
                            bool* cut = nullptr);

// The indentation number at the start of what title_read returned.
int indent_read(std::string_view text);
