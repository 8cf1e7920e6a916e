// What the back-reference matcher works out once per compiled pattern: the
// group level of each state, which back-references can ever match, which
// capture pairs each level's back-references read, the zero-width edges
// each state can reach, which of their marks can still matter, and the
// edge lists in reverse order.
#ifndef FLATTEN_REGEX_BACKREF_PLAN_H
#define FLATTEN_REGEX_BACKREF_PLAN_H

#include <cstdint>
#include <vector>

#include "regex/prefilter.h"
#include "regex/program.h"

// Levels are numbered by the first state inside the group (the target of
// its open edges); the root level is the program's state count.
struct BackrefPlan {
  bool live = false;            // some back-reference edge can match
  int root = 0;                 // number of the root level
  std::vector<bool> edge_live;  // per edge, false for dead back-references; empty without any
  std::vector<std::uint16_t>
      reads;  // per level: bit g when a live «\g+1» there reads pair g; as above
  std::vector<std::uint8_t> caps;  // per level: 1 + the highest pair read, 0 for none
  std::vector<int> zero_start;     // per state, into zero_edge; one more at the end
  std::vector<int> zero_edge;      // guarded edges reachable without consuming, ascending
  // Per zero_edge entry: the mark never matters from this state (a path
  // back to the edge passes a group's only way out, which the edge needs
  // again to get anywhere).
  std::vector<bool> zero_idle;
  // Per edge: the level a group close leaves, -1 for other edges.
  std::vector<int> closes;
  // Per edge: the mark stops mattering once every close of one of the
  // groups from idle_inner out to idle_outer (levels, innermost first)
  // that the state reaches is marked; -1 when no group qualifies.
  std::vector<int> idle_inner;
  std::vector<int> idle_outer;
  std::vector<int> level_parent;  // per level, -1 for the root and levels no path reaches
  std::vector<int> reverse_head;  // per state: the list's last edge
  std::vector<int> reverse_next;  // per edge: the one before it in its list
  // Where a match can begin, for searches without a work bound (a bounded
  // one charges every start's walk, so it tries them all).
  Prefilter first;
};

// A back-reference is dead when, on every path to it, fewer groups of its
// level can have closed than its number needs; it never matches. A program
// whose back-references are all dead matches as one without any.
BackrefPlan backref_plan_make(const RegexProgram& program, int start);

#endif  // FLATTEN_REGEX_BACKREF_PLAN_H
