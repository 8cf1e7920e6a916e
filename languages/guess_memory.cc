/*
 * Keeps a bounded least-recently-used map: a list ordered by use owns names and decisions, and an
 * index finds a name's list node, which a hit moves to the front.
 */
#include "languages/guess_memory.h"

std::optional<std::size_t> GuessMemory::find(std::string_view name) {
  const auto found = by_name_.find(name);
  if (found == by_name_.end()) return std::nullopt;
  recent_.splice(recent_.begin(), recent_, found->second);
  return found->second->second;
}

void GuessMemory::remember(std::string_view name, std::size_t entry) {
  if (capacity_ == 0 || by_name_.contains(name)) return;
  if (recent_.size() == capacity_) {
    // The index entry goes first, since its key views the string that pop_back destroys.
    by_name_.erase(recent_.back().first);
    recent_.pop_back();
  }
  recent_.emplace_front(std::string(name), entry);
  try {
    by_name_.emplace(recent_.front().first, recent_.begin());
  } catch (...) {
    recent_.pop_front();
    throw;
  }
}
