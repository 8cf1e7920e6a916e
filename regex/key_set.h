// A set of short keys of 32-bit words, for the back-reference matcher's
// memory of configurations already walked. Keys are kept whole, so a lookup
// is exact: two configurations are one only when every word is equal.
#ifndef FLATTEN_REGEX_KEY_SET_H
#define FLATTEN_REGEX_KEY_SET_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class KeySet {
 public:
  // True when the key was new; it is then in the set.
  bool insert(std::span<const std::uint32_t> key);
  void clear();
  // The hash that places a key; public so that tests can make keys collide.
  static std::uint32_t hash(std::span<const std::uint32_t> key);

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t at;  // 1 + offset of the key's length word in words_; 0 when empty
  };
  bool equal(std::uint32_t at, std::span<const std::uint32_t> key) const;
  void grow();

  std::vector<std::uint32_t> words_;  // each key: its length, then its words
  std::vector<Slot> slots_;           // open addressing, a power of two long
  std::size_t count_ = 0;
};

#endif  // FLATTEN_REGEX_KEY_SET_H
