// Fast matching for programs without back-references. Without them, the
// pairs (position, state) that some path reaches do not depend on the path:
// the guard marks only forbid taking one zero-width edge twice at one
// position, and such a repeat can always be cut out of a path. So:
// 1. a forward pass over pairs finds the end the exhaustive walk prefers
//    (the lazy automaton does it whenever its tables fit);
// 2. a search runs every start at once, each pair remembering the earliest
//    start that reaches it, so the first start with an end is found in one
//    pass; the automaton first finds where the first match ends, then the
//    reversed automaton the earliest start of a match ending there, and
//    the pass tries only the starts below it, back to the last place
//    before that end where nothing was running;
// 3. a backward pass over the match only marks the pairs from which its
//    end can be reached, each position's row looked up in a cache of the
//    sets met (live_sets.h);
// 4. the walk is replayed in its own order, entering only children from
//    which the end can still be reached under the current marks. It then
//    never backtracks: the first such child holds the first path in walk
//    order that ends there, the last child the last one (REGEX_SHORTEST).
// Captures come from that one path, exactly as the walk would record them.
// Passes keep only a window of positions; all space lives in MatchScratch.
#include "regex/matcher_fast.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>

#include "regex/bit_words.h"
#include "regex/edge_check.h"

namespace {

constexpr int kNone = -1;
constexpr int kTooLong = -2;

bool zero_width_kind(RegexEdgeKind kind) {
  return kind >= RE_TEXT_START && kind <= RE_GROUP_CLOSE;
}

// The program with its shape, and the flag tests every pass makes.
struct Shape {
  Shape(const RegexProgram& p, const ProgramShape& s)
      : program(p), states(p.state_count), shape(s), window(s.window) {}
  bool accepting(int s) const { return (program.state_flags[s] & RS_ACCEPT) != 0; }

  const RegexProgram& program;
  int states;
  const ProgramShape& shape;
  int window;
};

struct Setting {
  const unsigned char* text;
  int limit;  // never beyond the text's end; kFar for the text's end
  bool shortest;
  bool stop;
};

Setting setting_make(int flags, const char* text, int limit) {
  return Setting{reinterpret_cast<const unsigned char*>(text), limit, (flags & REGEX_SHORTEST) != 0,
                 (flags & REGEX_STOP_AT_ACCEPT) != 0};
}

// Forward passes over the window of pending positions. Each pending pair
// keeps the earliest start that reaches it; a run from one start gives all
// its pairs that start.
class Pass {
 public:
  Pass(const Shape& shape, MatchScratch& m, const Setting& setting)
      : shape_(shape), m_(m), set_(setting) {}

  // The preferred end of the run from `start`, kNone or kTooLong.
  int end_find(int start, int start_state) {
    if (start > set_.limit) return kNone;
    add(start, start_state, start);
    int best = kNone;
    for (int p = start; m_.outstanding > 0; ++p) {
      if (p >= kFar) {
        best = kTooLong;
        break;
      }
      if (m_.pending_count[p % shape_.window] == 0) continue;
      read_ = p - start + 1;
      close(p, kNone);
      bool accept = false;
      for (int i = 0; i < claimed_; ++i) {
        const int u = m_.claimed[i];
        if (shape_.accepting(u)) {
          accept = true;
          if (set_.stop) continue;
        }
        steps_add(p, u, start);
      }
      unclaim();
      if (accept) {
        best = p;
        if (set_.shortest) break;
      }
    }
    all_clear();
    return best;
  }
  // Positions the last end_find stepped through.
  int read() const { return read_; }

  // The first start from `from` on, and before `below`, whose run has an
  // end at or before the text's end, kNone or kTooLong. Starts are tried
  // only where the filter allows a match to begin.
  int start_find(int from, int start_state, const Prefilter& filter, int below = INT_MAX) {
    int best = kNone;
    for (int p = from;; ++p) {
      if (m_.outstanding == 0) {
        if (best != kNone || p >= below) return best;
        p = prefilter_next(filter, set_.text, p);
        if (p < 0) return kNone;
      }
      if (p >= kFar) {
        all_clear();
        return kTooLong;
      }
      if (best == kNone && p < below && prefilter_allows(filter, set_.text[p]))
        add(p, start_state, p);
      if (m_.pending_count[p % shape_.window] != 0) {
        close(p, best);
        // Claimed in order of start: the first accepting one is the earliest.
        for (int i = 0; i < claimed_; ++i) {
          const int u = m_.claimed[i];
          const int t = m_.claimed_start[u];
          if (best != kNone && t >= best) break;
          if (shape_.accepting(u)) {
            best = t;
            break;  // later claims started no earlier
          }
          steps_add(p, u, t);
        }
        unclaim();
      }
      if (set_.text[p] == 0) {
        all_clear();
        return best;
      }
    }
  }

 private:
  void add(int q, int u, int from) {
    const std::size_t slot = static_cast<std::size_t>(q % shape_.window) * shape_.states;
    int& known = m_.pending_start[slot + u];
    if (known == kNone) {
      known = from;
      m_.pending[slot + m_.pending_count[q % shape_.window]++] = u;
      ++m_.outstanding;
    }
    // A pair is never reached again from an earlier start: every edge into
    // a state is a copy of one edge of the construction, so all of them
    // step from one position, whose claims come in order of start.
    assert(from >= known);
  }

  void steps_add(int p, int u, int from) {
    const RegexProgram& program = shape_.program;
    for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next) {
      const RegexEdge& edge = program.edges[e];
      if (!regex_edge_consuming(edge.kind)) continue;
      const int k = regex_edge_consumed(edge, set_.text, p);
      if (k >= 0 && p + k <= set_.limit) add(p + k, edge.target, from);
    }
  }

  // Takes the states pending at p, earliest start first, and claims every
  // state their zero-width edges reach for the earliest start reaching it.
  // Starts at or after `cut` (unless kNone) are dropped. Empties the slot.
  void close(int p, int cut) {
    const int slot = p % shape_.window;
    int* list = m_.pending.data() + static_cast<std::size_t>(slot) * shape_.states;
    int* start = m_.pending_start.data() + static_cast<std::size_t>(slot) * shape_.states;
    const int n = m_.pending_count[slot];
    for (int i = 1; i < n; ++i) {  // nearly always in order already
      const int v = list[i];
      int j = i;
      for (; j > 0 && start[list[j - 1]] > start[v]; --j) list[j] = list[j - 1];
      list[j] = v;
    }
    const RegexProgram& program = shape_.program;
    for (int i = 0; i < n; ++i) {
      const int u = list[i];
      const int t = start[u];
      if (cut != kNone && t >= cut) break;
      if (m_.claimed_start[u] != kNone) continue;
      claim(u, t);
      m_.stack.assign(1, u);
      while (!m_.stack.empty()) {
        const int v = m_.stack.back();
        m_.stack.pop_back();
        if (set_.stop && shape_.accepting(v)) continue;
        for (int e = program.edge_heads[v]; e != -1; e = program.edges[e].next) {
          const RegexEdge& edge = program.edges[e];
          if (!zero_width_kind(edge.kind) || m_.claimed_start[edge.target] != kNone ||
              !regex_guard_holds(edge.kind, set_.text, p))
            continue;
          claim(edge.target, t);
          m_.stack.push_back(edge.target);
        }
      }
    }
    for (int i = 0; i < n; ++i) start[list[i]] = kNone;
    m_.pending_count[slot] = 0;
    m_.outstanding -= static_cast<std::size_t>(n);
  }

  void claim(int u, int t) {
    m_.claimed_start[u] = t;
    m_.claimed[claimed_++] = u;
  }
  void unclaim() {
    for (int i = 0; i < claimed_; ++i) m_.claimed_start[m_.claimed[i]] = kNone;
    claimed_ = 0;
  }
  // Back to rest after a pass that stopped early.
  void all_clear() {
    if (m_.outstanding == 0) return;
    for (int slot = 0; slot < shape_.window; ++slot) {
      const std::size_t at = static_cast<std::size_t>(slot) * shape_.states;
      for (int i = 0; i < m_.pending_count[slot]; ++i)
        m_.pending_start[at + m_.pending[at + i]] = kNone;
      m_.pending_count[slot] = 0;
    }
    m_.outstanding = 0;
  }

  const Shape& shape_;
  MatchScratch& m_;
  Setting set_;
  int claimed_ = 0;
  int read_ = 0;
};

// A set of `words` words for each position from base to base + count - 1,
// in the scratch's rows, cleared for that span only.
class Rows {
 public:
  Rows(std::vector<std::uint64_t>& store, int words) : store_(store), words_(words) {}
  void span(int base, int count) {
    base_ = base;
    const std::size_t size = static_cast<std::size_t>(count) * words_;
    if (store_.size() < size) store_.resize(size);
    bits_ = store_.data();
    std::fill(bits_, bits_ + size, 0);
  }
  bool test(int p, int s) const { return bit_test(row(p), s); }
  std::uint64_t* row(int p) const { return bits_ + static_cast<std::size_t>(p - base_) * words_; }
  int words() const { return words_; }

 private:
  std::vector<std::uint64_t>& store_;
  int base_ = 0;
  int words_;
  std::uint64_t* bits_ = nullptr;
};

// Matches up to this long keep a row for every position; longer ones keep
// one block of rows and, for every block, the rows just above it, from
// which the block is worked out again when the replay reaches it: memory
// of about the square root of the match, for a second backward pass.
constexpr int kWholeRows = 1 << 16;
// The first replay of a pattern over a match no longer than this works its
// rows out from the program, without the live sets.
constexpr int kDirectReplay = 256;

// Replays the walk of one run whose preferred end is known, along the one
// path whose captures the walk reports. Reads only the match's span.
class Replay {
 public:
  Replay(const Shape& shape, MatchScratch& m, const Setting& setting, int start, int end)
      : shape_(shape),
        m_(m),
        set_(setting),
        start_(start),
        end_(end),
        sets_(m.replay_prepare(shape.program, end - start + 1)),
        live_(m.live, sets_ ? sets_->words() : bit_words_for(shape.states)) {
    if (sets_) sets_->begin(setting.stop);
    std::fill(m_.marks.begin(), m_.marks.end(), kNone);
    const int n = end - start + 1;
    if (n <= kWholeRows) {
      block_ = n;
      blocks_ = 1;
    } else {
      block_ = std::max(4096, static_cast<int>(std::sqrt(static_cast<double>(n) * shape.window)));
      blocks_ = (n + block_ - 1) / block_;
      m_.checkpoints.resize(static_cast<std::size_t>(blocks_) * (shape.window - 1) * live_.words());
    }
    for (int k = blocks_ - 1; k >= 0; --k) block_fill(k);
  }

  void captures_find(int start, int start_state, RegexCaptures* captures) {
    const RegexProgram& program = shape_.program;
    int p = start;
    int s = start_state;
    int depth = 0;
    int count = 0;
    RegexCapturePair pairs[REGEX_MAX_CAPTURES] = {};
    for (;;) {
      if (p > current_high_) block_fill((p - start_) / block_);
      const bool accepting = shape_.accepting(s);
      const bool here = accepting && p == end_;
      if ((set_.stop && accepting) || (here && !set_.shortest)) break;
      int chosen = kNone;
      int step = 0;
      for (int e = program.edge_heads[s]; e != -1; e = program.edges[e].next) {
        const RegexEdge& edge = program.edges[e];
        int k = 0;
        if (regex_edge_consuming(edge.kind)) {
          k = regex_edge_consumed(edge, set_.text, p);
          if (k < 0 || p + k > end_ || !live_.test(p + k, edge.target)) continue;
        } else if (!zero_width_kind(edge.kind) || m_.marks[e] == p ||
                   !regex_guard_holds(edge.kind, set_.text, p) ||
                   (edge.kind == RE_GROUP_CLOSE && depth == 0) || !zero_width_leads(p, e)) {
          continue;
        }
        chosen = e;
        step = k;
        if (!set_.shortest) break;  // the first child with a path to the end
      }
      if (chosen == kNone) break;  // this state, at the end, is the one recorded
      const RegexEdge& edge = program.edges[chosen];
      if (step > 0) {
        p += step;
        // A loop on a state's first edge, where nothing else competes,
        // is taken again for as long as it leads on.
        if (edge.target == s && chosen == program.edge_heads[s] && step == 1 &&
            !shape_.accepting(s) && (!set_.shortest || edge.next == -1))
          p = loop_stay(edge, s, p);
        s = edge.target;
        continue;
      }
      s = edge.target;
      m_.marks[chosen] = p;
      if (edge.kind == RE_GROUP_OPEN) {
        if (depth == 0 && count < REGEX_MAX_CAPTURES) pairs[count].start = p;
        ++depth;
      } else if (edge.kind == RE_GROUP_CLOSE) {
        if (--depth == 0) {
          if (count < REGEX_MAX_CAPTURES) pairs[count].length = p - pairs[count].start;
          ++count;
        }
      }
    }
    if (!captures) return;
    captures->count = std::min(count, REGEX_MAX_CAPTURES);
    for (int i = 0; i < captures->count; ++i) captures->pairs[i] = pairs[i];
  }

 private:
  // Works out the rows of block k from the rows just above it, kept when
  // the block above was worked out, and keeps its own first rows for the
  // block below.
  void block_fill(int k) {
    const int low = start_ + k * block_;
    const int high = std::min(end_, low + block_ - 1);
    const int above = shape_.window - 1;
    const std::size_t words = static_cast<std::size_t>(live_.words());
    live_.span(low, high - low + 1 + above);
    if (k + 1 < blocks_) {
      const std::uint64_t* kept =
          m_.checkpoints.data() + static_cast<std::size_t>(k) * above * words;
      std::copy(kept, kept + above * words, live_.row(high + 1));
    }
    if (sets_) {
      // Each row from the one above; the sets' ids last only until the
      // next set is made, so the first comes from the bits kept.
      int id = 0;
      for (int p = high; p >= low; --p) {
        if (p == end_)
          id = sets_->at_end(set_.text, p);
        else
          id = sets_->before(p == high ? sets_->find(live_.row(p + 1)) : id, set_.text, p);
        const std::uint64_t* bits = sets_->set(id);
        if (words == 1)  // most programs: no call to copy one word
          *live_.row(p) = *bits;
        else
          std::copy(bits, bits + words, live_.row(p));
      }
    } else {
      for (int p = high; p >= low; --p) live_row(p);
    }
    if (k > 0) {
      std::uint64_t* kept = m_.checkpoints.data() + static_cast<std::size_t>(k - 1) * above * words;
      std::copy(live_.row(low), live_.row(low) + above * words, kept);
    }
    current_high_ = high;
  }

  // The pairs at p from which the end can be reached, without the live
  // sets: the definition in live_sets.h, worked out over every state.
  void live_row(int p) {
    const RegexProgram& program = shape_.program;
    m_.stack.clear();
    for (int u = 0; u < shape_.states; ++u) {
      const bool accepting = shape_.accepting(u);
      bool live = accepting && p == end_;
      if (!live && !(set_.stop && accepting)) {
        for (int e = program.edge_heads[u]; e != -1 && !live; e = program.edges[e].next) {
          const RegexEdge& edge = program.edges[e];
          if (!regex_edge_consuming(edge.kind)) continue;
          const int k = regex_edge_consumed(edge, set_.text, p);
          live = k >= 0 && p + k <= end_ && live_.test(p + k, edge.target);
        }
      }
      if (live) {
        bit_set(live_.row(p), u);
        m_.stack.push_back(u);
      }
    }
    backward_spread(m_.into, m_.stack, [&](int e, int u) {
      if (live_.test(p, u)) return false;
      if (set_.stop && shape_.accepting(u)) return false;
      if (!regex_guard_holds(program.edges[e].kind, set_.text, p)) return false;
      bit_set(live_.row(p), u);
      return true;
    });
  }

  // Where the walk leaves the loop `edge` on state s, taken up to p: the
  // first place where the edge does not lead on, or the end of the rows
  // worked out.
  int loop_stay(const RegexEdge& edge, int s, int p) const {
    const int last = std::min(current_high_, end_);
    const int words = live_.words();
    const std::uint64_t bit = std::uint64_t{1} << (s % 64);
    const std::uint64_t* row = p < last ? live_.row(p + 1) + s / 64 : nullptr;
    if (edge.kind == RE_SET) {
      const RegexSet& set = *edge.operand.set;
      for (; p < last && regex_set_has(set, set_.text[p]) && (*row & bit); ++p) row += words;
    } else {
      for (; p < last && regex_edge_consumed(edge, set_.text, p) == 1 && (*row & bit); ++p)
        row += words;
    }
    return p;
  }

  // Whether taking zero-width edge e at p, with the marks of the current
  // path, still leads to the end: a search over the zero-width edges not
  // marked at p. A path that repeats an edge can be cut short, so plain
  // reachability decides.
  bool zero_width_leads(int p, int e) {
    const RegexProgram& program = shape_.program;
    const int saved = m_.marks[e];
    m_.marks[e] = p;
    if (++m_.generation == INT_MAX) {
      std::fill(m_.visit.begin(), m_.visit.end(), 0);
      m_.generation = 1;
    }
    const int generation = m_.generation;
    m_.stack.assign(1, program.edges[e].target);
    m_.visit[program.edges[e].target] = generation;
    bool found = false;
    while (!found && !m_.stack.empty()) {
      const int u = m_.stack.back();
      m_.stack.pop_back();
      const bool accepting = shape_.accepting(u);
      if (accepting && p == end_) {
        found = true;
        break;
      }
      if (set_.stop && accepting) continue;
      for (int f = program.edge_heads[u]; f != -1 && !found; f = program.edges[f].next) {
        const RegexEdge& edge = program.edges[f];
        if (regex_edge_consuming(edge.kind)) {
          const int k = regex_edge_consumed(edge, set_.text, p);
          found = k >= 0 && p + k <= end_ && live_.test(p + k, edge.target);
        } else if (zero_width_kind(edge.kind) && m_.marks[f] != p &&
                   m_.visit[edge.target] != generation &&
                   regex_guard_holds(edge.kind, set_.text, p)) {
          m_.visit[edge.target] = generation;
          m_.stack.push_back(edge.target);
        }
      }
    }
    m_.marks[e] = saved;
    return found;
  }

  const Shape& shape_;
  MatchScratch& m_;
  Setting set_;
  int start_;
  int end_;
  LiveSets* sets_;  // null: each row worked out from the program
  Rows live_;
  int block_ = 1;
  int blocks_ = 1;
  int current_high_ = 0;
};

// The limit, moved back to the text's end when it lies beyond.
int limit_clamp(const unsigned char* text, std::ptrdiff_t start, std::ptrdiff_t limit) {
  std::ptrdiff_t p = start;
  while (p < limit && text[p] != 0) ++p;
  return static_cast<int>(p);
}

// The preferred end of the run from `start`, kNone or kTooLong.
int end_find(const Shape& shape, MatchScratch& m, const Setting& setting, int start,
             int start_state) {
  if (start > setting.limit) return kNone;
  // A pattern's first anchored run takes the passes, the rest the
  // automaton: a pattern compiled for one match (a file name tested once)
  // never pays for its tables.
  if (shape.shape.dfa && (m.automata || m.anchored_runs++ > 0)) {
    MatchScratch::Automata& automata = m.automata_for(shape.program, start_state);
    if (automata.program.usable) {
      const int end = automata.dfa.anchored_end(automata.program, setting.text, start,
                                                setting.limit, setting.shortest, setting.stop);
      return end == kDfaTooLong ? kTooLong : end;
    }
  }
  return Pass(shape, m, setting).end_find(start, start_state);
}

int run(const Shape& shape, MatchScratch& m, const Setting& setting, int start, int start_state,
        RegexCaptures* captures) {
  const int end = end_find(shape, m, setting, start, start_state);
  if (end < 0 || !captures) return end;
  Replay(shape, m, setting, start, end).captures_find(start, start_state, captures);
  return end;
}

// The preferred end from every start position at once, computed backwards
// over positions: for each pair, the end its best path reaches. Within one
// position the value of a state is the best seed among the states its
// zero-width edges reach, found by spreading seeds best first.
class Ends {
 public:
  Ends(const Shape& shape, MatchScratch& m, const Setting& setting)
      : shape_(shape), m_(m), set_(setting) {
    m_.ends_prepare(shape.program, shape.window);
  }

  // Fills the row of p; the rows one step ahead must be filled.
  const int* row_fill(int p) {
    const RegexProgram& program = shape_.program;
    int* row = row_at(p);
    std::fill(row, row + shape_.states, kNone);
    m_.seeds.clear();
    for (int u = 0; u < shape_.states; ++u) {
      const bool accepting = shape_.accepting(u);
      int value = accepting ? p : kNone;
      if (!(set_.stop && accepting)) {
        for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next) {
          const RegexEdge& edge = program.edges[e];
          if (!regex_edge_consuming(edge.kind)) continue;
          const int k = regex_edge_consumed(edge, set_.text, p);
          if (k < 0 || p + k > set_.limit) continue;
          value = better(value, row_at(p + k)[edge.target]);
        }
      }
      if (value != kNone) m_.seeds.emplace_back(value, u);
    }
    if (set_.shortest)
      std::sort(m_.seeds.begin(), m_.seeds.end());
    else
      std::sort(m_.seeds.begin(), m_.seeds.end(), std::greater<>());
    for (const auto& [value, u] : m_.seeds) {
      if (row[u] != kNone) continue;
      row[u] = value;
      m_.stack.assign(1, u);
      const int seed = value;  // a structured binding cannot be captured
      backward_spread(m_.into, m_.stack, [&](int e, int w) {
        if (row[w] != kNone || (set_.stop && shape_.accepting(w))) return false;
        if (!regex_guard_holds(program.edges[e].kind, set_.text, p)) return false;
        row[w] = seed;
        return true;
      });
    }
    return row;
  }

 private:
  int* row_at(int p) {
    return m_.values.data() + static_cast<std::size_t>(p % shape_.window) * shape_.states;
  }
  int better(int a, int b) const {
    if (a == kNone) return b;
    if (b == kNone) return a;
    return set_.shortest ? std::min(a, b) : std::max(a, b);
  }

  const Shape& shape_;
  MatchScratch& m_;
  Setting set_;
};

}  // namespace

void MatchScratch::prepare(const RegexProgram& program, const ProgramShape& shape) {
  const std::size_t states = static_cast<std::size_t>(program.state_count);
  const std::size_t window = static_cast<std::size_t>(shape.window);
  const std::size_t slots = window * states;
  // One block, which the tables keep pointing into when the scratch moves.
  pass_block.assign(2 * slots + window + 2 * states, kNone);
  int* at = pass_block.data();
  pending = {at, slots};
  pending_start = {at + slots, slots};
  pending_count = {at + 2 * slots, window};
  claimed = {at + 2 * slots + window, states};
  claimed_start = {at + 2 * slots + window + states, states};
  std::fill(pending_count.begin(), pending_count.end(), 0);
  outstanding = 0;
  stack.reserve(states);
}

namespace {

void into_prepare(EdgesInto& into, const RegexProgram& program) {
  if (into.block.empty())
    into = edges_into_make(program, edge_kinds(RE_TEXT_START, RE_GROUP_CLOSE));
}

}  // namespace

LiveSets* MatchScratch::replay_prepare(const RegexProgram& program, int positions) {
  into_prepare(into, program);
  // The marks last, as they say whether both are there: a failed
  // allocation leaves them to be made by the next replay.
  if (marks.empty() && program.edge_count > 0) {
    visit.assign(static_cast<std::size_t>(program.state_count), 0);
    generation = 0;
    marks.resize(static_cast<std::size_t>(program.edge_count));
  }
  // As with the automaton: a pattern asked for captures once, over a short
  // match, never pays for the sets' tables.
  if (!live_sets && (positions > kDirectReplay || replays++ > 0))
    live_sets = std::make_unique<LiveSets>(program, into);
  return live_sets.get();
}

void MatchScratch::ends_prepare(const RegexProgram& program, int window) {
  into_prepare(into, program);
  if (!values.empty()) return;
  const std::size_t states = static_cast<std::size_t>(program.state_count);
  values.resize(static_cast<std::size_t>(window) * states);
  seeds.reserve(states);
}

MatchScratch::Automata& MatchScratch::automata_for(const RegexProgram& program, int start_state) {
  if (!automata) {
    auto made = std::make_unique<Automata>();
    made->program = dfa_program_make(program, start_state);
    automata = std::move(made);
  }
  return *automata;
}

const DfaProgram& MatchScratch::Automata::reversed_program() {
  if (!reversed.usable) reversed = dfa_program_reverse(program);
  return reversed;
}

ProgramShape program_shape_make(const RegexProgram& p, int start_state, bool dfa) {
  ProgramShape shape;
  int step = 1;
  for (int e = 0; e < p.edge_count; ++e)
    if (p.edges[e].kind == RE_STRING) step = std::max<int>(step, p.edges[e].operand.string[0]);
  shape.window = step + 1;
  shape.prefilter = prefilter_make(p, start_state);
  shape.dfa = dfa;
  return shape;
}

std::ptrdiff_t program_run_fast(const RegexProgram& program, int flags, const char* text,
                                std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                                RegexCaptures* captures) {
  const ProgramShape shape = program_shape_make(program, start_state, dfa_program_fits(program));
  MatchScratch scratch;
  scratch.prepare(program, shape);
  return program_run_fast(program, shape, scratch, flags, text, start, limit, start_state,
                          captures);
}

std::ptrdiff_t program_run_fast(const RegexProgram& program, const ProgramShape& program_shape,
                                MatchScratch& scratch, int flags, const char* text,
                                std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                                RegexCaptures* captures) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  if (limit < start) return -1;  // no position the walk reaches may be recorded
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, limit_clamp(t, start, limit));
  return run(shape, scratch, setting, static_cast<int>(start), start_state, captures);
}

std::ptrdiff_t program_match_fast(const RegexProgram& program, const ProgramShape& program_shape,
                                  MatchScratch& scratch, int flags, const char* text, int start,
                                  int start_state, RegexCaptures* captures) {
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, kFar);
  const int end = run(shape, scratch, setting, start, start_state, captures);
  return end == kTooLong ? kFastTooLong : end;
}

int program_search_fast(const RegexProgram& program, const ProgramShape& program_shape,
                        MatchScratch& scratch, int flags, const char* text, int first,
                        int start_state, int* match_start, int* match_end,
                        RegexCaptures* captures) {
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, kFar);
  MatchScratch::Automata* automata =
      program_shape.dfa ? &scratch.automata_for(program, start_state) : nullptr;
  int start = kNone;
  int end = kNone;  // until known
  if (!automata || !automata->program.usable) {
    start = Pass(shape, scratch, setting).start_find(first, start_state, program_shape.prefilter);
  } else {
    // The first end, and the quiet place before it: no run from an earlier
    // start reaches an end.
    int quiet = first;
    const int first_end = automata->searching.first_end(automata->program, program_shape.prefilter,
                                                        setting.text, first, setting.stop, &quiet);
    if (first_end == kDfaTooLong) return static_cast<int>(kFastTooLong);
    if (first_end == kDfaNone) return 0;
    // The earliest start of a match ending there, read backwards. A start
    // between the quiet place and it can only have matches ending later:
    // the passes try those starts alone.
    const int earliest = automata->backward.earliest_start(automata->reversed_program(),
                                                           setting.text, first_end, quiet);
    assert(earliest >= quiet);
    start = earliest;
    if (earliest > quiet) {
      const int before = Pass(shape, scratch, setting)
                             .start_find(quiet, start_state, program_shape.prefilter, earliest);
      if (before != kNone) start = before;
    }
    // With REGEX_SHORTEST the first end is the earliest of the start whose
    // match ends there.
    if (setting.shortest && start == earliest) end = first_end;
  }
  if (start == kTooLong) return static_cast<int>(kFastTooLong);
  if (start == kNone) return 0;
  if (end == kNone) end = end_find(shape, scratch, setting, start, start_state);
  if (end == kTooLong) return static_cast<int>(kFastTooLong);
  if (captures)
    Replay(shape, scratch, setting, start, end).captures_find(start, start_state, captures);
  *match_start = start;
  *match_end = end;
  return 1;
}

int program_search_from_end_fast(const RegexProgram& program, const ProgramShape& program_shape,
                                 MatchScratch& scratch, int flags, const char* text, int first,
                                 int length, int start_state, int* match_start, int* match_end,
                                 RegexCaptures* captures) {
  if (!program_shape.dfa || length >= kFar) return static_cast<int>(kFastTooLong);
  MatchScratch::Automata& automata = scratch.automata_for(program, start_state);
  if (!automata.program.usable) return static_cast<int>(kFastTooLong);
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, kFar);
  const int start =
      automata.backward.earliest_start(automata.reversed_program(), setting.text, length, first);
  if (start == kDfaNone) return 0;
  // Every match ends at the text's end, so that is the preferred end too.
  if (captures)
    Replay(shape, scratch, setting, start, length).captures_find(start, start_state, captures);
  *match_start = start;
  *match_end = length;
  return 1;
}

int program_search_last_fast(const RegexProgram& program, const ProgramShape& program_shape,
                             MatchScratch& scratch, int flags, const char* text, int last,
                             int limit, int start_state, int* match_start, int* match_end,
                             RegexCaptures* captures) {
  if (last < 0 || limit < 0) return 0;
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, limit);
  Ends ends(shape, scratch, setting);
  // Scanning downwards: without REGEX_SHORTEST the earliest start wins a tie,
  // with it the latest.
  // A run from an earlier start that reaches the best end passes through
  // one of the next window - 1 positions down, and its end is never past
  // the ends of the states it passes there. Once no state at those
  // positions has an end that could replace the best (as far, which wins a
  // tie, or with REGEX_SHORTEST further), the search is over: an
  // end-anchored pattern reads only the end of the text.
  int best_start = kNone;
  int best_end = kNone;
  int harmless = 0;
  for (int p = setting.limit; p >= 0; --p) {
    const int* row = ends.row_fill(p);
    const int end = row[start_state];
    if (p <= last && end != kNone &&
        (best_end == kNone || end > best_end || (end == best_end && !setting.shortest))) {
      best_start = p;
      best_end = end;
    }
    if (best_end == kNone) continue;
    const int furthest = *std::max_element(row, row + shape.states);
    harmless = furthest < best_end + (setting.shortest ? 1 : 0) ? harmless + 1 : 0;
    if (harmless >= shape.window - 1) break;
  }
  if (best_end == kNone) return 0;
  *match_start = best_start;
  *match_end = best_end;
  // The end is known: only the captures are left to work out.
  if (captures) {
    Replay(shape, scratch, setting, best_start, best_end)
        .captures_find(best_start, start_state, captures);
  }
  return 1;
}
