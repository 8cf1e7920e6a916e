/*
 * Gathers output in one fixed buffer and passes it to the sink when room runs out or on a flush.
 * The sink throws on failure; the exception travels on to the caller, and from then on buffered
 * text is dropped without a further call to the sink.
 */
#include "core/output.h"

#include <algorithm>

#include "base/diagnostics.h"
#include "platform/descriptor.h"

Output::Output(Sink sink, std::size_t capacity)
    : sink_(std::move(sink)),
      // Not zero-filled: only what was written is ever read.
      data_(std::make_unique_for_overwrite<char[]>(capacity)),
      capacity_(capacity) {}

void Output::flush() {
  // Cleared first: a failed write must not be tried again.
  const std::size_t used = used_;
  used_ = 0;
  if (failed_ || used == 0) return;
  try {
    sink_(std::string_view(data_.get(), used));
    delivered_ = true;
  } catch (...) {
    failed_ = true;
    throw;
  }
}

void Output::write_through(std::string_view text) {
  flush();
  if (text.size() >= capacity_) {
    // flush() returns quietly after an earlier failure, so the direct path has to test for it too.
    if (failed_) return;
    try {
      sink_(text);
      delivered_ = true;
    } catch (...) {
      failed_ = true;
      throw;
    }
    return;
  }
  std::memcpy(data_.get(), text.data(), text.size());
  used_ = text.size();
}

void Output::repeat(char c, std::size_t count) {
  while (count > 0) {
    if (used_ == capacity_) flush();
    // At least 1 after the flush above, so the loop always advances: with capacity 8, 6 used and a
    // count of 5, the pieces are 2 and 3.
    const std::size_t piece = std::min(count, capacity_ - used_);
    std::memset(data_.get() + used_, c, piece);
    used_ += piece;
    count -= piece;
  }
}

Output::Sink descriptor_sink(int descriptor) {
  return [descriptor](std::string_view text) {
    if (!descriptor_write(descriptor, text.data(), text.size())) fatal("can't write output");
  };
}
