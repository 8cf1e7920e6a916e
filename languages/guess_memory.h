// What the guesses of a run decided, by normalised name, so that a name met
// again (a file that many virtual folds name) is not matched again: a match
// that gives up costs its whole work bound, and its warning is given once.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

class GuessMemory {
 public:
  // Names of at most 500 characters: this bounds the memory below 200 KB,
  // whatever the number of names a run meets.
  static constexpr std::size_t default_capacity = 256;

  GuessMemory() = default;
  explicit GuessMemory(std::size_t capacity) : capacity_(capacity) {}

  GuessMemory(const GuessMemory&) = delete;
  GuessMemory& operator=(const GuessMemory&) = delete;
  GuessMemory(GuessMemory&&) = default;
  GuessMemory& operator=(GuessMemory&&) = default;

  // Decided for a name that no pattern matches: the default language's
  // entry is looked up by its name when it is needed.
  static constexpr std::size_t no_match = static_cast<std::size_t>(-1);

  // The table entry decided for `name` (or no_match), if it is remembered.
  std::optional<std::size_t> find(std::string_view name);

  // Remembers the decision for a name not remembered yet; the name used
  // least recently is forgotten when the memory is full.
  void remember(std::string_view name, std::size_t entry);

  std::size_t size() const { return recent_.size(); }

 private:
  using Decision = std::pair<std::string, std::size_t>;

  std::size_t capacity_ = default_capacity;
  std::list<Decision> recent_;  // the most recently used first
  // Keys view the names held in recent_, whose nodes never move.
  std::unordered_map<std::string_view, std::list<Decision>::iterator> by_name_;
};
