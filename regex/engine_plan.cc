#include "regex/engine_plan.h"

#include "regex/lazy_dfa.h"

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
