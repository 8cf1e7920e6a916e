// The memory of walked configurations: a lookup is exact. Two keys are one
// only when every word is equal, however their hashes compare; a key lost
// to a colliding hash would cut a path the walk still has to try.
#include "regex/key_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

using Key = std::vector<std::uint32_t>;

// The i-th key of a family of distinct keys of one to three words.
Key key_number(std::uint32_t i) {
  Key key{i / 3};
  for (std::uint32_t extra = 0; extra < i % 3; ++extra) key.push_back(extra + 7);
  return key;
}

struct Collision {
  Key a;
  Key b;
};

// Distinct keys whose hashes are equal, found by trying keys in turn: some
// of equal length and some of different lengths.
std::vector<Collision> collisions_find() {
  std::unordered_map<std::uint32_t, std::uint32_t> first_with;
  std::vector<Collision> found;
  bool same_length = false;
  bool other_length = false;
  for (std::uint32_t i = 0; i < 4000000 && !(same_length && other_length && found.size() >= 4);
       ++i) {
    const Key key = key_number(i);
    const auto [at, fresh] = first_with.emplace(KeySet::hash(key), i);
    if (fresh) continue;
    Collision c{key_number(at->second), key};
    (c.a.size() == c.b.size() ? same_length : other_length) = true;
    found.push_back(std::move(c));
  }
  return found;
}

TEST(KeySetTest, KeysWithEqualHashesAreDifferentKeys) {
  const std::vector<Collision> collisions = collisions_find();
  ASSERT_GE(collisions.size(), 4u) << "no colliding keys found: the test would prove nothing";
  for (const Collision& c : collisions) {
    ASSERT_EQ(KeySet::hash(c.a), KeySet::hash(c.b));
    ASSERT_NE(c.a, c.b);
    KeySet set;
    EXPECT_TRUE(set.insert(c.a));
    EXPECT_TRUE(set.insert(c.b)) << "a new key was taken as seen because its hash matched";
    EXPECT_FALSE(set.insert(c.a)) << "a key inserted before was not found again";
    EXPECT_FALSE(set.insert(c.b)) << "a key inserted before was not found again";
  }
  // The same once the table has grown between the two.
  for (const Collision& c : collisions) {
    KeySet set;
    EXPECT_TRUE(set.insert(c.a));
    for (std::uint32_t i = 0; i < 5000; ++i) set.insert(Key{0xFFFF0000u, i});
    EXPECT_TRUE(set.insert(c.b)) << "a new key was taken as seen after growing";
    EXPECT_FALSE(set.insert(c.a)) << "a key was lost when the table grew";
  }
}

// Every key of a large family is new once and seen after; a cleared set
// holds none of them, whether it kept its table or gave it back.
TEST(KeySetTest, EveryDistinctKeyIsKeptAndFound) {
  constexpr std::uint32_t kKeys = 300000;
  KeySet set;
  for (int round = 0; round < 2; ++round) {
    for (std::uint32_t i = 0; i < kKeys; ++i)
      ASSERT_TRUE(set.insert(key_number(i))) << "key " << i << " taken as seen";
    for (std::uint32_t i = 0; i < kKeys; ++i)
      ASSERT_FALSE(set.insert(key_number(i))) << "key " << i << " lost";
    set.clear();
  }
  // A few keys in the large table, cleared, give the table back: the set
  // starts again from no table at all.
  for (std::uint32_t i = 0; i < 10; ++i) ASSERT_TRUE(set.insert(key_number(i)));
  set.clear();
  for (std::uint32_t i = 0; i < 5000; ++i) ASSERT_TRUE(set.insert(key_number(i))) << i;
  for (std::uint32_t i = 0; i < 5000; ++i) ASSERT_FALSE(set.insert(key_number(i))) << i;
  set.clear();
  EXPECT_TRUE(set.insert(Key{}));
  EXPECT_FALSE(set.insert(Key{}));
}

}  // namespace
