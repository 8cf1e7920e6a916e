// The rows of the capture replay (matcher_fast.cc, Replay), from a lazily
// built automaton over sets of states read backwards.
//
// With a match's end known, the live set at a position is the set of
// states from which that end can still be reached from there. It depends
// only on the live set one position on, the byte at the position and what
// the zero-width tests know of the byte before (the text's start, a word
// character); at the end itself, only on the byte and the tests. So sets
// met are interned and each step from one, per byte class and context, is
// worked out once and kept: a long match costs a table look-up and a copy
// per position where it cost a pass over every state's edges.
//
// Invariants:
// - A set holds exactly the states the replay's definition makes live: an
//   accepting state at the end; a state with a consuming edge that matches
//   the byte and leads to a live state of the position it reaches (never
//   past the end); a state with a zero-width edge whose test holds to a
//   live state of the same position. With REGEX_STOP_AT_ACCEPT an
//   accepting state is live at the end only, through no edge of its own.
//   States no run reaches there may be live too (a group's close with no
//   open before it): the replay only asks about states its path reaches.
// - Strings are spelled out as chains of one-byte steps, their inner links
//   being bits after the program's states, so that each set depends on the
//   next one alone; the replay asks only about the program's states.
// - The cache holds at most about `budget` bytes and starts over when full;
//   an id is valid only until the next call that makes sets, so callers
//   keep rows as bits and hand them back through `find`. Nothing a set
//   holds depends on what was cached.
#ifndef FLATTEN_REGEX_LIVE_SETS_H
#define FLATTEN_REGEX_LIVE_SETS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "regex/edges_into.h"
#include "regex/program.h"

class LiveSets {
 public:
  static constexpr std::size_t kBudget = std::size_t{1} << 18;
  // `into`: the zero-width edges into each state (ProgramShape::into).
  LiveSets(const RegexProgram& program, const EdgesInto& into, std::size_t budget = kBudget);

  // Words of one set (program states, then the chains' inner links).
  int words() const { return words_; }
  // Starts a match: its sets follow REGEX_STOP_AT_ACCEPT or not.
  void begin(bool stop);
  // The set at the match's end.
  int at_end(const unsigned char* text, int end);
  // The set at p, before the end, from the set `next` at p + 1.
  int before(int next, const unsigned char* text, int p) {
    const int byte_class = byte_class_[text[p]];
    const int context = context_at(text, p);
    const int known = next_[cell(next, byte_class, context)];
    return known >= 0 ? known : step_out(next, byte_class, context);
  }
  // The id of a set given as bits, interned if new.
  int find(const std::uint64_t* bits);
  const std::uint64_t* set(int id) const {
    return pool_.data() + static_cast<std::size_t>(id) * words_;
  }
  // How often the cache filled and started over.
  int resets() const { return resets_; }

 private:
  static constexpr int kAtStart = 0;
  static constexpr int kAfterWord = 1;
  static constexpr int kAfterOther = 2;
  int context_at(const unsigned char* text, int p) const {
    if (contexts_ == 1) return kAfterOther;
    if (p == 0) return kAtStart;
    return word_byte_[text[p - 1]] ? kAfterWord : kAfterOther;
  }
  // A set's steps take a power of two of cells, so that the chain of look-
  // ups from set to set costs a shift and an add.
  std::size_t cell(int id, int byte_class, int context) const {
    const int at = contexts_ == 1 ? 0 : context;
    return (static_cast<std::size_t>(id) << shift_) + byte_class * contexts_ + at;
  }
  int step_out(int next, int byte_class, int context);  // a step not cached yet
  // The set at a position from the next one's bits (null at the end) into
  // work_.
  void work_out(const std::uint64_t* next, int byte_class, int context);
  int intern();  // work_'s id; may start the cache over
  void reset();

  const RegexProgram& program_;
  const EdgesInto into_;  // its own copy: the sets depend on nothing else of the scratch
  std::size_t budget_;
  int states_;
  int bits_ = 0;
  int words_ = 0;
  int classes_ = 0;
  int contexts_ = 1;  // 3 when some zero-width test looks at the byte before
  int shift_ = 0;     // of the cells per set
  std::array<unsigned char, 256> byte_class_{};
  std::array<unsigned char, 256> word_byte_{};
  std::vector<unsigned char> class_word_;  // per class: word characters
  std::vector<unsigned char> class_end_;   // per class: the NUL
  std::vector<int> step_begin_;            // [class * bits + bit], and one past the last
  std::vector<int> step_to_;               // where one byte of the class leads
  bool stop_ = false;
  // The cache: sets by id, their steps (-1 until worked out) and an open
  // hash from set to id.
  std::vector<std::uint64_t> pool_;
  std::vector<int> next_;
  std::vector<int> table_;
  int count_ = 0;
  int resets_ = 0;
  std::vector<std::uint64_t> work_;
  std::vector<int> stack_;
};

#endif  // FLATTEN_REGEX_LIVE_SETS_H
