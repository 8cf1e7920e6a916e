// Matching programs with back-references: the exhaustive walk of
// program_run, with a memory of the configurations it has walked, so that
// no configuration is walked twice. A configuration is what decides the
// rest of a walk: the state, the position, the guard marks still reachable
// there and the capture values the live back-references may read.
#ifndef FLATTEN_REGEX_MATCHER_BACKREF_H
#define FLATTEN_REGEX_MATCHER_BACKREF_H

#include <cstddef>
#include <cstdint>
#include <limits>

#include "regex/backref_plan.h"
#include "regex/key_set.h"
#include "regex/program.h"
#include "regex/regex.h"
#include "regex/text_end.h"

// Work one operation may do: roughly one unit per step of the walk. An
// unbounded budget never runs out.
class MatchBudget {
 public:
  static MatchBudget unbounded() {
    MatchBudget budget(std::numeric_limits<long long>::max());
    budget.bounded_ = false;
    return budget;
  }
  explicit MatchBudget(long long units) : left_(units) {}
  bool bounded() const { return bounded_; }
  bool spend(long long units) {
    left_ -= units;
    return left_ >= 0;
  }
  bool spent() const { return left_ < 0; }
  long long left() const { return left_; }

 private:
  long long left_;
  bool bounded_ = true;
};

// As program_run, with the limit at the text's end as `end` finds it (the
// end may be kept for further runs on the same text). `memo` holds the
// configurations walked so far; a caller may keep it from a run that found
// nothing for the next run with the same text and limit, and must clear it
// after a run that found an end. With no memo the walk is exhaustive. When
// the budget runs out the run stops and gives -1 with the captures
// untouched; budget.spent() tells the two apart. A text that `end` finds
// too long for int positions gives -1 as well.
std::ptrdiff_t program_run_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                                   const char* text, int start, TextEnd& end, int start_state,
                                   RegexCaptures* captures, KeySet* memo, MatchBudget& budget);
// As above with the limit given.
std::ptrdiff_t program_run_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                                   const char* text, std::ptrdiff_t start, std::ptrdiff_t limit,
                                   int start_state, RegexCaptures* captures, KeySet* memo,
                                   MatchBudget& budget);

// As program_search_fast, trying starts only while `min_length` characters
// still fit in the text before `end` (and without a bound only where the
// plan's prefilter lets a match begin), and program_search_last_fast; 0
// with nothing changed also when the budget runs out or the text is too
// long.
int program_search_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                           const char* text, int first, std::uint32_t min_length, TextEnd& end,
                           int start_state, int* match_start, int* match_end,
                           RegexCaptures* captures, MatchBudget& budget);
int program_search_last_backref(const RegexProgram& program, const BackrefPlan& plan, int flags,
                                const char* text, int last, int limit, int start_state,
                                int* match_start, int* match_end, RegexCaptures* captures,
                                MatchBudget& budget);

#endif  // FLATTEN_REGEX_MATCHER_BACKREF_H
