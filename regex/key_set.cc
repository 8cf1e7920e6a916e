// Open addressing with linear probing; the table doubles at half full so
// that probes stay short. Keys live one after another in one word array.
#include "regex/key_set.h"

#include <algorithm>
#include <limits>
#include <new>

std::uint32_t KeySet::hash(std::span<const std::uint32_t> key) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ key.size();
  for (const std::uint32_t w : key) {
    h ^= w;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  }
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

bool KeySet::equal(std::uint32_t at, std::span<const std::uint32_t> key) const {
  const std::uint32_t* stored = words_.data() + (at - 1);
  return stored[0] == key.size() && std::equal(key.begin(), key.end(), stored + 1);
}

void KeySet::grow() {
  std::vector<Slot> old(slots_.empty() ? 0 : slots_.size() * 2);
  old.swap(slots_);
  if (slots_.empty()) slots_.resize(1024);
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.at == 0) continue;
    std::size_t i = slot.hash & mask;
    while (slots_[i].at != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

bool KeySet::insert(std::span<const std::uint32_t> key) {
  if ((count_ + 1) * 2 > slots_.size()) grow();
  const std::uint32_t hash = KeySet::hash(key);
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].at != 0; i = (i + 1) & mask)
    if (slots_[i].hash == hash && equal(slots_[i].at, key)) return false;
  // Offsets are 32-bit; a set that large is as good as out of memory.
  if (words_.size() + key.size() + 2 > std::numeric_limits<std::uint32_t>::max())
    throw std::bad_alloc();
  // The slot is filled last, so that a failed allocation leaves no key half in.
  const auto at = static_cast<std::uint32_t>(words_.size() + 1);
  words_.push_back(static_cast<std::uint32_t>(key.size()));
  words_.insert(words_.end(), key.begin(), key.end());
  slots_[i] = Slot{hash, at};
  ++count_;
  return true;
}

// A large table is given back rather than wiped, so that clearing costs
// no more than the set's last use.
void KeySet::clear() {
  words_.clear();
  if (slots_.size() > 4 * 1024 && count_ * 8 < slots_.size())
    slots_ = std::vector<Slot>();
  else
    std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
  count_ = 0;
}
