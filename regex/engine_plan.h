// The one place that decides which engine answers each kind of call on a
// compiled pattern. regex_compile works the plan out once; the entry points
// of regex.cc and the fast matcher only read it. regex/README.md tells how
// a call flows from it to an engine.
#ifndef FLATTEN_REGEX_ENGINE_PLAN_H
#define FLATTEN_REGEX_ENGINE_PLAN_H

#include "regex/backref_plan.h"
#include "regex/program.h"

struct EnginePlan {
  enum Ends : unsigned char {
    kWalk,       // live back-references: the memoised walk answers every call
    kAutomaton,  // the lazy automaton finds ends; the passes the first start
    kPasses,     // the automaton's tables would be too large: the passes alone
  };
  // What finds the end of a match anchored at a position (regex_match) and
  // the first end of a search (regex_search). The match that ends last
  // (regex_search_last) comes from the backward pass unless kWalk, and
  // captures from the replay over the match unless kWalk, whatever the
  // program: its rows come from the automaton of live sets (live_sets.h)
  // once the pattern has asked for captures before or over a long match.
  // With kAutomaton, a search's start comes from the reversed automaton run
  // down from the first end.
  Ends ends = kWalk;
  // Whether every match ends at the text's end (engine_plan_from_end):
  // -1 until a search told the text's length first asks, since most
  // patterns never meet one and compilation stays as quick as it was.
  mutable signed char from_end = -1;
};

EnginePlan engine_plan_make(const RegexProgram& program, const BackrefPlan& backrefs);

// With kAutomaton, whether every match ends at the text's end (no accepting
// state is reached without a "$" test, after which nothing is read): a
// search told the text's length (regex_search_length) then reads backwards
// from there with the reversed automaton instead of forwards to it.
bool engine_plan_from_end(const EnginePlan& plan, const RegexProgram& program, int start_state);

#endif  // FLATTEN_REGEX_ENGINE_PLAN_H
