// Bit-set form of a program and the deterministic automaton built from it
// on demand. State 0 is always the empty set: dead when anchored, nothing
// carried over when searching.
#include "regex/lazy_dfa.h"

#include <algorithm>
#include <bit>
#include <climits>

#include "regex/edge_check.h"

namespace {

constexpr int kMostStates = 256;  // kept sets; beyond, the cache starts over

// The bytes one consuming edge takes as its first (for strings: only)
// character, as a 256-bit table.
std::array<bool, 256> bytes_taken(const RegexEdge& edge, int character) {
  std::array<bool, 256> taken{};
  for (int c = 1; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    if (edge.kind == RE_STRING) {
      taken[c] = byte == edge.operand.string[character + 1];
    } else {
      const unsigned char text[2] = {byte, 0};
      taken[c] = regex_edge_consumed(edge, text, 0) == 1;
    }
  }
  return taken;
}

std::size_t hash_of(std::uint64_t set, std::size_t size) {
  return static_cast<std::size_t>((set * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

}  // namespace

BitAutomaton bit_automaton_make(const RegexProgram& p, int start_state) {
  BitAutomaton a;
  int bits = p.state_count;
  for (int e = 0; e < p.edge_count; ++e) {
    const RegexEdgeKind kind = p.edges[e].kind;
    if (kind == RE_STRING) bits += p.edges[e].operand.string[0] - 1;
    if ((kind > RE_NOT_SPACE && kind < RE_GROUP_OPEN) || kind > RE_GROUP_CLOSE) return a;
  }
  if (bits > 64) return a;
  // One-character steps: (source bit, target bit, bytes taken).
  struct Step {
    int from;
    int to;
    std::array<bool, 256> taken;
  };
  std::vector<Step> steps;
  a.zero_width.assign(static_cast<std::size_t>(bits), 0);
  int spare = p.state_count;  // the bits of string chains follow the states
  for (int u = 0; u < p.state_count; ++u) {
    if (p.state_flags[u] & RS_ACCEPT) a.accept |= std::uint64_t{1} << u;
    for (int e = p.edge_heads[u]; e != -1; e = p.edges[e].next) {
      const RegexEdge& edge = p.edges[e];
      if (!regex_edge_consuming(edge.kind)) {
        a.zero_width[u] |= std::uint64_t{1} << edge.target;
        continue;
      }
      const int length = edge.kind == RE_STRING ? edge.operand.string[0] : 1;
      int from = u;
      for (int i = 0; i < length; ++i) {
        const int to = i + 1 == length ? edge.target : spare++;
        steps.push_back(Step{from, to, bytes_taken(edge, i)});
        from = to;
      }
    }
  }
  // Bytes that every step treats alike share a class; NUL is in none.
  std::array<int, 256> cls{};
  int classes = 1;
  for (const Step& s : steps) {
    std::array<int, 512> split;
    split.fill(-1);
    int made = 0;
    for (int c = 0; c < 256; ++c) {
      int& to = split[cls[c] * 2 + (s.taken[c] ? 1 : 0)];
      if (to < 0) to = made++;
      cls[c] = to;
    }
    classes = made;
  }
  a.bits = bits;
  a.classes = classes;
  for (int c = 0; c < 256; ++c) a.byte_class[c] = static_cast<unsigned char>(cls[c]);
  a.step.assign(static_cast<std::size_t>(classes) * bits, 0);
  for (const Step& s : steps)
    for (int c = 1; c < 256; ++c)
      if (s.taken[c])
        a.step[static_cast<std::size_t>(cls[c]) * bits + s.from] |= std::uint64_t{1} << s.to;
  a.start = std::uint64_t{1} << start_state;
  a.usable = true;  // the classes part the 256 bytes, so there are never more
  return a;
}

// States carry whether starts are still injected, so that one cache serves
// a search that injects them and the draining once it stops.
void LazyDfa::mode_set(const BitAutomaton& a, bool stop) {
  if (automaton_ == &a && stop_ == stop && !carried_.empty()) return;
  automaton_ = &a;
  stop_ = stop;
  reset();
}

// Capacity stays: after the first runs, matching allocates nothing.
void LazyDfa::reset() {
  // Reserved in full at once, so that no step can fail half-way.
  // Rows of a power of two, so that a step shifts rather than multiplies.
  shift_ = 0;
  while ((1 << shift_) < automaton_->classes) ++shift_;
  const std::size_t classes = std::size_t{1} << shift_;
  carried_.reserve(kMostStates);
  inject_.reserve(kMostStates);
  full_.reserve(kMostStates);
  accepts_.reserve(kMostStates);
  looks_.reserve(kMostStates);
  next_.reserve(kMostStates * classes);
  carried_.clear();
  inject_.clear();
  full_.clear();
  accepts_.clear();
  looks_.clear();
  next_.clear();
  table_.assign(2 * kMostStates, kDfaNone);
  state_of(0, false);  // 0: dead
  state_of(0, true);   // 1: nothing carried, starts injected
}

std::uint64_t LazyDfa::closure(std::uint64_t set) const {
  const BitAutomaton& a = *automaton_;
  for (std::uint64_t todo = set; todo != 0;) {
    const int u = std::countr_zero(todo);
    todo &= todo - 1;
    if (stop_ && (a.accept >> u & 1)) continue;  // nothing leaves an accepting state
    const std::uint64_t added = a.zero_width[u] & ~set;
    set |= added;
    todo |= added;
  }
  return set;
}

int LazyDfa::state_of(std::uint64_t carried, bool inject) {
  const std::size_t size = table_.size();
  std::size_t h = hash_of(carried * 2 + (inject ? 1 : 0), size);
  for (; table_[h] != kDfaNone; h = (h + 1) & (size - 1))
    if (carried_[table_[h]] == carried && (inject_[table_[h]] != 0) == inject) return table_[h];
  const int d = static_cast<int>(carried_.size());
  table_[h] = d;
  const BitAutomaton& a = *automaton_;
  const std::uint64_t full = closure(inject ? carried | a.start : carried);
  carried_.push_back(carried);
  inject_.push_back(inject ? 1 : 0);
  full_.push_back(full);
  accepts_.push_back((full & a.accept) != 0);
  looks_.push_back(d <= 1 || accepts_.back() ? 1 : 0);
  next_.resize(next_.size() + (std::size_t{1} << shift_), kDfaNone);
  return d;
}

int LazyDfa::next(int d, int byte_class) {
  int& known = next_[(static_cast<std::size_t>(d) << shift_) + byte_class];
  if (known != kDfaNone) return known;
  const BitAutomaton& a = *automaton_;
  std::uint64_t from = full_[d];
  if (stop_) from &= ~a.accept;
  std::uint64_t to = 0;
  const std::uint64_t* row = a.step.data() + static_cast<std::size_t>(byte_class) * a.bits;
  for (; from != 0; from &= from - 1) to |= row[std::countr_zero(from)];
  if (static_cast<int>(carried_.size()) >= kMostStates) {
    // Full: start over with only the set at hand.
    const bool inject = inject_[d] != 0;
    reset();
    ++resets_;
    return state_of(to, inject);
  }
  const int target = state_of(to, inject_[d] != 0);
  next_[(static_cast<std::size_t>(d) << shift_) + byte_class] = target;
  return target;
}

int LazyDfa::anchored_end(const BitAutomaton& a, const unsigned char* text, int start, int limit,
                          bool shortest, bool stop) {
  mode_set(a, stop);
  int d = state_of(a.start, false);
  int best = kDfaNone;
  for (int p = start;; ++p) {
    if (accepts_[d]) {
      best = p;
      if (shortest) break;
    }
    if (d == 0 || text[p] == 0) break;
    // Checked before the limit, which is kFar itself for the text's end:
    // a text that goes on there is too long, not ended.
    if (p >= kFar) return kDfaTooLong;
    if (p >= limit) break;
    d = next(d, a.byte_class[text[p]]);
  }
  return best;
}

int LazyDfa::first_end(const BitAutomaton& a, const Prefilter& filter, const unsigned char* text,
                       int from, bool stop, int* quiet) {
  Scan how;
  how.from = from;
  how.first = true;
  how.stop = stop;
  const Found found = scan(a, &filter, text, how);
  if (found.first >= 0) *quiet = found.quiet;
  return found.first;
}

LazyDfa::Found LazyDfa::scan(const BitAutomaton& a, const Prefilter* filter,
                             const unsigned char* text, const Scan& how) {
  mode_set(a, how.stop);
  const int step = how.backward ? -1 : 1;
  const bool skips = !how.backward && filter && filter->kind != Prefilter::kNone;
  int until = how.until;
  Found found;
  int d = state_of(0, how.backward ? how.from > until : how.from < until);
  for (int p = how.from;; p += step) {
    if (inject_[d] && p == until) d = state_of(carried_[d], false);
    if (d == 0) break;
    if (d == 1) {
      // Only the start at p is running: skip to where a match may begin.
      if (skips) {
        p = prefilter_next(*filter, text, p);
        if (p < 0 || p >= until) break;
      }
      found.quiet = p;
    }
    if (accepts_[d]) {
      if (found.first == kDfaNone) found.first = p;
      found.last = p;
      if (how.first) break;
      if (inject_[d]) until = p + step;
    }
    // Between states that need a look, the steps run without one.
    const int shift = shift_;
    if (how.backward) {
      const int low = std::max(how.bound, inject_[d] ? until + 1 : how.bound);
      if (p <= how.bound) break;
      do {
        const int known = next_[(static_cast<std::size_t>(d) << shift) + a.byte_class[text[p - 1]]];
        d = known != kDfaNone ? known : next(d, a.byte_class[text[p - 1]]);
        --p;
      } while (!looks_[d] && p > low);
      ++p;  // the loop's step
    } else {
      // Checked before the limit, which is kFar itself for the text's end.
      const int high = std::min({how.bound, kFar, inject_[d] ? until - 1 : kFar});
      if (text[p] == 0 || p >= how.bound) break;
      if (p >= kFar) {
        found.first = kDfaTooLong;
        break;
      }
      // The NUL is never stepped over: the outer loop sees it as the end.
      // Without a skip, nothing but the quiet place is to be done where
      // only starts are running (before `until`, so before any end), so
      // the loop goes on there.
      const bool on_at_starts = !skips && !accepts_[1];
      do {
        const unsigned char c = text[p];
        if (c == 0) break;
        const int known = next_[(static_cast<std::size_t>(d) << shift) + a.byte_class[c]];
        d = known != kDfaNone ? known : next(d, a.byte_class[c]);
        ++p;
        if (d == 1 && on_at_starts && p < until) found.quiet = p;
      } while ((d == 1 && on_at_starts ? p >= until : looks_[d] != 0) == false && p < high);
      --p;  // the loop's step
    }
  }
  return found;
}
