// Fast epsilon elimination. Two facts keep it identical to the exhaustive
// walks while bounding its work:
// - "an empty path leads to the end state" is plain reachability;
// - in the depth-first walk over simple empty paths, re-entering a state
//   already entered from the same source reaches no state that is new: every
//   edge it meets is a duplicate, except class edges, which program_edge_add
//   stores once per path. So a re-entry is walked only when some state with
//   class edges is reachable from it without crossing the current path.
// Every walked re-entry therefore stores at least one edge, and the edge
// table holds at most REGEX_MAX_EDGES of them before the elimination fails.
#include "regex/epsilon_fast.h"

#include <cstdint>
#include <vector>

#include "regex/bit_words.h"
#include "regex/edges_into.h"
#include "regex/small_buffer.h"
#include "regex/small_stack.h"

namespace {

bool class_kind(RegexEdgeKind kind) {
  return kind >= RE_WORD && kind <= RE_NOT_SPACE;
}

// A set of states as 64-bit words, for the cheap "does this static reach
// touch the current path" test.
using Bits = std::vector<std::uint64_t>;

class Eliminator {
 public:
  Eliminator(RegexProgram* first, RegexProgram* second)
      : first_(first),
        second_(second),
        n_(first->state_count),
        words_(bit_words_for(n_)),
        into_(edges_into_make(*first, edge_kinds(RE_EPSILON, RE_EPSILON))),
        marks_(static_cast<std::size_t>(n_)),
        ints_(2 * static_cast<std::size_t>(n_)),
        on_path_bits_(static_cast<std::size_t>(words_)) {
    seen_ = ints_.data();
    stack_ = seen_ + n_;
    std::fill_n(marks_.data(), n_, 0);
    std::fill_n(seen_, n_, 0);
    std::fill_n(on_path_bits_.data(), words_, 0);
    for (int s = 0; s < n_; ++s)
      for (int e = first_->edge_heads[s]; e != -1; e = first_->edges[e].next)
        if (class_kind(first_->edges[e].kind)) marks_[s] |= kHasClass | kReachesClass;
    // Which states reach a class edge at all: backwards from the states
    // that hold one.
    backwards_close(kReachesClass);
  }

  void accepting_mark(int end) {
    first_->state_flags[end] |= RS_ACCEPT;
    second_->state_flags[end] |= RS_ACCEPT;
    marks_[end] |= kReachesEnd;
    backwards_close(kReachesEnd);
    for (int s = 0; s < n_; ++s)
      if (marks_[s] & kReachesEnd) second_->state_flags[s] |= RS_ACCEPT;
  }

  void entries_mark(int start) {
    second_->state_flags[start] |= RS_ENTRY;
    for (int i = 0; i < first_->edge_count; ++i)
      if (first_->edges[i].kind != RE_EPSILON)
        second_->state_flags[first_->edges[i].target] |= RS_ENTRY;
  }

  // At most one edge per non-empty edge of the first program: cannot fill.
  void own_edges_copy() {
    for (int i = 0; i < n_; ++i) {
      if (!(second_->state_flags[i] & RS_ENTRY)) continue;
      for (int e = first_->edge_heads[i]; e != -1; e = first_->edges[e].next)
        if (first_->edges[e].kind != RE_EPSILON) program_edge_add(second_, i, first_->edges[e]);
    }
  }

  int closures_copy() {
    for (int i = 0; i < n_; ++i) {
      if (!(second_->state_flags[i] & RS_ENTRY)) continue;
      for (int s = 0; s < n_; ++s) marks_[s] &= ~kEntered;
      if (!walk(i, i)) return 0;
    }
    return 1;
  }

 private:
  // Per state, in marks_.
  static constexpr unsigned char kHasClass = 1;
  static constexpr unsigned char kReachesClass = 2;  // over empty edges
  static constexpr unsigned char kReachesEnd = 4;    // over empty edges
  static constexpr unsigned char kEntered = 8;       // by the walk from the current source

  bool entered(int s) const { return (marks_[s] & kEntered) != 0; }

  // Gives `bit` to every state with an empty path to one that has it. Each
  // state is on the stack at most once.
  void backwards_close(unsigned char bit) {
    int top = 0;
    for (int s = 0; s < n_; ++s)
      if (marks_[s] & bit) stack_[top++] = s;
    while (top > 0) {
      const int v = stack_[--top];
      for (int i = into_.start[v]; i < into_.start[v + 1]; ++i) {
        const int u = into_.source[into_.edge[i]];
        if (marks_[u] & bit) continue;
        marks_[u] |= bit;
        stack_[top++] = u;
      }
    }
  }

  bool on_path(int s) const { return bit_test(on_path_bits_.data(), s); }
  void path_set(int s, bool on) {
    if (on)
      bit_set(on_path_bits_.data(), s);
    else
      bit_clear(on_path_bits_.data(), s);
  }
  // States reachable from s over empty edges, s included; worked out on
  // first use.
  const std::uint64_t* reach_of(int s) {
    if (static_known_.empty()) {
      static_reach_.assign(static_cast<std::size_t>(n_) * words_, 0);
      static_known_.assign(n_, 0);
    }
    std::uint64_t* reach = static_reach_.data() + static_cast<std::size_t>(s) * words_;
    if (static_known_[s]) return reach;
    static_known_[s] = 1;
    int top = 0;
    stack_[top++] = s;
    bit_set(reach, s);
    while (top > 0) {
      const int u = stack_[--top];
      for (int e = first_->edge_heads[u]; e != -1; e = first_->edges[e].next)
        if (first_->edges[e].kind == RE_EPSILON && bit_set(reach, first_->edges[e].target))
          stack_[top++] = first_->edges[e].target;
    }
    return reach;
  }

  // Whether walking t again can store anything: some state with class
  // edges is reachable from t over empty edges that avoid the current path.
  bool rewalk_useful(int t) {
    if (!(marks_[t] & kReachesClass)) return false;
    const std::uint64_t* reach = reach_of(t);
    bool crosses = false;
    for (int w = 0; w < words_ && !crosses; ++w) crosses = (reach[w] & on_path_bits_[w]) != 0;
    if (!crosses) return true;  // the path blocks nothing t could reach
    ++generation_;
    int top = 0;
    stack_[top++] = t;
    seen_[t] = generation_;
    while (top > 0) {
      const int u = stack_[--top];
      if (marks_[u] & kHasClass) return true;
      for (int e = first_->edge_heads[u]; e != -1; e = first_->edges[e].next) {
        if (first_->edges[e].kind != RE_EPSILON) continue;
        const int v = first_->edges[e].target;
        if (seen_[v] == generation_ || on_path(v)) continue;
        seen_[v] = generation_;
        stack_[top++] = v;
      }
    }
    return false;
  }

  // The reference walk of state_closure_copy, minus the re-entries that
  // cannot store. A path can be as long as the state table, so the states
  // on it wait on a stack of their own, not the call stack.
  int walk(int source, int root) {
    enter(root);
    while (!path_.empty()) {
      Visit& visit = path_.back();
      const int e = visit.edge;
      if (e == -1) {
        path_set(visit.state, false);
        path_.pop();
        continue;
      }
      visit.edge = first_->edges[e].next;
      const RegexEdge& edge = first_->edges[e];
      int ok = 1;
      if (class_kind(edge.kind))
        ok = program_edge_append(second_, source, edge);  // never a duplicate: no list walk
      else if (edge.kind != RE_EPSILON && visit.first_entry)
        ok = program_edge_add(second_, source, edge);
      if (!ok) {
        while (!path_.empty()) path_set(path_.pop().state, false);
        return 0;
      }
      // On a re-entry every other edge is a duplicate of one stored before.
      if (edge.kind != RE_EPSILON) continue;
      const int t = edge.target;
      if (on_path(t)) continue;
      if (entered(t) && !rewalk_useful(t)) continue;
      enter(t);
    }
    return 1;
  }

  void enter(int s) {
    path_.push(Visit{s, first_->edge_heads[s], !entered(s)});
    marks_[s] |= kEntered;
    path_set(s, true);
  }

  RegexProgram* first_;
  RegexProgram* second_;
  int n_;
  int words_;
  EdgesInto into_;  // the empty edges
  SmallBuffer<unsigned char, 512> marks_;
  SmallBuffer<int, 1024> ints_;
  int* seen_;   // per state: the generation that saw it
  int* stack_;  // room for every state once
  int generation_ = 0;
  SmallBuffer<std::uint64_t, 8> on_path_bits_;
  Bits static_reach_;
  std::vector<unsigned char> static_known_;
  // The walk's path: each state with the next edge of its list to try.
  struct Visit {
    int state;
    int edge;
    bool first_entry;
  };
  SmallStack<Visit> path_;
};

}  // namespace

int program_epsilon_eliminate_fast(int start, int end, RegexProgram* first, RegexProgram* second) {
  second->state_count = first->state_count;
  Eliminator eliminator(first, second);
  eliminator.accepting_mark(end);
  eliminator.entries_mark(start);
  eliminator.own_edges_copy();
  return eliminator.closures_copy();
}
