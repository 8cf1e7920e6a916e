// The automaton's form of a program and the deterministic automaton built
// from it on demand.
#include "regex/lazy_dfa.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "regex/edge_check.h"
#include "regex/small_buffer.h"

namespace {

// Beyond this many entries in the step table the passes answer instead.
constexpr long long kMostSteps = 1 << 21;

// 256 bits, one per byte.
using ByteMask = std::array<std::uint64_t, 4>;

bool mask_has(const ByteMask& m, int c) {
  return (m[c >> 6] >> (c & 63)) & 1;
}
void mask_add(ByteMask& m, int c) {
  m[c >> 6] |= std::uint64_t{1} << (c & 63);
}

constexpr ByteMask kAllButNul = {~std::uint64_t{1}, ~std::uint64_t{0}, ~std::uint64_t{0},
                                 ~std::uint64_t{0}};

// The bytes one consuming edge takes as its `character`-th (for strings) or
// only character. NUL is never taken.
ByteMask bytes_taken(const RegexEdge& edge, int character) {
  ByteMask taken{};
  switch (edge.kind) {
    case RE_CHAR:
      mask_add(taken, edge.operand.character);
      break;
    case RE_STRING:
      mask_add(taken, edge.operand.string[character + 1]);
      break;
    case RE_SET:
      // The set's bytes hold their characters from the high bit down.
      for (int i = 0; i < 32; ++i)
        for (unsigned bits = edge.operand.set->bits[i]; bits != 0; bits &= bits - 1)
          mask_add(taken, i * 8 + 7 - std::countr_zero(bits));
      break;
    case RE_ANY:
    case RE_NOT_CHAR:
      taken = kAllButNul;
      if (edge.kind == RE_NOT_CHAR)
        taken[edge.operand.character >> 6] &= ~(std::uint64_t{1} << (edge.operand.character & 63));
      break;
    default:
      for (int c = 1; c < 256; ++c) {
        const unsigned char text[2] = {static_cast<unsigned char>(c), 0};
        if (regex_edge_consumed(edge, text, 0) == 1) mask_add(taken, c);
      }
      break;
  }
  taken[0] &= ~std::uint64_t{1};
  return taken;
}

// The one byte in the mask, or -1 for none or more than one (without a
// population count, which some targets lack as an instruction).
int mask_single(const ByteMask& m) {
  int single = -1;
  int count = 0;
  for (int w = 0; w < 4; ++w)
    if (m[w]) {
      count += (m[w] & (m[w] - 1)) ? 2 : 1;
      single = w * 64 + std::countr_zero(m[w]);
    }
  return count == 1 ? single : -1;
}

// The partition of the bytes into classes, refined set by set. Each class
// is kept as its mask, so that a split costs a few words per class and
// moves only the bytes that change class. NUL's class stays 0.
class Classes {
 public:
  // NUL, the text's end, alone in class 0; every other byte in class 1.
  Classes() {
    cls_.fill(1);
    cls_[0] = 0;
    masks_[0] = ByteMask{1, 0, 0, 0};
    masks_[1] = kAllButNul;
  }
  // One byte leaves its class, unless it is alone there already.
  void split_byte(int c) {
    ByteMask& from = masks_[cls_[c]];
    if (mask_single(from) >= 0) return;
    from[c >> 6] &= ~(std::uint64_t{1} << (c & 63));
    masks_[made_] = ByteMask{};
    mask_add(masks_[made_], c);
    cls_[c] = static_cast<unsigned char>(made_++);
  }
  void split(const ByteMask& taken) {
    // A mask and its complement split alike; either may be a single byte.
    ByteMask rest;
    for (int w = 0; w < 4; ++w) rest[w] = kAllButNul[w] & ~taken[w];
    const int single = mask_single(taken);
    const int other = single < 0 ? mask_single(rest) : -1;
    if (single >= 0 || other >= 0) {
      split_byte(single >= 0 ? single : other);
      return;
    }
    if (rest == ByteMask{}) return;  // every byte: nothing to tell apart
    const int before = made_;
    for (int k = 1; k < before; ++k) {
      ByteMask inside;
      bool in = false;
      bool out = false;
      for (int w = 0; w < 4; ++w) {
        inside[w] = masks_[k][w] & taken[w];
        in = in || inside[w] != 0;
        out = out || (masks_[k][w] & ~taken[w]) != 0;
      }
      if (!in || !out) continue;
      for (int w = 0; w < 4; ++w) {
        masks_[k][w] &= ~taken[w];
        for (std::uint64_t bits = inside[w]; bits != 0; bits &= bits - 1)
          cls_[w * 64 + std::countr_zero(bits)] = static_cast<unsigned char>(made_);
      }
      masks_[made_++] = inside;
    }
  }
  int count() const { return made_; }
  int of(int c) const { return cls_[c]; }
  const std::array<unsigned char, 256>& table() const { return cls_; }
  // The least byte of class k.
  int first(int k) const {
    int w = 0;
    while (masks_[k][w] == 0) ++w;
    return w * 64 + std::countr_zero(masks_[k][w]);
  }

 private:
  // At most 256 classes: their numbers fit a byte.
  std::array<unsigned char, 256> cls_;
  std::array<ByteMask, 256> masks_;  // the first `made_` are the classes
  int made_ = 2;
};

bool word_test(RegexEdgeKind kind) {
  return kind >= RE_WORD_START && kind <= RE_BOUNDARY;
}

// Room for `extra` more without a reallocation, growing geometrically.
template <typename T>
void room_for(std::vector<T>& v, std::size_t extra) {
  if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.size()));
}

std::size_t hash_of(const int* bits, int count, unsigned char context) {
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ context;
  for (int i = 0; i < count; ++i) h = (h ^ static_cast<std::uint32_t>(bits[i])) * 0x100000001B3ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

// States plus the inner links of string chains; -1 for an edge the
// automaton cannot take.
long long bits_of(const RegexProgram& p) {
  long long bits = p.state_count;
  for (int e = 0; e < p.edge_count; ++e) {
    const RegexEdgeKind kind = p.edges[e].kind;
    if (kind == RE_STRING) bits += p.edges[e].operand.string[0] - 1;
    if (kind == RE_EPSILON) return -1;  // never left by elimination
  }
  return bits;
}

}  // namespace

bool dfa_program_fits(const RegexProgram& program) {
  const long long bits = bits_of(program);
  return bits >= 0 && bits * 256 <= kMostSteps;
}

DfaProgram dfa_program_make(const RegexProgram& p, int start_state) {
  DfaProgram a;
  const long long bits = bits_of(p);
  if (bits < 0 || bits * 2 > kMostSteps) return a;
  // Counted first, so that each table is allocated once.
  std::size_t step_count = 0;
  std::size_t zero_count = 0;
  for (int e = 0; e < p.edge_count; ++e) {
    const RegexEdgeKind kind = p.edges[e].kind;
    if (kind == RE_TEXT_START) a.text_start_tests = true;
    if (word_test(kind)) a.word_tests = true;
    if (kind == RE_BACKREF) continue;
    if (!regex_edge_consuming(kind))
      ++zero_count;
    else
      step_count += kind == RE_STRING ? p.edges[e].operand.string[0] : 1;
  }
  // One-character steps: (source bit, target bit, bytes taken).
  struct Step {
    int from;
    int to;
    ByteMask taken;
    int single;  // the one byte taken, or -1
  };
  SmallBuffer<Step, 64> step_space(step_count);
  const std::span<Step> steps(step_space.data(), step_count);
  std::size_t made = 0;
  a.zero_to.reserve(zero_count);
  a.bits = static_cast<int>(bits);
  a.accept.assign(static_cast<std::size_t>(bits), 0);
  a.zero_begin.assign(static_cast<std::size_t>(bits) + 1, 0);
  int spare = p.state_count;  // the bits of string chains follow the states
  for (int u = 0; u < p.state_count; ++u) {
    if (p.state_flags[u] & RS_ACCEPT) a.accept[u] = 1;
    a.zero_begin[u] = static_cast<int>(a.zero_to.size());
    for (int e = p.edge_heads[u]; e != -1; e = p.edges[e].next) {
      const RegexEdge& edge = p.edges[e];
      if (edge.kind == RE_BACKREF) continue;  // dead: never taken
      if (!regex_edge_consuming(edge.kind)) {
        a.zero_to.push_back(DfaProgram::ZeroWidth{edge.kind, edge.target});
        continue;
      }
      const int length = edge.kind == RE_STRING ? edge.operand.string[0] : 1;
      int from = u;
      for (int i = 0; i < length; ++i) {
        const int to = i + 1 == length ? edge.target : spare++;
        const bool one = edge.kind == RE_CHAR || edge.kind == RE_STRING;
        const int single = !one                   ? -1
                           : edge.kind == RE_CHAR ? edge.operand.character
                                                  : edge.operand.string[i + 1];
        steps[made++] = Step{from, to, bytes_taken(edge, i), single};
        from = to;
      }
    }
  }
  for (int u = p.state_count; u <= a.bits; ++u)
    a.zero_begin[u] = static_cast<int>(a.zero_to.size());
  // Bytes that every step and test treats alike share a class; NUL, the
  // text's end, is alone in its own (no step takes it).
  Classes classes_of;
  if (a.word_tests) {
    ByteMask word{};
    for (int c = 1; c < 256; ++c)
      if (regex_is_word(static_cast<unsigned char>(c))) mask_add(word, c);
    classes_of.split(word);
  }
  for (const Step& s : steps) {  // a repeat changes nothing
    if (s.single >= 0)
      classes_of.split_byte(s.single);
    else
      classes_of.split(s.taken);
  }
  const int classes = classes_of.count();
  if (static_cast<long long>(classes) * bits > kMostSteps) return a;
  a.classes = classes;
  a.end_class = classes_of.of(0);
  std::array<int, 256> representative;
  a.class_word.assign(static_cast<std::size_t>(classes), 0);
  a.byte_class = classes_of.table();
  for (int k = 0; k < classes; ++k) representative[k] = classes_of.first(k);
  if (a.word_tests)  // the classes were split by it
    for (int k = 0; k < classes; ++k)
      a.class_word[k] = regex_is_word(static_cast<unsigned char>(representative[k])) ? 1 : 0;
  // The step table, grouped by (class, source bit).
  const std::size_t cells = static_cast<std::size_t>(classes) * a.bits;
  a.step_begin.assign(cells + 1, 0);
  // The classes each step takes: one for a single byte, else each tested.
  auto each_class = [&](const Step& s, auto&& take) {
    if (s.single >= 0) {
      take(classes_of.of(s.single));
      return;
    }
    for (int k = 0; k < classes; ++k)
      if (mask_has(s.taken, representative[k])) take(k);
  };
  // Each cell's end, then, placing the steps from the last down, its start.
  for (const Step& s : steps)
    each_class(s, [&](int k) { ++a.step_begin[static_cast<std::size_t>(k) * a.bits + s.from]; });
  for (std::size_t i = 1; i <= cells; ++i) a.step_begin[i] += a.step_begin[i - 1];
  a.step_to.resize(static_cast<std::size_t>(a.step_begin[cells]));
  for (auto s = steps.rbegin(); s != steps.rend(); ++s)
    each_class(*s, [&](int k) {
      a.step_to[--a.step_begin[static_cast<std::size_t>(k) * a.bits + s->from]] = s->to;
    });
  a.start = start_state;
  // Whether anything is read or accepted from a start other than the
  // text's: every other test is taken as if it held.
  SmallBuffer<unsigned char, 256> reached(static_cast<std::size_t>(a.bits));
  SmallBuffer<int, 256> stack(static_cast<std::size_t>(a.bits));  // each bit once
  std::fill_n(reached.data(), a.bits, 0);
  int top = 0;
  stack[top++] = start_state;
  reached[start_state] = 1;
  a.anchored_start = true;
  while (top > 0 && a.anchored_start) {
    const int u = stack[--top];
    if (a.accept[u]) a.anchored_start = false;
    for (int k = 0; k < classes; ++k) {
      const std::size_t cell = static_cast<std::size_t>(k) * a.bits + u;
      if (a.step_begin[cell] != a.step_begin[cell + 1]) a.anchored_start = false;
    }
    for (int i = a.zero_begin[u]; i < a.zero_begin[u + 1]; ++i) {
      const DfaProgram::ZeroWidth& z = a.zero_to[i];
      if (z.kind == RE_TEXT_START || reached[z.to]) continue;
      reached[z.to] = 1;
      stack[top++] = z.to;
    }
  }
  a.usable = true;
  return a;
}

namespace {

// The test that holds at a position read backwards exactly when `kind`
// holds there read forwards.
RegexEdgeKind mirrored(RegexEdgeKind kind) {
  switch (kind) {
    case RE_TEXT_START:
      return RE_TEXT_END;
    case RE_TEXT_END:
      return RE_TEXT_START;
    case RE_WORD_START:
      return RE_WORD_END;
    case RE_WORD_END:
      return RE_WORD_START;
    default:
      return kind;
  }
}

}  // namespace

DfaProgram dfa_program_reverse(const DfaProgram& f) {
  DfaProgram r;
  if (!f.usable) return r;
  const int bits = f.bits + 1;  // the last is the start
  r.bits = bits;
  r.start = f.bits;
  r.word_tests = f.word_tests;
  r.byte_class = f.byte_class;
  r.class_word = f.class_word;
  r.classes = f.classes;
  r.end_class = f.end_class;
  r.accept.assign(static_cast<std::size_t>(bits), 0);
  r.accept[f.start] = 1;
  // Zero-width edges, grouped by their new source.
  r.zero_begin.assign(static_cast<std::size_t>(bits) + 1, 0);
  for (int u = 0; u < f.bits; ++u) {
    if (f.accept[u]) ++r.zero_begin[r.start + 1];
    for (int z = f.zero_begin[u]; z < f.zero_begin[u + 1]; ++z) ++r.zero_begin[f.zero_to[z].to + 1];
  }
  for (int u = 0; u < bits; ++u) r.zero_begin[u + 1] += r.zero_begin[u];
  r.zero_to.resize(static_cast<std::size_t>(r.zero_begin[bits]));
  std::vector<int> fill(r.zero_begin.begin(), r.zero_begin.end() - 1);
  for (int u = 0; u < f.bits; ++u) {
    if (f.accept[u]) r.zero_to[fill[r.start]++] = DfaProgram::ZeroWidth{RE_GROUP_OPEN, u};
    for (int z = f.zero_begin[u]; z < f.zero_begin[u + 1]; ++z) {
      const DfaProgram::ZeroWidth& edge = f.zero_to[z];
      if (edge.kind == RE_TEXT_END) r.text_start_tests = true;
      r.zero_to[fill[edge.to]++] = DfaProgram::ZeroWidth{mirrored(edge.kind), u};
    }
  }
  // Steps, grouped by (class, new source).
  const std::size_t cells = static_cast<std::size_t>(r.classes) * bits;
  r.step_begin.assign(cells + 1, 0);
  for (int k = 0; k < f.classes; ++k)
    for (int u = 0; u < f.bits; ++u) {
      const std::size_t cell = static_cast<std::size_t>(k) * f.bits + u;
      for (int i = f.step_begin[cell]; i < f.step_begin[cell + 1]; ++i)
        ++r.step_begin[static_cast<std::size_t>(k) * bits + f.step_to[i] + 1];
    }
  for (std::size_t i = 0; i < cells; ++i) r.step_begin[i + 1] += r.step_begin[i];
  r.step_to.resize(static_cast<std::size_t>(r.step_begin[cells]));
  std::vector<int> at(r.step_begin.begin(), r.step_begin.end() - 1);
  for (int k = 0; k < f.classes; ++k)
    for (int u = 0; u < f.bits; ++u) {
      const std::size_t cell = static_cast<std::size_t>(k) * f.bits + u;
      for (int i = f.step_begin[cell]; i < f.step_begin[cell + 1]; ++i)
        r.step_to[at[static_cast<std::size_t>(k) * bits + f.step_to[i]]++] = u;
    }
  r.usable = true;
  return r;
}

// The mode is taken only once its space is there: a failed allocation
// leaves the automaton to be set up again by the next run.
void LazyDfa::mode_set(const DfaProgram& a, bool stop, bool inject, bool empty_special) {
  if (program_ == &a && stop_ == stop && inject_ == inject && empty_special_ == empty_special)
    return;
  program_ = nullptr;
  const auto bits = static_cast<std::size_t>(a.bits);
  marks_.assign(bits, 0);
  generation_ = 0;
  table_.reserve(64);
  // Room for the states a short run meets, so that the first runs do not
  // grow the tables step by step; the closure holds each bit at most twice
  // (once carried, once reached) and the start.
  offsets_.reserve(kFirstStates);
  sizes_.reserve(kFirstStates);
  contexts_.reserve(kFirstStates);
  pool_.reserve(kFirstStates * 4);
  next_.reserve(kFirstStates * static_cast<std::size_t>(a.classes));
  set_.reserve(bits);
  stack_.reserve(2 * bits + 1);
  stop_ = stop;
  inject_ = inject;
  empty_special_ = empty_special;
  program_ = &a;
  reset();
}

// Capacity stays: after the first runs, matching allocates little. When
// searching, the sets that carry nothing come first, one per context, so
// that their rows are the lowest.
void LazyDfa::reset() {
  offsets_.clear();
  sizes_.clear();
  contexts_.clear();
  pool_.clear();
  next_.clear();
  table_.assign(64, kUnknown);
  if (inject_)
    for (int context = 0; context < kContexts; ++context)
      state_of(nullptr, 0, static_cast<unsigned char>(context));
}

std::size_t LazyDfa::used() const {
  return (pool_.size() + next_.size() + table_.size() + 2 * offsets_.size()) * sizeof(int) +
         contexts_.size();
}

unsigned char LazyDfa::context_at(const unsigned char* text, int p) const {
  unsigned char context = 0;
  if (program_->text_start_tests && p == 0) context |= kAtStart;
  if (program_->word_tests && p > 0 && regex_is_word(text[p - 1])) context |= kAfterWord;
  return context;
}

int LazyDfa::state_of(const int* bits, int count, unsigned char context) {
  std::size_t mask = table_.size() - 1;
  std::size_t h = hash_of(bits, count, context) & mask;
  for (; table_[h] != kUnknown; h = (h + 1) & mask) {
    const int d = table_[h];
    if (sizes_[d] == count && contexts_[d] == context &&
        std::equal(bits, bits + count, pool_.begin() + offsets_[d]))
      return d;
  }
  // Every allocation first, so that a failed one leaves the cache whole.
  const auto classes = static_cast<std::size_t>(program_->classes);
  room_for(offsets_, 1);
  room_for(sizes_, 1);
  room_for(contexts_, 1);
  room_for(pool_, static_cast<std::size_t>(count));
  room_for(next_, classes);
  const int d = static_cast<int>(offsets_.size());
  offsets_.push_back(static_cast<int>(pool_.size()));
  sizes_.push_back(count);
  contexts_.push_back(context);
  pool_.insert(pool_.end(), bits, bits + count);
  next_.resize(next_.size() + classes, kUnknown);
  table_[h] = d;
  if (offsets_.size() * 2 > table_.size()) {
    // Half full: twice the size, every state placed again.
    std::vector<int> grown(table_.size() * 2, kUnknown);
    mask = grown.size() - 1;
    for (int s = 0; s < static_cast<int>(offsets_.size()); ++s) {
      std::size_t at = hash_of(pool_.data() + offsets_[s], sizes_[s], contexts_[s]) & mask;
      while (grown[at] != kUnknown) at = (at + 1) & mask;
      grown[at] = s;
    }
    table_.swap(grown);
  }
  return d;
}

int LazyDfa::transition(int d, int byte_class) {
  const DfaProgram& a = *program_;
  const bool at_start = (contexts_[d] & kAtStart) != 0;
  const bool after_word = (contexts_[d] & kAfterWord) != 0;
  const bool at_end = byte_class == a.end_class;
  const bool before_word = a.class_word[byte_class] != 0;
  if (generation_ >= INT_MAX - 2) {
    std::fill(marks_.begin(), marks_.end(), 0);
    generation_ = 0;
  }
  // The closure over the zero-width edges whose tests hold here.
  int generation = ++generation_;
  stack_.assign(pool_.begin() + offsets_[d], pool_.begin() + offsets_[d] + sizes_[d]);
  if (inject_) stack_.push_back(a.start);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    const int u = stack_[i];
    if (marks_[u] == generation) continue;
    marks_[u] = generation;
    stack_[kept++] = u;
  }
  stack_.resize(kept);
  bool accept = false;
  for (std::size_t i = 0; i < stack_.size(); ++i) {
    const int u = stack_[i];
    if (a.accept[u]) {
      accept = true;
      if (stop_) continue;  // nothing leaves an accepting state
    }
    for (int z = a.zero_begin[u]; z < a.zero_begin[u + 1]; ++z) {
      const DfaProgram::ZeroWidth& edge = a.zero_to[z];
      if (marks_[edge.to] == generation) continue;
      bool holds = true;
      switch (edge.kind) {
        case RE_TEXT_START:
          holds = at_start;
          break;
        case RE_TEXT_END:
          holds = at_end;
          break;
        case RE_WORD_START:
          holds = before_word && !after_word;
          break;
        case RE_WORD_END:
          holds = after_word && !before_word;
          break;
        case RE_NOT_BOUNDARY:
          holds = after_word && before_word;
          break;
        case RE_BOUNDARY:
          holds = after_word != before_word;
          break;
        default:
          break;
      }
      if (!holds) continue;
      marks_[edge.to] = generation;
      stack_.push_back(edge.to);
    }
  }
  if (at_end) {
    // Nothing is read past the NUL: the state stays as it was.
    const int result = encode(d, accept, true);  // kEmpty here marks the end
    next_[static_cast<std::size_t>(d) * a.classes + byte_class] = result;
    return result;
  }
  // One step over a byte of the class.
  generation = ++generation_;
  set_.clear();
  const int* begin = a.step_begin.data() + static_cast<std::size_t>(byte_class) * a.bits;
  for (const int u : stack_) {
    if (stop_ && a.accept[u]) continue;
    for (int i = begin[u]; i < begin[u + 1]; ++i) {
      const int to = a.step_to[i];
      if (marks_[to] == generation) continue;
      marks_[to] = generation;
      set_.push_back(to);
    }
  }
  std::sort(set_.begin(), set_.end());
  const auto context = static_cast<unsigned char>(before_word && a.word_tests ? kAfterWord : 0);
  const bool empty = set_.empty() && empty_special_;
  if (used() >= budget_) {
    // Full: start over with only the set at hand.
    reset();
    ++resets_;
    return encode(state_of(set_.data(), static_cast<int>(set_.size()), context), accept, empty);
  }
  const int result =
      encode(state_of(set_.data(), static_cast<int>(set_.size()), context), accept, empty);
  next_[static_cast<std::size_t>(d) * a.classes + byte_class] = result;
  return result;
}

// The loops below take known plain steps in a tight inner loop and leave
// it for anything else: a step not yet made, an accepting position, the
// text's end, or a step to a state that carries nothing. They hold the
// offset in bytes of the row at hand in next_, which a plain step's value
// is: no shift lies between one step and the next.

int LazyDfa::anchored_end(const DfaProgram& a, const unsigned char* text, int start, int limit,
                          bool shortest, bool stop) {
  mode_set(a, stop, false, true);
  const int first = state_of(&a.start, 1, context_at(text, start));
  if (carries_nothing(first)) return kDfaNone;
  const unsigned char* byte_class = a.byte_class.data();
  const std::size_t classes = static_cast<std::size_t>(a.classes);
  std::size_t offset = static_cast<std::size_t>(first) * classes * sizeof(int);
  int best = kDfaNone;
  for (int p = start;; ++p) {
    const unsigned char c = text[p];
    int v = cell(offset + byte_class[c] * sizeof(int));
    if ((v & kSpecial) == 0) {
      // Checked before the limit, which is kFar itself for the text's end:
      // a text that goes on there is too long, not ended.
      if (p >= kFar) return kDfaTooLong;
      if (p >= limit) break;
      offset = static_cast<unsigned>(v);
      continue;
    }
    if (v == kUnknown) v = transition(state_at(offset), byte_class[c]);
    if (v & kAccepts) {
      best = p;
      if (shortest) break;
    }
    if (c == 0) break;
    if (p >= kFar) return kDfaTooLong;
    if (p >= limit || (v & kEmpty)) break;
    offset = static_cast<unsigned>(v & ~kSpecial);
  }
  return best;
}

int LazyDfa::first_end(const DfaProgram& a, const Prefilter& filter, const unsigned char* text,
                       int from, bool stop, int* quiet) {
  if (a.anchored_start && from > 0) return kDfaNone;
  // Where nothing is carried only the start at p is running: skip to where
  // a match may begin. Where only the text's start can begin one, nothing
  // after it can, and no skip repays.
  const bool skip = filter.kind != Prefilter::kNone && !a.anchored_start;
  mode_set(a, stop, true, skip || a.anchored_start);
  const unsigned char* byte_class = a.byte_class.data();
  const std::size_t row_bytes = static_cast<std::size_t>(a.classes) * sizeof(int);
  // Rows below this carry nothing.
  const std::size_t empty_rows = kContexts * row_bytes;
  int p = from;
  if (skip) {
    p = prefilter_next(filter, text, p);
    if (p < 0) return kDfaNone;
  }
  std::size_t offset = context_at(text, p) * row_bytes;
  int quiet_at = p;
  for (;; ++p) {
    const unsigned char c = text[p];
    int v = cell(offset + byte_class[c] * sizeof(int));
    if ((v & kSpecial) == 0) {
      if (p >= kFar) return kDfaTooLong;
      offset = static_cast<unsigned>(v);
      quiet_at = offset < empty_rows ? p + 1 : quiet_at;
      continue;
    }
    if (v == kUnknown) v = transition(state_at(offset), byte_class[c]);
    if (v & kAccepts) {
      *quiet = quiet_at;
      return p;
    }
    if (c == 0) return kDfaNone;
    if (p >= kFar) return kDfaTooLong;
    offset = static_cast<unsigned>(v & ~kSpecial);
    if (offset < empty_rows) quiet_at = p + 1;
    if (v & kEmpty) {
      if (a.anchored_start) return kDfaNone;
      const int q = prefilter_next(filter, text, p + 1);
      if (q < 0) return kDfaNone;
      if (q != p + 1) offset = context_at(text, q) * row_bytes;
      quiet_at = q;
      p = q - 1;  // the loop steps it on
    }
  }
}

// Read backwards, a position's byte is the one below it, and the text's
// start is the end that nothing steps over; what a state knows of the text
// "before" it is the byte above (the NUL there being the reversed text's
// start).
int LazyDfa::earliest_start(const DfaProgram& a, const unsigned char* text, int end, int floor) {
  mode_set(a, false, false, true);
  unsigned char context = 0;
  if (a.text_start_tests && text[end] == 0) context |= kAtStart;
  if (a.word_tests && regex_is_word(text[end])) context |= kAfterWord;
  const int first = state_of(&a.start, 1, context);
  const unsigned char* byte_class = a.byte_class.data();
  const std::size_t classes = static_cast<std::size_t>(a.classes);
  std::size_t offset = static_cast<std::size_t>(first) * classes * sizeof(int);
  int best = kDfaNone;
  for (int p = end;; --p) {
    const unsigned k = p > 0 ? byte_class[text[p - 1]] : static_cast<unsigned>(a.end_class);
    int v = cell(offset + k * sizeof(int));
    if ((v & kSpecial) == 0) {
      if (p <= floor) break;
      offset = static_cast<unsigned>(v);
      continue;
    }
    if (v == kUnknown)
      v = transition(static_cast<int>(offset / sizeof(int) / classes), static_cast<int>(k));
    if (v & kAccepts) best = p;
    if (p <= floor || (v & kEmpty)) break;  // kEmpty also at the text's start
    offset = static_cast<unsigned>(v & ~kSpecial);
  }
  return best;
}
