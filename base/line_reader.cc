#include "base/line_reader.h"

#include <cstring>

#include "base/line_scan.h"
#include "platform/descriptor.h"

LineReader::LineReader(std::FILE* stream, std::size_t block_size)
    : descriptor_(stream_descriptor(stream)), block_size_(block_size) {
  DescriptorStatus status;
  regular_ = descriptor_status(descriptor_, status) && status.regular;
}

void LineReader::buffer_make() {
  // Not zero-filled: only what was read is ever looked at.
  buffer_ = std::make_unique_for_overwrite<char[]>(block_size_ + 1);
  std::memcpy(buffer_.get(), kept_.data(), kept_.size());
  start_ = 0;
  end_ = kept_.size();
  std::string().swap(kept_);
}

bool LineReader::fill() {
  if (at_end_ || failed_) return false;
  // The unfinished line moves to the front; it is shorter than a block.
  if (start_ > 0) {
    std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  const std::ptrdiff_t got = descriptor_read(descriptor_, buffer_.get() + end_, block_size_ - end_);
  if (got > 0) {
    end_ += static_cast<std::size_t>(got);
    return true;
  }
  if (got == 0) {
    at_end_ = true;
    return false;
  }
  failed_ = true;
  return false;
}

LineReader::Status LineReader::end_take(std::string_view& block) {
  if (failed_) return Status::error;
  // Nothing left, unless a last line without a newline is still to be ended
  // (it may have come in full blocks); the buffer has room for one byte more.
  if (start_ == end_ && !inside_line_) return Status::end;
  buffer_[end_++] = '\n';
  newline_added_ = true;
  inside_line_ = false;
  block = std::string_view(buffer_.get() + start_, end_ - start_);
  start_ = end_;
  return Status::line;
}

LineReader::Status LineReader::block_next(std::string_view& block) {
  if (!buffer_) buffer_make();
  std::size_t scanned = start_;  // no newline lies before it
  for (;;) {
    const char* data = buffer_.get();
    // Searched from the end: the last newline lies near it.
    if (const std::size_t found =
            last_newline_find(std::string_view(data + scanned, end_ - scanned));
        found != std::string_view::npos) {
      const std::size_t at = scanned + found;
      block = std::string_view(data + start_, at + 1 - start_);
      start_ = at + 1;
      inside_line_ = false;
      return Status::line;
    }
    if (end_ - start_ >= block_size_) {  // a line longer than a block
      block = std::string_view(data + start_, block_size_);
      start_ += block_size_;
      inside_line_ = true;
      return Status::line;
    }
    scanned = end_ - start_;  // offset of the unscanned part once fill() moves the line
    if (!fill()) break;
  }
  return end_take(block);
}

void LineReader::park(std::string_view unread) {
  if (!buffer_) return;
  const std::size_t from =
      unread.empty() ? start_ : static_cast<std::size_t>(unread.data() - buffer_.get());
  if (newline_added_) {
    // Added again when the end is met again. Given back, it leaves the last
    // line unended again, even when all its bytes were taken.
    --end_;
    newline_added_ = false;
    if (!unread.empty()) inside_line_ = true;
  }
  const std::size_t count = end_ > from ? end_ - from : 0;
  if (regular_ && descriptor_seek_back(descriptor_, count)) {
    at_end_ = false;
  } else {
    kept_.assign(buffer_.get() + from, count);
  }
  buffer_.reset();
  start_ = end_ = 0;
}
