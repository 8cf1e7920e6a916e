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
  reads_find(p, levels_find(p, start), plan);
  plan.caps.assign(plan.reads.size(), 0);
  for (std::size_t level = 0; level < plan.reads.size(); ++level)
    for (int g = 0; g < REGEX_MAX_CAPTURES; ++g)
      if (plan.reads[level] & (1u << g)) plan.caps[level] = static_cast<std::uint8_t>(g + 1);
  if (!plan.live) return plan;
  zero_reach_find(p, plan);
  reverse_lists_make(p, plan);
  return plan;
}
