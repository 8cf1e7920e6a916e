/*
 * Picks a compiled program's engine up front and, when first asked, finds by a spread over its
 * edges whether matches can end only at the text's end.
 */
#include "regex/engine_plan.h"

#include <vector>

#include "regex/lazy_dfa.h"

namespace {

// Whether every path from the start to an accepting state takes a "$"
// test: the states reached without one, spread from the start.
bool matches_end_at_text_end(const RegexProgram& program, int start_state) {
  std::vector<unsigned char> reached(static_cast<std::size_t>(program.state_count), 0);
  std::vector<int> stack{start_state};
  reached[start_state] = 1;
  while (!stack.empty()) {
    const int u = stack.back();
    stack.pop_back();
    if (program.state_flags[u] & RS_ACCEPT) return false;
    for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next) {
      const RegexEdge& edge = program.edges[e];
      // A skipped "$" edge leaves its target unmarked, so another path may still reach it: in a|a$
      // the plain a gets to acceptance and the answer is false.
      if (edge.kind == RE_TEXT_END || edge.kind == RE_BACKREF || reached[edge.target]) continue;
      reached[edge.target] = 1;
      stack.push_back(edge.target);
    }
  }
  return true;
}

}  // namespace

EnginePlan engine_plan_make(const RegexProgram& program, const BackrefPlan& backrefs) {
  EnginePlan plan;
  if (backrefs.live)
    plan.ends = EnginePlan::kWalk;
  else if (dfa_program_fits(program))
    plan.ends = EnginePlan::kAutomaton;
  else
    plan.ends = EnginePlan::kPasses;
  return plan;
}

bool engine_plan_from_end(const EnginePlan& plan, const RegexProgram& program, int start_state) {
  // The first call stores 0 or 1 and later calls ignore start_state; without kAutomaton the answer
  // is 0 and no spread runs.
  if (plan.from_end < 0)
    plan.from_end =
        plan.ends == EnginePlan::kAutomaton && matches_end_at_text_end(program, start_state);
  return plan.from_end != 0;
}
