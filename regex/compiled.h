// The compiled pattern record and the compilation steps that the interface
// and the reference share.
#ifndef FLATTEN_REGEX_COMPILED_H
#define FLATTEN_REGEX_COMPILED_H

#include <cstdint>
#include <memory>

#include "regex/backref_plan.h"
#include "regex/engine_plan.h"
#include "regex/matcher_fast.h"
#include "regex/node.h"
#include "regex/program.h"

struct Regex {
  std::uint32_t min_length = 0;
  ProgramPtr program;  // holds its own string and set operands
  int start = 0;
  EnginePlan engines;  // which engine answers which call
  BackrefPlan plan;    // for the back-reference matcher
  ProgramShape shape;  // for the fast matcher, unless the walk answers all
  // A Regex serves one match at a time; this is that match's working space,
  // made at the first match that needs it and sized to the program.
  mutable std::unique_ptr<MatchScratch> scratch;
};

// The stages of a compilation. The interface and the reference differ in
// how they carry them out.
struct CompileStages {
  // Nodes may come from the pool, which outlives the tree.
  NodePtr (*parse)(const char* pattern, const char** end, int flags, int* error, NodePool* pool);
  int (*group_count)(const RegexNode* tree);
  std::uint32_t (*min_length)(const RegexNode* tree);
  int (*build)(const RegexNode* tree, RegexProgram* program, int* start, int* end);
  int (*eliminate)(int start, int end, RegexProgram* first, RegexProgram* second);
  // Whether dead states are dropped (without live back-references only,
  // whose walk's work bound counts steps through them too).
  bool prune;
};

// regex_compile with the given stages.
Regex* regex_compile_with(const char* pattern, int flags, int* error, const CompileStages& stages);

#endif  // FLATTEN_REGEX_COMPILED_H
