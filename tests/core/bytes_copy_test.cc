#include "core/bytes_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Every size up to well past the largest fixed move, from a source that ends
// where the text does (so that a read past it is seen under the sanitizer)
// into a buffer whose bytes around the copy must stay as they were.
TEST(BytesCopy, EverySizeExactlyAndNothingAround) {
  constexpr std::size_t guard = 32;
  for (std::size_t size = 0; size <= 100; ++size) {
    const auto from = std::make_unique<char[]>(size + 1);  // never empty
    for (std::size_t i = 0; i < size; ++i) from[i] = static_cast<char>('a' + i % 26);
    std::string to(guard + size + guard, '#');
    bytes_copy(to.data() + guard, from.get(), size);
    EXPECT_EQ(to.substr(guard, size), std::string(from.get(), size)) << size << " bytes";
    EXPECT_EQ(to.substr(0, guard), std::string(guard, '#')) << size << " bytes: written before";
    EXPECT_EQ(to.substr(guard + size), std::string(guard, '#')) << size << " bytes: written after";
  }
}

}  // namespace
