// Fast matching for programs without back-references. Without them, the
// pairs (position, state) that some path reaches do not depend on the path:
// the guard marks only forbid taking one zero-width edge twice at one
// position, and such a repeat can always be cut out of a path. So:
// 1. a forward pass over pairs finds the end the exhaustive walk prefers;
// 2. a backward pass marks the pairs from which that end can be reached;
// 3. the walk is replayed in its own order, entering only children from
//    which the end can still be reached under the current marks. It then
//    never backtracks: the first such child holds the first path in walk
//    order that ends there, the last child the last one (REGEX_SHORTEST).
// Captures come from that one path, exactly as the walk would record them.
#include "regex/matcher_fast.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "regex/edge_check.h"

namespace {

constexpr int kNone = -1;

bool zero_width_kind(RegexEdgeKind kind) {
  return kind >= RE_TEXT_START && kind <= RE_GROUP_CLOSE;
}

// The program with its shape, and the flag tests every pass makes.
struct Shape {
  Shape(const RegexProgram& p, const ProgramShape& s)
      : program(p),
        states(p.state_count),
        source(s.source),
        into_start(s.into_start),
        into_edge(s.into_edge),
        window(s.window) {}
  bool accepting(int s) const { return (program.state_flags[s] & RS_ACCEPT) != 0; }

  const RegexProgram& program;
  int states;
  const std::vector<int>& source;
  const std::vector<int>& into_start;
  const std::vector<int>& into_edge;
  int window;
};

// One bit per state for each position from base to base + count - 1.
class Rows {
 public:
  Rows(int base, int count, int states)
      : base_(base), words_((states + 63) / 64), bits_(static_cast<std::size_t>(count) * words_) {}
  bool test(int p, int s) const { return (word(p, s) >> (s % 64)) & 1; }
  // True when the bit was clear.
  bool set(int p, int s) {
    std::uint64_t& w = bits_[index(p, s)];
    const std::uint64_t bit = std::uint64_t{1} << (s % 64);
    if (w & bit) return false;
    w |= bit;
    return true;
  }
  template <typename F>
  void each(int p, F f) const {
    const std::size_t at = static_cast<std::size_t>(p - base_) * words_;
    for (int w = 0; w < words_; ++w)
      for (std::uint64_t bits = bits_[at + w]; bits != 0; bits &= bits - 1)
        f(w * 64 + std::countr_zero(bits));
  }

 private:
  std::size_t index(int p, int s) const {
    return static_cast<std::size_t>(p - base_) * words_ + static_cast<std::size_t>(s / 64);
  }
  std::uint64_t word(int p, int s) const { return bits_[index(p, s)]; }

  int base_;
  int words_;
  std::vector<std::uint64_t> bits_;
};

struct Setting {
  const unsigned char* text;
  int limit;  // never beyond the text's end
  bool shortest;
  bool stop;
};

// The pass that finds the preferred end. The pairs it reached stay marked,
// so a later run from another start skips them: a run that found no end
// proves that none of its pairs leads to one.
class Forward {
 public:
  Forward(const Shape& shape, const Setting& setting, int base)
      : shape_(shape),
        set_(setting),
        seen_(base, setting.limit - base + 1, shape.states),
        pending_(static_cast<std::size_t>(shape.window)) {}

  int run(int start, int start_state) {
    if (start > set_.limit || !seen_.set(start, start_state)) return kNone;
    const RegexProgram& program = shape_.program;
    const int window = shape_.window;
    pending_[start % window].push_back(start_state);
    std::size_t outstanding = 1;
    int best = kNone;
    for (int p = start; outstanding > 0; ++p) {
      // Zero-width steps stay in this position's slot; consuming steps go
      // to later slots, never this one, as they move at most window - 1.
      std::vector<int>& slot = pending_[p % window];
      if (slot.empty()) continue;
      outstanding -= slot.size();
      bool accept = false;
      for (std::size_t i = 0; i < slot.size(); ++i) {
        const int u = slot[i];
        if (shape_.accepting(u)) {
          accept = true;
          if (set_.stop) continue;
        }
        for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next) {
          const RegexEdge& edge = program.edges[e];
          if (regex_edge_consuming(edge.kind)) {
            const int k = regex_edge_consumed(edge, set_.text, p);
            if (k < 0 || p + k > set_.limit || !seen_.set(p + k, edge.target)) continue;
            pending_[(p + k) % window].push_back(edge.target);
            ++outstanding;
          } else if (zero_width_kind(edge.kind) && regex_guard_holds(edge.kind, set_.text, p) &&
                     seen_.set(p, edge.target)) {
            slot.push_back(edge.target);
          }
        }
      }
      slot.clear();
      if (accept) {
        best = p;
        if (set_.shortest) break;
      }
    }
    if (outstanding > 0)
      for (std::vector<int>& slot : pending_) slot.clear();
    return best;
  }
  const Rows& seen() const { return seen_; }

 private:
  const Shape& shape_;
  Setting set_;
  Rows seen_;
  std::vector<std::vector<int>> pending_;  // by position, modulo the window
};

// Replays the walk of one run whose preferred end is known, along the one
// path whose captures the walk reports.
class Replay {
 public:
  Replay(const Shape& shape, const Setting& setting, const Rows& seen, int start, int end)
      : shape_(shape),
        set_(setting),
        end_(end),
        live_(start, end - start + 1, shape.states),
        marks_(static_cast<std::size_t>(shape.program.edge_count), kNone),
        visit_(static_cast<std::size_t>(shape.states), 0) {
    for (int p = end; p >= start; --p) live_row(seen, p);
  }

  void captures_find(int start, int start_state, RegexCaptures* captures) {
    const RegexProgram& program = shape_.program;
    int p = start;
    int s = start_state;
    int depth = 0;
    int count = 0;
    RegexCapturePair pairs[REGEX_MAX_CAPTURES] = {};
    for (;;) {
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
        } else if (!zero_width_kind(edge.kind) || marks_[e] == p ||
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
      s = edge.target;
      if (step > 0) {
        p += step;
        continue;
      }
      marks_[chosen] = p;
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
  // The pairs at p, among those reached, from which the end can be reached.
  void live_row(const Rows& seen, int p) {
    const RegexProgram& program = shape_.program;
    stack_.clear();
    seen.each(p, [&](int u) {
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
        live_.set(p, u);
        stack_.push_back(u);
      }
    });
    while (!stack_.empty()) {
      const int v = stack_.back();
      stack_.pop_back();
      for (int i = shape_.into_start[v]; i < shape_.into_start[v + 1]; ++i) {
        const int e = shape_.into_edge[i];
        const int u = shape_.source[e];
        if (!seen.test(p, u) || live_.test(p, u)) continue;
        if (set_.stop && shape_.accepting(u)) continue;
        if (!regex_guard_holds(program.edges[e].kind, set_.text, p)) continue;
        live_.set(p, u);
        stack_.push_back(u);
      }
    }
  }

  // Whether taking zero-width edge e at p, with the marks of the current
  // path, still leads to the end: a search over the zero-width edges not
  // marked at p. A path that repeats an edge can be cut short, so plain
  // reachability decides.
  bool zero_width_leads(int p, int e) {
    const RegexProgram& program = shape_.program;
    const int saved = marks_[e];
    marks_[e] = p;
    ++generation_;
    stack_.clear();
    stack_.push_back(program.edges[e].target);
    visit_[program.edges[e].target] = generation_;
    bool found = false;
    while (!found && !stack_.empty()) {
      const int u = stack_.back();
      stack_.pop_back();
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
        } else if (zero_width_kind(edge.kind) && marks_[f] != p &&
                   visit_[edge.target] != generation_ &&
                   regex_guard_holds(edge.kind, set_.text, p)) {
          visit_[edge.target] = generation_;
          stack_.push_back(edge.target);
        }
      }
    }
    marks_[e] = saved;
    return found;
  }

  const Shape& shape_;
  Setting set_;
  int end_;
  Rows live_;
  std::vector<int> marks_;  // per edge: the position it was taken at on the path
  std::vector<int> visit_;
  int generation_ = 0;
  std::vector<int> stack_;
};

// The limit, moved back to the text's end when it lies beyond.
int limit_clamp(const unsigned char* text, std::ptrdiff_t start, std::ptrdiff_t limit) {
  std::ptrdiff_t p = start;
  while (p < limit && text[p] != 0) ++p;
  return static_cast<int>(p);
}

Setting setting_make(int flags, const char* text, int limit) {
  return Setting{reinterpret_cast<const unsigned char*>(text), limit, (flags & REGEX_SHORTEST) != 0,
                 (flags & REGEX_STOP_AT_ACCEPT) != 0};
}

int run(const Shape& shape, const Setting& setting, int start, int start_state,
        RegexCaptures* captures) {
  Forward forward(shape, setting, start);
  const int end = forward.run(start, start_state);
  if (end == kNone || !captures) return end;
  Replay replay(shape, setting, forward.seen(), start, end);
  replay.captures_find(start, start_state, captures);
  return end;
}

// The preferred end from every start position at once, computed backwards
// over positions: for each pair, the end its best path reaches. Within one
// position the value of a state is the best seed among the states its
// zero-width edges reach, found by spreading seeds best first.
class Ends {
 public:
  Ends(const Shape& shape, const Setting& setting)
      : shape_(shape),
        set_(setting),
        values_(static_cast<std::size_t>(shape.window) * shape.states) {}

  // Fills the row of p; the rows one step ahead must be filled.
  const int* row_fill(int p) {
    const RegexProgram& program = shape_.program;
    int* row = row_at(p);
    std::fill(row, row + shape_.states, kNone);
    seeds_.clear();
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
      if (value != kNone) seeds_.emplace_back(value, u);
    }
    if (set_.shortest)
      std::sort(seeds_.begin(), seeds_.end());
    else
      std::sort(seeds_.begin(), seeds_.end(), std::greater<>());
    for (const auto& [value, u] : seeds_) {
      if (row[u] != kNone) continue;
      row[u] = value;
      stack_.assign(1, u);
      while (!stack_.empty()) {
        const int v = stack_.back();
        stack_.pop_back();
        for (int i = shape_.into_start[v]; i < shape_.into_start[v + 1]; ++i) {
          const int e = shape_.into_edge[i];
          const int w = shape_.source[e];
          if (row[w] != kNone || (set_.stop && shape_.accepting(w))) continue;
          if (!regex_guard_holds(program.edges[e].kind, set_.text, p)) continue;
          row[w] = value;
          stack_.push_back(w);
        }
      }
    }
    return row;
  }

 private:
  int* row_at(int p) {
    return values_.data() + static_cast<std::size_t>(p % shape_.window) * shape_.states;
  }
  int better(int a, int b) const {
    if (a == kNone) return b;
    if (b == kNone) return a;
    return set_.shortest ? std::min(a, b) : std::max(a, b);
  }

  const Shape& shape_;
  Setting set_;
  std::vector<int> values_;
  std::vector<std::pair<int, int>> seeds_;
  std::vector<int> stack_;
};

}  // namespace

bool program_has_backref(const RegexProgram& program) {
  for (int e = 0; e < program.edge_count; ++e)
    if (program.edges[e].kind == RE_BACKREF) return true;
  return false;
}

ProgramShape program_shape_make(const RegexProgram& p) {
  ProgramShape shape;
  const int states = p.state_count;
  shape.source.assign(static_cast<std::size_t>(p.edge_count), 0);
  shape.into_start.assign(static_cast<std::size_t>(states) + 1, 0);
  int step = 1;
  for (int s = 0; s < states; ++s)
    for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next) {
      shape.source[e] = s;
      if (zero_width_kind(p.edges[e].kind)) ++shape.into_start[p.edges[e].target + 1];
      if (p.edges[e].kind == RE_STRING) step = std::max<int>(step, p.edges[e].operand.string[0]);
    }
  for (int s = 0; s < states; ++s) shape.into_start[s + 1] += shape.into_start[s];
  shape.into_edge.assign(static_cast<std::size_t>(shape.into_start[states]), 0);
  std::vector<int> fill(shape.into_start.begin(), shape.into_start.end() - 1);
  for (int e = 0; e < p.edge_count; ++e)
    if (zero_width_kind(p.edges[e].kind)) shape.into_edge[fill[p.edges[e].target]++] = e;
  shape.window = step + 1;
  return shape;
}

std::ptrdiff_t program_run_fast(const RegexProgram& program, int flags, const char* text,
                                std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                                RegexCaptures* captures) {
  return program_run_fast(program, program_shape_make(program), flags, text, start, limit,
                          start_state, captures);
}

std::ptrdiff_t program_run_fast(const RegexProgram& program, const ProgramShape& program_shape,
                                int flags, const char* text, std::ptrdiff_t start,
                                std::ptrdiff_t limit, int start_state, RegexCaptures* captures) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  if (limit < start) return -1;  // no position the walk reaches may be recorded
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, limit_clamp(t, start, limit));
  return run(shape, setting, static_cast<int>(start), start_state, captures);
}

int program_search_fast(const RegexProgram& program, const ProgramShape& program_shape, int flags,
                        const char* text, int first, int last, int limit, int start_state,
                        int* match_start, int* match_end, RegexCaptures* captures) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  if (last < first || limit < first) return 0;
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, limit_clamp(t, first, limit));
  Forward forward(shape, setting, first);
  for (int s = first; s <= last; ++s) {
    const int end = forward.run(s, start_state);
    if (end == kNone) continue;
    *match_start = s;
    *match_end = end;
    // The pairs the earlier starts reached lead to no end, so they can
    // never be live: the replay takes the pass as it stands.
    if (captures) {
      Replay replay(shape, setting, forward.seen(), s, end);
      replay.captures_find(s, start_state, captures);
    }
    return 1;
  }
  return 0;
}

int program_search_last_fast(const RegexProgram& program, const ProgramShape& program_shape,
                             int flags, const char* text, int last, int limit, int start_state,
                             int* match_start, int* match_end, RegexCaptures* captures) {
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  if (last < 0 || limit < 0) return 0;
  const Shape shape(program, program_shape);
  const Setting setting = setting_make(flags, text, limit_clamp(t, 0, limit));
  Ends ends(shape, setting);
  // Scanning downwards: without REGEX_SHORTEST the earliest start wins a tie,
  // with it the latest.
  int best_start = kNone;
  int best_end = kNone;
  for (int p = setting.limit; p >= 0; --p) {
    const int end = ends.row_fill(p)[start_state];
    if (p > last || end == kNone) continue;
    if (best_end == kNone || end > best_end || (end == best_end && !setting.shortest)) {
      best_start = p;
      best_end = end;
    }
  }
  if (best_end == kNone) return 0;
  *match_start = best_start;
  *match_end = best_end;
  if (captures) run(shape, setting, best_start, start_state, captures);
  return 1;
}
