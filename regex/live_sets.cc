/*
 * Turns the question of which states can still reach a match's end into table look-ups, going from
 * that end towards the text's start. The constructor folds the bytes into classes and lays out the
 * one-byte steps in a flat table indexed by class and bit. A match then calls begin, at_end, and
 * before for each lower position. A step not cached yet goes through work_out, which leaves the
 * new set in work_, and intern, which gives work_ an id. Both begin and intern can empty the
 * cache.
 */
#include "regex/live_sets.h"

#include <algorithm>

#include "regex/bit_words.h"
#include "regex/edge_check.h"

namespace {

using ByteMask = std::array<std::uint64_t, 4>;

bool mask_has(const ByteMask& m, int c) {
  return (m[c / 64] >> (c % 64)) & 1;
}

void mask_add(ByteMask& m, int c) {
  m[c / 64] |= std::uint64_t{1} << (c % 64);
}

// The bytes a one-byte consuming edge takes: one byte, a set's own bits,
// or for the classes of characters the bytes tried one by one on a text of
// that byte alone, once per kind (`by_kind`, empty until then).
ByteMask edge_bytes(const RegexEdge& edge, std::vector<ByteMask>& by_kind) {
  // An all-zero entry of `by_kind` means not worked out yet, so a kind that takes no byte at all
  // would simply be tried again.
  ByteMask m{};
  switch (edge.kind) {
    case RE_CHAR:
      mask_add(m, edge.operand.character);
      return m;
    case RE_SET:
      for (int c = 0; c < 256; ++c)
        if (regex_set_has(*edge.operand.set, c)) mask_add(m, c);
      return m;
    case RE_NOT_CHAR:
      // RE_ANY reaches the table at the bottom, so this calls itself at most once; the excluded
      // character is then cleared from a copy, leaving the shared mask whole.
      m = by_kind[RE_ANY] == ByteMask{} ? edge_bytes(RegexEdge{RE_ANY, {}, 0, -1}, by_kind)
                                        : by_kind[RE_ANY];
      m[edge.operand.character / 64] &= ~(std::uint64_t{1} << (edge.operand.character % 64));
      return m;
    default:
      break;
  }
  ByteMask& known = by_kind[edge.kind];
  if (known == ByteMask{})
    for (int c = 0; c < 256; ++c) {
      // The second byte ends the text, so the edge sees exactly one character, or an empty text
      // when c is 0.
      const unsigned char text[2] = {static_cast<unsigned char>(c), 0};
      if (regex_edge_consumed(edge, text, 0) == 1) mask_add(known, c);
    }
  return known;
}

// Splits every class by the mask; NUL's class keeps number 0.
void classes_split(std::array<unsigned char, 256>& of, int& count, const ByteMask& m) {
  // Slot 2k is the part of class k outside the mask, 2k + 1 the part inside. From two classes (NUL
  // 0, the rest 1) and a mask of byte 97 alone, byte 0 gets 0, byte 1 gets 1 through slot 2, byte
  // 97 gets 2 through slot 3, and count becomes 3. NUL keeps 0 because it is visited first.
  std::array<int, 512> renumber;
  std::fill(renumber.begin(), renumber.begin() + 2 * count, -1);
  int made = 0;
  for (int c = 0; c < 256; ++c) {
    int& k = renumber[of[c] * 2 + (mask_has(m, c) ? 1 : 0)];
    if (k < 0) k = made++;
    of[c] = static_cast<unsigned char>(k);
  }
  count = made;
}

// The same for a mask of one byte: no pass over every byte unless the byte
// shares its class.
void classes_split_one(std::array<unsigned char, 256>& of, int& count, unsigned char c) {
  // When another byte shares the class there are at most 255 classes, so the new number still fits
  // an unsigned char.
  for (int d = 0; d < 256; ++d)
    if (d != c && of[d] == of[c]) {
      of[c] = static_cast<unsigned char>(count++);
      return;
    }
}

bool context_kind(RegexEdgeKind kind) {
  // The range relies on the word tests standing together in the enum. RE_TEXT_END is left out
  // because the byte at the position answers it.
  return kind == RE_TEXT_START || (kind >= RE_WORD_START && kind <= RE_BOUNDARY);
}

std::uint64_t set_hash(const std::uint64_t* bits, std::size_t words) {
  std::uint64_t hash = 0x9e3779b97f4a7c15u;
  for (std::size_t w = 0; w < words; ++w) hash = (hash ^ bits[w]) * 0xff51afd7ed558ccdu;
  // The table index is taken from the low bits, so the high ones are folded down into them.
  return hash ^ (hash >> 29);
}

// Room for `extra` more without a reallocation, growing geometrically.
template <typename T>
void room_for(std::vector<T>& v, std::size_t extra) {
  if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.size()));
}

// `from` and `to` are bits, so either may be an inner link of a string; the list is sorted into
// step_begin_ and step_to_ and then dropped.
struct Step {
  int byte_class;
  int from;
  int to;
};

}  // namespace

LiveSets::LiveSets(const RegexProgram& program, const EdgesInto& into, std::size_t budget)
    : program_(program), into_(into), budget_(budget), states_(program.state_count) {
  bool word_tests = false;
  for (int e = 0; e < program.edge_count; ++e) {
    const RegexEdgeKind kind = program.edges[e].kind;
    if (context_kind(kind)) contexts_ = 3;
    if (kind >= RE_WORD_START && kind <= RE_BOUNDARY) word_tests = true;
  }
  // Classes: NUL alone, then split by every byte test.
  byte_class_.fill(1);
  byte_class_[0] = 0;
  classes_ = 2;
  // Each one-byte edge's bytes, worked out once.
  std::vector<ByteMask> by_kind(RE_BACKREF + 1);
  std::vector<ByteMask> taken(static_cast<std::size_t>(program.edge_count));
  for (int e = 0; e < program.edge_count; ++e)
    if (regex_edge_consuming(program.edges[e].kind) && program.edges[e].kind != RE_STRING)
      taken[e] = edge_bytes(program.edges[e], by_kind);
  ByteMask last{};
  if (word_tests) {
    ByteMask word{};
    for (int c = 1; c < 256; ++c)
      if (regex_is_word(static_cast<unsigned char>(c)))
        word[c / 64] |= std::uint64_t{1} << (c % 64);
    classes_split(byte_class_, classes_, word);
  }
  for (int e = 0; e < program.edge_count; ++e) {
    const RegexEdge& edge = program.edges[e];
    if (!regex_edge_consuming(edge.kind)) continue;
    if (edge.kind == RE_STRING) {
      for (int i = 1; i <= edge.operand.string[0]; ++i)
        classes_split_one(byte_class_, classes_, edge.operand.string[i]);
      continue;
    }
    const ByteMask& m = taken[e];
    // Splitting twice by one mask changes nothing, and neither does an empty mask, which equals
    // the initial `last`.
    if (m == last) continue;  // neighbours often test alike
    if (edge.kind == RE_CHAR)
      classes_split_one(byte_class_, classes_, edge.operand.character);
    else
      classes_split(byte_class_, classes_, m);
    last = m;
  }
  std::vector<int> representative(static_cast<std::size_t>(classes_), 0);
  // Counting down leaves the lowest byte of each class; any member would do, since the splits made
  // them all alike.
  for (int c = 255; c >= 0; --c) representative[byte_class_[c]] = c;
  class_word_.assign(static_cast<std::size_t>(classes_), 0);
  class_end_.assign(static_cast<std::size_t>(classes_), 0);
  class_end_[byte_class_[0]] = 1;
  // Only the word tests ask (the classes were then split by them); without
  // them every byte before counts as no word character.
  if (word_tests) {
    for (int c = 0; c < 256; ++c) word_byte_[c] = regex_is_word(static_cast<unsigned char>(c));
    for (int k = 0; k < classes_; ++k) class_word_[k] = word_byte_[representative[k]];
  }

  // The one-byte steps, strings spelled out through links of their own.
  std::vector<Step> steps;
  bits_ = states_;
  for (int u = 0; u < states_; ++u)
    for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next) {
      const RegexEdge& edge = program.edges[e];
      if (!regex_edge_consuming(edge.kind)) continue;
      if (edge.kind == RE_STRING) {
        const unsigned char* s = edge.operand.string;
        int from = u;
        for (int i = 1; i <= s[0]; ++i) {
          // With 10 states, a string of three bytes gets the links 10 and 11, and its third step
          // leads to the edge's target.
          const int to = i == s[0] ? edge.target : bits_++;
          steps.push_back(Step{byte_class_[s[i]], from, to});
          from = to;
        }
        continue;
      }
      const ByteMask& m = taken[e];
      for (int k = 0; k < classes_; ++k)
        if (mask_has(m, representative[k])) steps.push_back(Step{k, u, edge.target});
    }
  words_ = bit_words_for(bits_);
  const std::size_t cells = static_cast<std::size_t>(classes_) * bits_;
  // A counting sort: counts go one cell late, so that the running sum turns them into beginnings.
  // Counts 2, 0, 1 give 0, 2, 2, 3, and cell 1 is an empty range.
  step_begin_.assign(cells + 1, 0);
  for (const Step& s : steps)
    ++step_begin_[static_cast<std::size_t>(s.byte_class) * bits_ + s.from + 1];
  for (std::size_t i = 0; i < cells; ++i) step_begin_[i + 1] += step_begin_[i];
  step_to_.resize(steps.size());
  // A moving copy of the beginnings, since step_begin_ itself must stay as it is for look-ups.
  std::vector<int> fill(step_begin_.begin(), step_begin_.end() - 1);
  for (const Step& s : steps)
    step_to_[fill[static_cast<std::size_t>(s.byte_class) * bits_ + s.from]++] = s.to;
  while ((1 << shift_) < classes_ * contexts_) ++shift_;
  work_.assign(static_cast<std::size_t>(words_), 0);
  stack_.reserve(static_cast<std::size_t>(states_));
}

void LiveSets::begin(bool stop) {
  // Cached sets stay good from match to match while the flag is the same; they depend on it, so a
  // change throws them out.
  if (stop == stop_) return;
  stop_ = stop;
  reset();
}

int LiveSets::at_end(const unsigned char* text, int end) {
  work_out(nullptr, byte_class_[text[end]], context_at(text, end));
  return intern();
}

int LiveSets::find(const std::uint64_t* bits) {
  // The bits are copied before intern can start the cache over, so they may point into the pool
  // itself.
  std::copy(bits, bits + words_, work_.begin());
  return intern();
}

int LiveSets::step_out(int next, int byte_class, int context) {
  work_out(set(next), byte_class, context);
  // If intern starts over, the row of `next` no longer exists, and writing there could hit another
  // set's steps or run past the table.
  const int resets = resets_;
  const int id = intern();
  if (resets_ == resets) next_[cell(next, byte_class, context)] = id;  // else `next` is gone
  return id;
}

// Works in two passes: first the states made live by the byte or by accepting at the end, then
// those that reach them over zero-width edges.
void LiveSets::work_out(const std::uint64_t* next, int byte_class, int context) {
  std::fill(work_.begin(), work_.end(), 0);
  stack_.clear();
  const int* begin = step_begin_.data() + static_cast<std::size_t>(byte_class) * bits_;
  for (int u = 0; u < bits_; ++u) {
    // state_flags covers program states only, so the bound must be tested before the flags are
    // read.
    const bool accepting = u < states_ && (program_.state_flags[u] & RS_ACCEPT) != 0;
    bool live = accepting && !next;
    if (!live && next && !(stop_ && accepting))
      for (int i = begin[u]; i < begin[u + 1] && !live; ++i) live = bit_test(next, step_to_[i]);
    if (!live) continue;
    bit_set(work_.data(), u);
    // Inner links are entered by a byte step only, so no zero-width edge needs following back from
    // them.
    if (u < states_) stack_.push_back(u);
  }
  const bool word = class_word_[byte_class] != 0;
  const bool end = class_end_[byte_class] != 0;
  // Without context tests the context is kAfterOther even at position 0; that is harmless, as no
  // edge then asks.
  const bool at_start = context == kAtStart;
  const bool after_word = context == kAfterWord;
  auto holds = [&](RegexEdgeKind kind) {
    const bool word_start = word && !after_word;
    const bool word_end = !at_start && after_word && !word;
    switch (kind) {
      case RE_TEXT_START:
        return at_start;
      case RE_TEXT_END:
        return end;
      case RE_WORD_START:
        return word_start;
      case RE_WORD_END:
        return word_end;
      case RE_NOT_BOUNDARY:
        return !at_start && after_word && word;
      case RE_BOUNDARY:
        return word_start || word_end;
      default:
        return true;  // the group edges
    }
  };
  backward_spread(into_, stack_, [&](int e, int u) {
    // Turning away states already in the set also ends the walk on cycles of zero-width edges.
    if (bit_test(work_.data(), u)) return false;
    if (stop_ && (program_.state_flags[u] & RS_ACCEPT)) return false;
    if (!holds(program_.edges[e].kind)) return false;
    bit_set(work_.data(), u);
    return true;
  });
}

void LiveSets::reset() {
  pool_.clear();
  next_.clear();
  // The table keeps its size, with every slot free again.
  std::fill(table_.begin(), table_.end(), -1);
  count_ = 0;
}

int LiveSets::intern() {
  const auto words = static_cast<std::size_t>(words_);
  const std::uint64_t hash = set_hash(work_.data(), words);
  for (;;) {
    if (!table_.empty()) {
      const std::size_t mask = table_.size() - 1;
      // The table is at most half full, so the probe meets a free slot and stops.
      for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const int id = table_[i];
        if (id < 0) break;
        // Equal hashes or a shared slot prove nothing, so the whole set is compared.
        if (std::equal(work_.begin(), work_.end(), set(id))) return id;
      }
    }
    // A new set: room for it, its steps, and a table at most half full.
    const std::size_t cells = std::size_t{1} << shift_;
    const std::size_t table = std::max<std::size_t>(16, table_.size());
    // With 16 slots the eighth set still fits (2 * 8 = 16), while the ninth (18) doubles the table
    // to 32.
    const std::size_t grown = 2 * static_cast<std::size_t>(count_ + 1) > table ? 2 * table : table;
    const std::size_t after = (pool_.size() + words) * sizeof(std::uint64_t) +
                              (next_.size() + cells) * sizeof(int) + grown * sizeof(int);
    // An empty cache takes the set whatever the budget, so the loop ends after at most one
    // restart.
    if (count_ > 0 && after > budget_) {
      reset();
      ++resets_;
      continue;
    }
    // Every allocation first, so that a failed one leaves the cache whole.
    room_for(pool_, words);
    room_for(next_, cells);
    if (grown != table_.size()) {
      std::vector<int> placed(grown, -1);
      for (int id = 0; id < count_; ++id) {
        std::size_t i = set_hash(set(id), words) & (grown - 1);
        while (placed[i] >= 0) i = (i + 1) & (grown - 1);
        placed[i] = id;
      }
      table_.swap(placed);
    }
    const int id = count_++;
    pool_.insert(pool_.end(), work_.begin(), work_.end());
    next_.resize(next_.size() + cells, -1);
    // The slot is sought afresh because the table may have been rebuilt since the search above.
    std::size_t i = hash & (table_.size() - 1);
    while (table_[i] >= 0) i = (i + 1) & (table_.size() - 1);
    table_[i] = id;
    return id;
  }
}
