// Reads a stream in blocks of a fixed size, never more: a line longer than a
// block arrives in pieces. Every block ends with a newline, unless its last
// line goes on in the next block; a last line without a newline is given one,
// so that each line is ended alike. Lines may hold any byte, NUL included. A
// read error is reported as such and never taken for the end of the input.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class LineReader {
 public:
  enum class Status { line, end, error };

  static constexpr std::size_t default_block_size = 128 * 1024;

  // Reads the stream's descriptor directly, from where the stream stands;
  // nothing may have been read from the stream through its own buffer.
  // `block_size` must hold any prefix of a line that a reader decides on
  // (at least a reserved comment's start and kind letter).
  explicit LineReader(std::FILE* stream, std::size_t block_size = default_block_size);

  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // On Status::line, `block` views whole lines, newlines included, or else
  // the first block_size bytes of a longer line (or the next block_size
  // bytes of its rest). It stays valid until the next call.
  Status block_next(std::string_view& block);

  // Whether the next read may wait for a writer: a pipe, a terminal, a
  // device. Reading a regular file never waits.
  bool reads_wait() const { return !regular_; }

  // Whether the last block's final newline is the reader's own, given to a
  // last line that had none.
  bool newline_added() const { return newline_added_; }

  // Gives the buffer back while another file is read: `unread`, the end of
  // the last block, is read again by the next call. A regular file is
  // simply set back to it; from anything else those bytes are kept aside.
  void park(std::string_view unread);

 private:
  bool fill();  // false at end of input or on error (then failed_ is set)
  void buffer_make();
  Status end_take(std::string_view& block);

  int descriptor_;
  bool regular_ = false;
  std::size_t block_size_;
  // A block and a newline more.
  std::unique_ptr<char[]> buffer_;
  std::string kept_;       // unread bytes of a parked reader that cannot seek
  std::size_t start_ = 0;  // first byte not yet handed out
  std::size_t end_ = 0;    // one past the last byte read
  bool at_end_ = false;
  bool newline_added_ = false;  // to a last line that had none
  bool inside_line_ = false;    // the last block ended inside a line
  bool failed_ = false;
};
