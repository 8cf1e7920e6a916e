// The walk of program_run (same steps, same order, same frames and marks)
// with a set of the configurations entered so far. Entering one a second
// time cannot change the result: its ends were all met on the first visit,
// and a later path must end strictly later to replace the best end. With
// REGEX_SHORTEST and captures the last path to the best end gives the
// captures, so a second walk goes through every list backwards, taking a
// state's own accept after its edges, and stops at the first path that
// ends there: the walk order turned round, where again no configuration
// needs a second visit. Both walks are then polynomial in the text for a
// fixed number of pairs read by back-references. The marks of the
// zero-width edges taken at one position are part of a configuration too,
// since they decide which edges may be taken again there; the key keeps
// only those that still can change the rest of the walk (the plan says
// which cannot), so counted copies of empty groups in a repeated group
// with one way out give configurations polynomial in the copies. Where a
// group has several ways out or consumes inside, orders of its zero-width
// edges can still combine in many ways: a walk stops as soon as an end
// settles its answer, and the budget bounds the rest.
#include "regex/matcher_backref.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <new>
#include <vector>

#include "regex/edge_check.h"
#include "regex/text_end.h"

namespace {

struct Frame {
  int count;
  int parent;  // -1 for the root
  int block;   // index into Run::blocks, -1 while unused
  int level;   // the plan's number of the group's level
};

enum Task : std::uint8_t { kEdges, kRestoreMark, kOpenDone, kCloseDone, kAccept };

struct Work {
  Task task;
  std::int16_t edge;
  int a;
  int b;
  int pos;
};

enum class Order { kForward, kBackward };

struct Run {
  const RegexProgram& program;
  const BackrefPlan& plan;
  int flags;
  const unsigned char* text;
  TextEnd& end;
  int sure;  // end.sure(), kept at hand for every step
  Order order;
  bool with_captures;
  KeySet* memo;
  MatchBudget& budget;
  int origin = 0;  // the position the run starts from
  int best = -1;
  int wanted = -1;  // kBackward: the end whose last path is sought
  bool done = false;
  RegexCaptures found{};
  std::vector<Work> stack;
  std::vector<int> marks;
  std::vector<Frame> frames;
  std::vector<std::array<RegexCapturePair, REGEX_MAX_CAPTURES>> blocks;
  std::vector<int> free_blocks;
  std::vector<std::uint32_t> key;
  // Per level, for the key being made: whether every close of the group
  // reachable from its state is marked (valid where shut_call is call).
  std::vector<bool> shut;
  std::vector<unsigned> shut_call;
  unsigned call = 0;
  int current = 0;

  Run(const RegexProgram& p, const BackrefPlan& pl, int f, const char* t, TextEnd& e, Order o,
      bool c, KeySet* m, MatchBudget& b)
      : program(p),
        plan(pl),
        flags(f),
        text(reinterpret_cast<const unsigned char*>(t)),
        end(e),
        sure(e.sure()),
        order(o),
        with_captures(c),
        memo(m),
        budget(b),
        marks(static_cast<std::size_t>(p.edge_count), -1),
        shut(m ? pl.level_parent.size() : 0),
        shut_call(m ? pl.level_parent.size() : 0, 0) {
    frames.push_back(Frame{0, -1, block_take(), pl.root});
  }

  int block_take() {
    if (!free_blocks.empty()) {
      int b = free_blocks.back();
      free_blocks.pop_back();
      return b;
    }
    blocks.emplace_back();
    return static_cast<int>(blocks.size()) - 1;
  }
  RegexCapturePair& pair(int frame, int index) {
    if (frames[frame].block < 0) frames[frame].block = block_take();
    return blocks[frames[frame].block][index];
  }

  void captures_take() {
    const Frame& root = frames[0];
    found.count = std::min(root.count, REGEX_MAX_CAPTURES);
    for (int i = 0; i < found.count; ++i) found.pairs[i] = blocks[root.block][i];
  }

  void record(int p) {
    const bool shortest = (flags & REGEX_SHORTEST) != 0;
    if (best >= 0 && (shortest ? p > best : p <= best)) return;
    best = p;
    if (with_captures) captures_take();
    // No later end can be recorded, and a path must end strictly later to
    // replace this one (with REGEX_SHORTEST: no earlier end exists, and
    // without captures an equal one changes nothing): the answer is
    // settled, whatever is left to walk. A budget that runs out afterwards
    // must not undo it.
    if (shortest ? p == origin && !with_captures : end.at_end(p)) done = true;
  }

  void accept_backward(int p) {
    if (p != wanted) return;
    best = p;
    if (with_captures) captures_take();
    done = true;
  }

  bool remember(int p, int s);
  bool idle(int i) const;

  void walk(int p, int s) {
    // Positions never go back on a forward walk, so nothing past the limit
    // can record an end: neither read nor charge it. (A backward walk starts
    // at or before the limit.) Up to the text's NUL the walk needs no check:
    // no step goes over it.
    if (p > sure) {
      const bool inside = end.within(p);
      sure = end.sure();
      if (!inside) {
        if (end.too_long()) done = true;
        return;
      }
    }
    if (!budget.spend(1)) {
      done = true;
      return;
    }
    if (memo && !remember(p, s)) return;
    const bool accepting = (program.state_flags[s] & RS_ACCEPT) != 0;
    const bool stop = (flags & REGEX_STOP_AT_ACCEPT) != 0;
    if (order == Order::kForward) {
      if (accepting) {
        record(p);
        if (stop) return;
      }
      if (program.edge_heads[s] != -1)
        stack.push_back(Work{kEdges, static_cast<std::int16_t>(program.edge_heads[s]), 0, 0, p});
      return;
    }
    if (accepting) {
      if (stop) {
        accept_backward(p);
        return;
      }
      stack.push_back(Work{kAccept, 0, 0, 0, p});
    }
    if (plan.reverse_head[s] != -1)
      stack.push_back(Work{kEdges, static_cast<std::int16_t>(plan.reverse_head[s]), 0, 0, p});
  }

  int next_edge(int e) const {
    return order == Order::kForward ? program.edges[e].next : plan.reverse_next[e];
  }

  void follow(int p, int e) {
    if (marks[e] == p) return;
    marks[e] = p;
    walk(p, program.edges[e].target);
  }

  int backref_length(int p, int group) {
    if (group >= frames[current].count) return -1;
    const RegexCapturePair& capture = pair(current, group);
    // A copy that would end past the limit is neither compared nor charged.
    const bool fits = end.within(static_cast<long long>(p) + capture.length);
    sure = end.sure();
    if (!fits) return -1;
    budget.spend(capture.length / 32);
    for (int i = 0; i < capture.length; ++i)
      if (text[p + i] != text[capture.start + i]) return -1;  // the NUL never equals
    return capture.length;
  }

  void edge_try(int p, int e);
  void group_open(int p, int e);
  void group_close(int p, int e);
  void execute(int start, int start_state);
};

// The key: state, position, which guarded edges that can still be reached
// without consuming are marked here and can still matter (a mark of an
// edge that the plan finds idle from this state, or idle once a group's
// every close reachable from here is marked, reads as unmarked), and per
// frame from the innermost out
// the count (capped where no further pair is read), the pairs read and the
// start of the pair still open. Everything else the rest of the walk reads
// is the same for every path to this point, or is never read again.
bool Run::idle(int i) const {
  if (plan.zero_idle[i]) return true;
  const int e = plan.zero_edge[i];
  if (plan.idle_inner[e] < 0) return false;
  for (int level = plan.idle_inner[e];; level = plan.level_parent[level]) {
    if (shut_call[level] == call && shut[level]) return true;
    if (level == plan.idle_outer[e]) return false;
  }
}

bool Run::remember(int p, int s) {
  key.clear();
  key.push_back(static_cast<std::uint32_t>(s));
  key.push_back(static_cast<std::uint32_t>(p));
  const int first = plan.zero_start[s];
  const int last = plan.zero_start[s + 1];
  // Which groups have every close reachable from here marked.
  ++call;
  for (int i = first; i < last; ++i) {
    const int e = plan.zero_edge[i];
    const int level = plan.closes[e];
    if (level < 0) continue;
    const bool marked = marks[e] == p;
    if (shut_call[level] != call) {
      shut_call[level] = call;
      shut[level] = marked;
    } else if (!marked) {
      shut[level] = false;
    }
  }
  std::uint32_t word = 0;
  int bit = 0;
  for (int i = first; i < last; ++i) {
    if (marks[plan.zero_edge[i]] == p && !idle(i)) word |= std::uint32_t{1} << bit;
    if (++bit == 32) {
      key.push_back(word);
      word = 0;
      bit = 0;
    }
  }
  if (bit != 0) key.push_back(word);
  for (int f = current; f >= 0; f = frames[f].parent) {
    const Frame& frame = frames[f];
    const int cap = plan.caps[frame.level];
    if (cap == 0) continue;
    const unsigned reads = plan.reads[frame.level];
    const int count = std::min(frame.count, cap);
    key.push_back(static_cast<std::uint32_t>(frame.level));
    key.push_back(static_cast<std::uint32_t>(count));
    for (int g = 0; g < count; ++g)
      if ((reads >> g) & 1) {
        const RegexCapturePair& pair = blocks[frame.block][g];
        key.push_back(static_cast<std::uint32_t>(pair.start));
        key.push_back(static_cast<std::uint32_t>(pair.length));
      }
    if (f != current && count < cap && ((reads >> count) & 1))
      key.push_back(static_cast<std::uint32_t>(blocks[frame.block][count].start));
  }
  budget.spend(static_cast<long long>(key.size() / 8));
  return memo->insert(key);
}

void Run::edge_try(int p, int e) {
  const RegexEdge& edge = program.edges[e];
  if (regex_edge_consuming(edge.kind)) {
    const int taken = regex_edge_consumed(edge, text, p);
    if (taken >= 0) walk(p + taken, edge.target);
    return;
  }
  assert(edge.kind != RE_EPSILON);  // the matching program has none
  switch (edge.kind) {
    case RE_GROUP_OPEN:
      group_open(p, e);
      return;
    case RE_GROUP_CLOSE:
      group_close(p, e);
      return;
    case RE_BACKREF: {
      if (!plan.edge_live[e]) return;
      const int length = backref_length(p, edge.operand.group);
      if (length < 0) return;
      stack.push_back(Work{kRestoreMark, static_cast<std::int16_t>(e), 0, 0, marks[e]});
      follow(p + length, e);
      return;
    }
    default:
      break;
  }
  if (!regex_guard_holds(edge.kind, text, p)) return;
  stack.push_back(Work{kRestoreMark, static_cast<std::int16_t>(e), 0, 0, marks[e]});
  follow(p, e);
}

void Run::group_open(int p, int e) {
  const int outer = current;
  if (frames[outer].count < REGEX_MAX_CAPTURES) pair(outer, frames[outer].count).start = p;
  frames.push_back(Frame{0, outer, -1, program.edges[e].target});
  current = static_cast<int>(frames.size()) - 1;
  stack.push_back(Work{kOpenDone, static_cast<std::int16_t>(e), outer, 0, marks[e]});
  follow(p, e);
}

void Run::group_close(int p, int e) {
  const int inner = current;
  const int outer = frames[inner].parent;
  assert(outer >= 0);  // groups are built properly nested
  current = outer;
  Frame& f = frames[outer];
  if (f.count < REGEX_MAX_CAPTURES) {
    RegexCapturePair& open = pair(outer, f.count);
    open.length = p - open.start;
  }
  ++f.count;
  stack.push_back(Work{kCloseDone, static_cast<std::int16_t>(e), outer, inner, marks[e]});
  follow(p, e);
}

void Run::execute(int start, int start_state) {
  origin = start;
  walk(start, start_state);
  while (!stack.empty() && !done) {
    Work& w = stack.back();
    switch (w.task) {
      case kEdges: {
        const int e = w.edge;
        const int p = w.pos;
        const int next = next_edge(e);
        if (next == -1)
          stack.pop_back();
        else
          w.edge = static_cast<std::int16_t>(next);
        if (!budget.spend(1)) {
          done = true;
          break;
        }
        edge_try(p, e);
        break;
      }
      case kRestoreMark:
        marks[w.edge] = w.pos;
        stack.pop_back();
        break;
      case kOpenDone: {
        marks[w.edge] = w.pos;
        current = w.a;
        const Frame& inner = frames.back();
        if (inner.block >= 0) free_blocks.push_back(inner.block);
        frames.pop_back();
        stack.pop_back();
        break;
      }
      case kCloseDone:
        marks[w.edge] = w.pos;
        --frames[w.a].count;
        current = w.b;
        stack.pop_back();
        break;
      case kAccept: {
        const int p = w.pos;
        stack.pop_back();
        accept_backward(p);
        break;
      }
    }
  }
}

void captures_copy(const RegexCaptures& from, RegexCaptures* to) {
  to->count = from.count;
  for (int i = 0; i < from.count; ++i) to->pairs[i] = from.pairs[i];
}

std::ptrdiff_t run_remembering(const RegexProgram& program, const BackrefPlan& plan, int flags,
                               const char* text, int start, TextEnd& end, int start_state,
                               RegexCaptures* captures, KeySet* memo, MatchBudget& budget) {
  const bool backward_too = memo && captures && (flags & REGEX_SHORTEST);
  Run first(program, plan, flags, text, end, Order::kForward, captures && !backward_too, memo,
            budget);
  first.execute(start, start_state);
  if (budget.spent() || end.too_long() || first.best < 0) return -1;
  if (!backward_too) {
    if (captures) captures_copy(first.found, captures);
    return first.best;
  }
  KeySet own;
  Run second(program, plan, flags, text, end, Order::kBackward, true, &own, budget);
  second.wanted = first.best;
  second.execute(start, start_state);
  if (budget.spent()) return -1;
  captures_copy(second.found, captures);
  return first.best;
}

}  // namespace

// When the memory cannot be allocated the plain exhaustive walk, which
// needs less, answers instead.
std::ptrdiff_t program_run_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                                   const char* text, int start, TextEnd& end, int start_state,
                                   RegexCaptures* captures, KeySet* memo, MatchBudget& budget) {
  if (!plan.live) memo = nullptr;  // nothing to remember without a live back-reference
  try {
    return run_remembering(program, plan, flags, text, start, end, start_state, captures, memo,
                           budget);
  } catch (const std::bad_alloc&) {
    if (!memo) throw;
    memo->clear();
    return run_remembering(program, plan, flags, text, start, end, start_state, captures, nullptr,
                           budget);
  }
}

std::ptrdiff_t program_run_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                                   const char* text, std::ptrdiff_t start, std::ptrdiff_t limit,
                                   int start_state, RegexCaptures* captures, KeySet* memo,
                                   MatchBudget& budget) {
  TextEnd end = TextEnd::at(static_cast<int>(limit));
  return program_run_backref(program, plan, flags, text, static_cast<int>(start), end, start_state,
                             captures, memo, budget);
}

int program_search_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                           const char* text, int first, std::uint32_t min_length, TextEnd& end,
                           int start_state, int* match_start, int* match_end,
                           RegexCaptures* captures, MatchBudget& budget) {
  KeySet memo;  // only runs that found nothing fill it, so it holds only failures
  // A start is tried only while the shortest match still fits in the text.
  const bool skip = !budget.bounded() && plan.first.kind != Prefilter::kNone;
  for (int s = first;; ++s) {
    if (skip) {
      // Only configurations of the skipped starts' walks, which found
      // nothing, go unremembered.
      s = prefilter_next(plan.first, reinterpret_cast<const unsigned char*>(text), s);
      if (s < 0) return 0;
    }
    if (!end.within(static_cast<long long>(s) + min_length)) return 0;
    const std::ptrdiff_t found = program_run_backref(program, plan, flags, text, s, end,
                                                     start_state, captures, &memo, budget);
    if (budget.spent() || end.too_long()) return 0;
    if (found >= 0) {
      *match_start = s;
      *match_end = static_cast<int>(found);
      return 1;
    }
  }
  return 0;
}

int program_search_last_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                                const char* text, int last, int limit, int start_state,
                                int* match_start, int* match_end, RegexCaptures* captures,
                                MatchBudget& budget) {
  const int margin = (flags & REGEX_SHORTEST) ? 0 : 1;
  int best_start = -1;
  int best = -1;
  RegexCaptures own{};
  RegexCaptures kept{};
  KeySet memo;
  TextEnd text_end = TextEnd::at(limit);
  for (int s = 0; s <= last; ++s) {
    // Without captures wanted, no start pays for working them out.
    const std::ptrdiff_t end =
        program_run_backref(program, plan, flags, text, s, text_end, start_state,
                            captures ? &own : nullptr, &memo, budget);
    if (budget.spent()) return 0;
    if (end < 0) continue;
    memo.clear();  // it now holds configurations that reach an end
    if (best >= 0 && end < best + margin) continue;
    best_start = s;
    best = static_cast<int>(end);
    if (captures) captures_copy(own, &kept);
    if (margin == 1 && best == limit) break;  // no later start can end further on
  }
  if (best < 0) return 0;
  *match_start = best_start;
  *match_end = best;
  if (captures) captures_copy(kept, captures);
  return 1;
}
