#include "cli/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
constexpr std::size_t block_size = 128 * 1024;
}

LineReader::LineReader(std::FILE* stream) : descriptor_(fileno(stream)), buffer_(block_size) {}

bool LineReader::fill() {
  if (at_end_ || failed_) return false;
  // Keep the unfinished line, moved to the front; grow when it fills the
  // whole buffer, so that a line of any length stays one line.
  if (start_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  for (;;) {
    const ssize_t got = ::read(descriptor_, buffer_.data() + end_, buffer_.size() - end_);
    if (got > 0) {
      end_ += static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    if (errno != EINTR) {
      failed_ = true;
      return false;
    }
  }
}

LineReader::Status LineReader::rest_take(std::string_view& line) {
  if (failed_) return Status::error;
  if (start_ < end_) {  // a last line without a newline
    line = std::string_view(buffer_.data() + start_, end_ - start_);
    start_ = end_;
    return Status::line;
  }
  return Status::end;
}

LineReader::Status LineReader::next_filled(std::string_view& line) {
  std::size_t scanned = end_;
  for (;;) {
    const char* data = buffer_.data();
    if (const void* newline = std::memchr(data + scanned, '\n', end_ - scanned)) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
      line = std::string_view(data + start_, at - start_);
      start_ = at + 1;
      return Status::line;
    }
    scanned = end_ - start_;  // offset of the unscanned part once fill() moves the line
    if (!fill()) break;
  }
  return rest_take(line);
}

LineReader::Status LineReader::block_next(std::string_view& block) {
  std::size_t scanned = start_;  // no newline lies before it
  for (;;) {
    const char* data = buffer_.data();
    if (const void* newline = memrchr(data + scanned, '\n', end_ - scanned)) {
      const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
      block = std::string_view(data + start_, at + 1 - start_);
      start_ = at + 1;
      return Status::line;
    }
    scanned = end_ - start_;  // offset of the unscanned part once fill() moves the line
    if (!fill()) break;
  }
  return rest_take(block);
}
