// Group levels come from one walk of the program from its start: an open
// edge enters the level of its target, a close edge returns to the level
// that opened it. Construction nests groups properly, so every state has
// one level and every close edge leaves a group.
#include "regex/backref_plan.h"

#include <algorithm>
#include <cassert>
#include <deque>

namespace {

constexpr int kUnknown = -1;
constexpr int kMany = 1 << 20;  // more closes than any back-reference needs

struct Levels {
  std::vector<int> of_state;  // kUnknown for states no path reaches
  std::vector<int> parent;    // per level
};

Levels levels_find(const RegexProgram& p, int start) {
  const int n = p.state_count;
  Levels levels{std::vector<int>(n, kUnknown), std::vector<int>(n + 1, kUnknown)};
  std::deque<int> queue{start};
  levels.of_state[start] = n;
  while (!queue.empty()) {
    const int s = queue.front();
    queue.pop_front();
    const int level = levels.of_state[s];
    for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next) {
      const RegexEdge& edge = p.edges[e];
      int next = level;
      if (edge.kind == RE_GROUP_OPEN) {
        next = edge.target;
        if (levels.parent[next] == kUnknown) levels.parent[next] = level;
        assert(levels.parent[next] == level);
      } else if (edge.kind == RE_GROUP_CLOSE) {
        assert(level != n);
        next = levels.parent[level];
      }
      if (levels.of_state[edge.target] == kUnknown) {
        levels.of_state[edge.target] = next;
        queue.push_back(edge.target);
      }
      assert(levels.of_state[edge.target] == next);
    }
  }
  return levels;
}

// For each group: the states of its parent's level that a path can reach
// after the group closed, passing whole through groups nested there.
class AfterClose {
 public:
  AfterClose(const RegexProgram& p, const Levels& levels) : p_(p), levels_(levels) {
    const int n = p.state_count;
    close_targets_.resize(n + 1);
    for (int s = 0; s < n; ++s) {
      const int level = levels.of_state[s];
      if (level == kUnknown) continue;
      for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next)
        if (p.edges[e].kind == RE_GROUP_CLOSE) close_targets_[level].push_back(p.edges[e].target);
    }
  }

  std::vector<bool> reach(int group) const {
    std::vector<bool> seen(p_.state_count, false);
    std::vector<int> todo = close_targets_[group];
    for (const int t : todo) seen[t] = true;
    while (!todo.empty()) {
      const int s = todo.back();
      todo.pop_back();
      for (int e = p_.edge_heads[s]; e != -1; e = p_.edges[e].next) {
        const RegexEdge& edge = p_.edges[e];
        if (edge.kind == RE_GROUP_CLOSE) continue;  // leaves the level
        const std::vector<int> single{edge.target};
        const std::vector<int>& next =
            edge.kind == RE_GROUP_OPEN ? close_targets_[edge.target] : single;
        for (const int t : next)
          if (!seen[t] && levels_.of_state[t] == levels_.of_state[s]) {
            seen[t] = true;
            todo.push_back(t);
          }
      }
    }
    return seen;
  }

 private:
  const RegexProgram& p_;
  const Levels& levels_;
  std::vector<std::vector<int>> close_targets_;  // per group
};

// Marks dead back-references and records what the live ones read.
void reads_find(const RegexProgram& p, const Levels& levels, BackrefPlan& plan) {
  const int n = p.state_count;
  const AfterClose after(p, levels);
  std::vector<std::vector<bool>> reached(n);
  std::vector<int> closes_max(n, 0);  // per group: how often it may close in one pass of its level
  for (int g = 0; g < n; ++g) {
    if (levels.parent[g] == kUnknown) continue;
    reached[g] = after.reach(g);
    closes_max[g] = 1;
    for (int s = 0; s < n; ++s)
      for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next)
        if (p.edges[e].kind == RE_GROUP_OPEN && p.edges[e].target == g && reached[g][s])
          closes_max[g] = kMany;
  }
  for (int s = 0; s < n; ++s) {
    const int level = levels.of_state[s];
    if (level == kUnknown) continue;
    for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next) {
      if (p.edges[e].kind != RE_BACKREF) continue;
      int closed = 0;
      for (int g = 0; g < n; ++g)
        if (levels.parent[g] == level && reached[g][s])
          closed = std::min(kMany, closed + closes_max[g]);
      const int group = p.edges[e].operand.group;
      plan.edge_live[e] = group < closed;
      if (!plan.edge_live[e]) continue;
      plan.live = true;
      plan.reads[level] |= static_cast<std::uint16_t>(1u << group);
    }
  }
}

void zero_reach_find(const RegexProgram& p, BackrefPlan& plan) {
  const int n = p.state_count;
  plan.zero_start.assign(1, 0);
  std::vector<int> seen_state(n, -1);
  std::vector<int> todo;
  std::vector<int> found;
  for (int s = 0; s < n; ++s) {
    found.clear();
    todo.assign(1, s);
    seen_state[s] = s;
    while (!todo.empty()) {
      const int u = todo.back();
      todo.pop_back();
      for (int e = p.edge_heads[u]; e != -1; e = p.edges[e].next) {
        const RegexEdge& edge = p.edges[e];
        if (edge.kind < RE_TEXT_START || !plan.edge_live[e]) continue;  // consuming and empty kinds
        found.push_back(e);
        if (seen_state[edge.target] != s) {
          seen_state[edge.target] = s;
          todo.push_back(edge.target);
        }
      }
    }
    std::sort(found.begin(), found.end());
    plan.zero_edge.insert(plan.zero_edge.end(), found.begin(), found.end());
    plan.zero_start.push_back(static_cast<int>(plan.zero_edge.size()));
  }
}

// What a zero-width walk from one state can do inside each group around
// it: stage i is the i-th level out from the state's own, and a walk of
// stage i may leave the inner levels but not that one. Only guarded edges
// that can pass are followed; a consuming edge met makes the stage
// productive.
struct Stage {
  bool productive;    // a consuming edge is reachable
  std::uint8_t ways;  // distinct closes of the level reachable, 2 for more
};

class Outwards {
 public:
  Outwards(const RegexProgram& p, const Levels& levels, const BackrefPlan& plan)
      : p_(p), levels_(levels), plan_(plan), stage_of_(p.state_count, -1) {}

  // The stages from t, innermost first; stage_of(u) afterwards tells the
  // first stage that reaches u, -1 for none.
  std::vector<Stage> walk(int t) {
    for (const int u : touched_) stage_of_[u] = -1;
    touched_.clear();
    std::vector<Stage> stages;
    int level = levels_.of_state[t];
    int stage = 0;
    bool productive = false;
    std::vector<int> todo;
    std::vector<int> held;  // closes of the level of this stage
    reach(t, stage, todo);
    for (;;) {
      while (!todo.empty()) {
        const int u = todo.back();
        todo.pop_back();
        for (int e = p_.edge_heads[u]; e != -1; e = p_.edges[e].next) {
          const RegexEdge& edge = p_.edges[e];
          if (edge.kind < RE_TEXT_START) {
            productive = true;
            continue;
          }
          if (!plan_.edge_live[e]) continue;
          if (edge.kind == RE_GROUP_CLOSE && levels_.of_state[u] == level)
            held.push_back(e);
          else
            reach(edge.target, stage, todo);
        }
      }
      const std::uint8_t ways = static_cast<std::uint8_t>(std::min<std::size_t>(held.size(), 2));
      stages.push_back(Stage{productive, ways});
      if (level == static_cast<int>(levels_.parent.size()) - 1) break;  // the root
      level = levels_.parent[level];
      ++stage;
      for (const int e : held) reach(p_.edges[e].target, stage, todo);
      held.clear();
    }
    return stages;
  }
  int stage_of(int u) const { return stage_of_[u]; }

 private:
  void reach(int u, int stage, std::vector<int>& todo) {
    if (stage_of_[u] != -1) return;
    stage_of_[u] = stage;
    touched_.push_back(u);
    todo.push_back(u);
  }

  const RegexProgram& p_;
  const Levels& levels_;
  const BackrefPlan& plan_;
  std::vector<int> stage_of_;
  std::vector<int> touched_;
};

// Which marks cannot change the rest of a walk. Take a group G with a
// zero-width edge e inside it, from whose target no consuming edge is
// reachable without leaving G, and a walk at position p. A walk that
// (re)opens G at p finds every pair of every level inside G empty, so its
// back-references there consume nothing either: once it takes e at p it
// stays at p inside G and gets nowhere unless it closes G at p. Hence:
// (a) when the walk has already closed G at p and every close of G it can
//     reach is marked, the walk cannot leave such an occurrence (a close it
//     could take again is itself such an edge of an outer group, and the
//     argument repeats outwards), and e's mark changes nothing;
// (b) when the walk is inside G and cannot reach e's source without
//     closing G, and e leads to one single close c of G: the walk took e
//     at p in an occurrence that it either left through c, which is marked
//     now, or is still in, and then c is the only close it can take from
//     here. Either way a walk that takes e at p again cannot close G
//     after it: again e's mark changes nothing.
// Dropping such marks leaves every path that records an end, in the same
// order, so configurations that differ only in them walk alike.
void idle_marks_find(const RegexProgram& p, const Levels& levels, BackrefPlan& plan) {
  const int n = p.state_count;
  const int root = n;
  std::vector<int> depth(n + 1, 0);
  plan.level_parent.assign(n + 1, -1);
  for (int level = 0; level < n; ++level) {
    if (levels.parent[level] == kUnknown) continue;
    plan.level_parent[level] = levels.parent[level];
    for (int l = level; l != root; l = levels.parent[l]) ++depth[level];
  }
  std::vector<int> source(p.edge_count, -1);
  for (int s = 0; s < n; ++s)
    for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next) source[e] = s;
  Outwards outwards(p, levels, plan);
  std::vector<std::vector<Stage>> stages(n);
  for (int s = 0; s < n; ++s)
    if (levels.of_state[s] != kUnknown) stages[s] = outwards.walk(s);
  // The stage of `state` that stays inside `level`, which holds it.
  const auto stage_in = [&](int state, int level) {
    return stages[state][depth[levels.of_state[state]] - depth[level]];
  };
  plan.closes.assign(p.edge_count, -1);
  plan.idle_inner.assign(p.edge_count, -1);
  plan.idle_outer.assign(p.edge_count, -1);
  for (int e = 0; e < p.edge_count; ++e) {
    const RegexEdge& edge = p.edges[e];
    if (source[e] < 0 || levels.of_state[source[e]] == kUnknown) continue;
    if (edge.kind < RE_TEXT_START || !plan.edge_live[e]) continue;
    int level = levels.of_state[source[e]];
    if (edge.kind == RE_GROUP_CLOSE) {
      plan.closes[e] = level;
      level = levels.parent[level];
    }
    for (; level != root && !stage_in(edge.target, level).productive;
         level = levels.parent[level]) {
      if (plan.idle_inner[e] < 0) plan.idle_inner[e] = level;
      plan.idle_outer[e] = level;
    }
  }
  // An edge is in G's set when G lies on its chain from idle_inner out.
  const auto idle_in = [&](int e, int level) {
    if (plan.idle_inner[e] < 0 || depth[level] < depth[plan.idle_outer[e]]) return false;
    return depth[level] <= depth[plan.idle_inner[e]];
  };
  plan.zero_idle.assign(plan.zero_edge.size(), false);
  for (int s = 0; s < n; ++s) {
    if (levels.of_state[s] == kUnknown || plan.zero_start[s] == plan.zero_start[s + 1]) continue;
    outwards.walk(s);
    for (int i = plan.zero_start[s]; i < plan.zero_start[s + 1]; ++i) {
      const int e = plan.zero_edge[i];
      const int from = source[e];
      int level = levels.of_state[s];
      for (std::size_t stage = 0; level != root; ++stage, level = levels.parent[level]) {
        // e's source inside the level: its chain of levels passes it.
        int l = levels.of_state[from];
        while (depth[l] > depth[level]) l = levels.parent[l];
        if (l != level || outwards.stage_of(from) <= static_cast<int>(stage)) continue;
        if (!idle_in(e, level)) continue;
        if (stage_in(p.edges[e].target, level).ways > 1) continue;
        plan.zero_idle[i] = true;
        break;
      }
    }
  }
}

void reverse_lists_make(const RegexProgram& p, BackrefPlan& plan) {
  plan.reverse_head.assign(p.state_count, -1);
  plan.reverse_next.assign(p.edge_count, -1);
  for (int s = 0; s < p.state_count; ++s)
    for (int e = p.edge_heads[s]; e != -1; e = p.edges[e].next) {
      plan.reverse_next[e] = plan.reverse_head[s];
      plan.reverse_head[s] = e;
    }
}

}  // namespace

BackrefPlan backref_plan_make(const RegexProgram& p, int start) {
  BackrefPlan plan;
  plan.root = p.state_count;
  // Without back-reference edges nothing reads the tables: a pattern keeps none.
  if (!program_has_backref(p)) return plan;
  plan.edge_live.assign(p.edge_count, true);
  plan.reads.assign(p.state_count + 1, 0);
  const Levels levels = levels_find(p, start);
  reads_find(p, levels, plan);
  plan.caps.assign(plan.reads.size(), 0);
  for (std::size_t level = 0; level < plan.reads.size(); ++level)
    for (int g = 0; g < REGEX_MAX_CAPTURES; ++g)
      if (plan.reads[level] & (1u << g)) plan.caps[level] = static_cast<std::uint8_t>(g + 1);
  if (!plan.live) return plan;
  zero_reach_find(p, plan);
  idle_marks_find(p, levels, plan);
  reverse_lists_make(p, plan);
  plan.first = prefilter_make(p, start);
  return plan;
}
