// The key set's lookup is exact: a key is seen only when an equal key, of the
// same length, is stored since the set was last cleared. A key that is a
// start of a stored one is another key, even when the two share a hash.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "regex/key_set.h"

namespace {

TEST(KeySetPrefix, AKeyThatStartsAStoredOneIsNew) {
  // Each pair shares its hash under the set's hash function (found by a
  // search over the last word), so only the keys themselves tell them apart.
  const std::vector<std::uint32_t> pairs[][2] = {
      {{1}, {1, 424301501}},
      {{4}, {4, 2309811723u}},
      // No shared hash: the length must count all the same.
      {{7, 7}, {7, 7, 7}},
  };
  for (const auto& pair : pairs) {
    for (const bool shorter_first : {false, true}) {
      const auto& first = shorter_first ? pair[0] : pair[1];
      const auto& second = shorter_first ? pair[1] : pair[0];
      KeySet set;
      ASSERT_TRUE(set.insert(first));
      EXPECT_TRUE(set.insert(second))
          << "a key of " << second.size() << " words was taken as the stored key of "
          << first.size() << " words that starts alike";
      EXPECT_FALSE(set.insert(first)) << "a stored key was not found again";
      EXPECT_FALSE(set.insert(second)) << "a stored key was not found again";
    }
  }
}

// The matcher clears one set between matches: a key of an earlier match
// taken as seen would cut a walk of this one short.
TEST(KeySetClear, AClearedSetHoldsNoKey) {
  // Few keys in the table, and many, whose table is given back.
  for (const std::uint32_t count : {10u, 3000u}) {
    KeySet set;
    for (std::uint32_t i = 0; i < count; ++i) ASSERT_TRUE(set.insert(std::vector{i, i + 1}));
    set.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      ASSERT_TRUE(set.insert(std::vector{i, i + 1}))
          << "key " << i << " of " << count << " was still seen after the set was cleared";
    }
    // A smaller use after a large one, as after a long match.
    set.clear();
    ASSERT_TRUE(set.insert(std::vector{5u, 6u})) << "a key was still seen after a second clear";
  }
}

}  // namespace
