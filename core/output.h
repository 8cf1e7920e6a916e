// The flattened output, buffered here and handed to its sink in large
// blocks: the flattener writes millions of short pieces, and going through
// the C library's stream for each of them costs more than the copying.
// The sink is standard output in the program and a string in tests.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

class Output {
 public:
  // Takes each full block; a sink that cannot write throws FatalError.
  using Sink = std::function<void(std::string_view)>;

  // Large blocks halve the writes against 64 KB and still fit a pipe grown
  // by pipe_grow (platform/descriptor.h).
  static constexpr std::size_t default_capacity = 1024 * 1024;

  // `capacity` is at least 1.
  explicit Output(Sink sink, std::size_t capacity = default_capacity);
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void write(std::string_view text) {
    if (text.size() > capacity_ - used_) {
      write_through(text);
      return;
    }
    std::memcpy(data_.get() + used_, text.data(), text.size());
    used_ += text.size();
  }

  void put(char c) {
    if (used_ == capacity_) flush();
    data_[used_++] = c;
  }

  void repeat(char c, std::size_t count);

  // The free end of the buffer, to be written into directly and taken with
  // commit(): flushed first when less than `wanted` bytes are free. Smaller
  // than `wanted` only when the whole buffer is.
  std::span<char> room(std::size_t wanted) {
    if (capacity_ - used_ < wanted) flush();
    return std::span<char>(data_.get() + used_, capacity_ - used_);
  }
  void commit(std::size_t count) { used_ += count; }

  // Hands everything buffered to the sink. After a failed write nothing more
  // is handed on: what is buffered cannot be written either.
  void flush();

 private:
  void write_through(std::string_view text);  // flushes, then takes `text`

  Sink sink_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  bool failed_ = false;
};

// A sink for the descriptor: every byte written, interrupted writes resumed;
// a failure throws FatalError "can't write output".
Output::Sink descriptor_sink(int descriptor);
