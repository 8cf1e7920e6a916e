// The search for the NUL reads from what is known on, and no further than
// the question asks; only a position past int range makes it read on to
// INT_MAX, where a text too long for int positions shows.
#include "regex/text_end.h"

#include <cstring>

void TextEnd::found(const unsigned char* nul) {
  length_ = static_cast<int>(nul - text_);
  known_ = length_;
  sure_ = length_;
}

bool TextEnd::within_slow(long long p) {
  if (length_ >= 0 || too_long_) return false;
  // Past kFar a walk could overflow while the NUL is unknown: the text's
  // length is settled then, once.
  const long long until = p > kFar ? static_cast<long long>(INT_MAX) + 1 : p;
  const auto count = static_cast<std::size_t>(until - known_);
  const void* nul = std::memchr(text_ + known_, 0, count);
  if (nul) {
    const auto* at = static_cast<const unsigned char*>(nul);
    measured_ += static_cast<std::size_t>(at - (text_ + known_)) + 1;
    found(at);
    return p <= length_;
  }
  measured_ += count;
  if (until > INT_MAX) {
    too_long_ = true;
    sure_ = -1;
    return false;
  }
  known_ = static_cast<int>(until);
  return true;
}
