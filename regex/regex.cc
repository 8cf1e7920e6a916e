// The library's face: compilation (parse, count groups, construct, eliminate
// empty edges), release, the three match operations and the error texts.
// Compilation either gives a complete Regex or leaves nothing allocated.
// Compilation and matching take the polynomial paths; their results are
// those of the exhaustive versions in regex/reference/, which tests compare
// them with and the product does not link.
#include "regex/regex.h"

#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "regex/compiled.h"
#include "regex/epsilon_fast.h"
#include "regex/error.h"
#include "regex/key_set.h"
#include "regex/matcher_backref.h"
#include "regex/matcher_fast.h"
#include "regex/node.h"
#include "regex/program.h"
#include "regex/text_end.h"
#include "regex/token.h"

namespace {

Regex* compile(const char* pattern, int flags, int* error, const CompileStages& stages) {
  auto regex = std::make_unique<Regex>();
  const char* end = pattern;
  // The tree is needed only here: the kept program copies its operands.
  NodePool nodes;
  const NodePtr tree = stages.parse(pattern, &end, flags, error, &nodes);
  if (!tree) return nullptr;
  if (regex_token_peek(end) == RT_GROUP_CLOSE) {
    *error = REGEX_ERR_UNEXPECTED_GROUP_CLOSE;
    return nullptr;
  }
  if (stages.group_count(tree.get()) > REGEX_MAX_GROUPS) {
    *error = REGEX_ERR_TOO_MANY_GROUPS;
    return nullptr;
  }
  regex->min_length = stages.min_length(tree.get());
  ProgramPtr first = program_new(error);
  if (!first) return nullptr;
  int start = 0;
  int accept = 0;
  if (!stages.build(tree.get(), first.get(), &start, &accept)) {
    *error = REGEX_ERR_TOO_COMPLEX;
    return nullptr;
  }
  // Want of memory is error 1, like any other; only a program that does
  // not fit its limits is error 18.
  ProgramPtr second = program_new(error);
  if (!second) return nullptr;
  if (!stages.eliminate(start, accept, first.get(), second.get())) {
    *error = REGEX_ERR_TOO_COMPLEX;
    return nullptr;
  }
  first.reset();
  regex->start = start;
  // Dead states go, unless a live back-reference's walk counts its work
  // through them.
  bool prune = stages.prune;
  if (prune && program_has_backref(*second)) prune = !backref_plan_make(*second, start).live;
  regex->program = prune ? program_prune(*second, start, &regex->start) : program_compact(*second);
  if (!regex->program) {
    *error = REGEX_ERR_NO_MEMORY;
    return nullptr;
  }
  regex->plan = backref_plan_make(*regex->program, regex->start);
  regex->engines = engine_plan_make(*regex->program, regex->plan);
  if (regex->engines.ends != EnginePlan::kWalk)
    regex->shape = program_shape_make(*regex->program, regex->start,
                                      regex->engines.ends == EnginePlan::kAutomaton);
  return regex.release();
}

}  // namespace

Regex* regex_compile_with(const char* pattern, int flags, int* error, const CompileStages& stages) {
  *error = REGEX_ERR_NONE;
  if (!pattern) {
    *error = REGEX_ERR_NO_MEMORY;  // nothing to compile; no better code exists
    return nullptr;
  }
  try {
    return compile(pattern, flags, error, stages);
  } catch (const std::bad_alloc&) {
    *error = REGEX_ERR_NO_MEMORY;
    return nullptr;
  }
}

Regex* regex_compile(const char* pattern, int flags, int* error) {
  static constexpr CompileStages stages{regex_parse_alternation,        regex_node_group_count,
                                        regex_node_min_length,          program_build,
                                        program_epsilon_eliminate_fast, true};
  return regex_compile_with(pattern, flags, error, stages);
}

void regex_free(Regex* regex) {
  std::unique_ptr<Regex> owner(regex);
}

int regex_min_length(const Regex* regex) {
  return regex ? static_cast<int>(regex->min_length) : 0;
}

namespace {

// That the offset lies within the text is the caller's duty: checking it
// would mean reading the text before the offset on every call, which makes
// a loop over all matches quadratic. Debug builds check it all the same.
bool offset_inside([[maybe_unused]] const char* text, int offset) {
  assert(offset < 0 || std::memchr(text, 0, static_cast<std::size_t>(offset)) == nullptr);
  return offset >= 0;
}

// Where the walk's text ends: found as the walk meets it where the walk is
// the plan, so that a loop over every match reads the text once; measured
// at once where the walk stands in for the fast engines (which hand it a
// text too long for them, or tables that did not fit).
TextEnd walk_end(const Regex* regex, const char* text, int offset) {
  return regex->engines.ends == EnginePlan::kWalk ? TextEnd::at_nul(text, offset)
                                                  : TextEnd::measured(text, offset);
}

// The walks, one run per start position as the search rules are written:
// memoised for live back-references (what a path can reach then depends on
// what it captured), and otherwise, where the fast paths cannot answer
// (out of memory, a text too long for int offsets), the same walk.
int match_walk(const Regex* regex, int flags, const char* text, int offset, RegexCaptures* captures,
               MatchBudget& budget) {
  if (!regex || !text || !offset_inside(text, offset)) return -1;
  TextEnd text_end = walk_end(regex, text, offset);
  KeySet memo;
  const std::ptrdiff_t end = program_run_backref(*regex->program, regex->plan, flags, text, offset,
                                                 text_end, regex->start, captures, &memo, budget);
  return end < 0 ? -1 : static_cast<int>(end - offset);
}

int search_walk(const Regex* regex, int flags, const char* text, int offset, int* match_start,
                int* match_length, RegexCaptures* captures, MatchBudget& budget) {
  if (!regex || !text || !offset_inside(text, offset)) return 0;
  TextEnd text_end = walk_end(regex, text, offset);
  int start = 0;
  int end = 0;
  if (!program_search_backref(*regex->program, regex->plan, flags, text, offset, regex->min_length,
                              text_end, regex->start, &start, &end, captures, budget))
    return 0;
  *match_start = start;
  *match_length = end - start;
  return 1;
}

// The starts a search for the last match tries, 0 to *last; false when no
// start is left. That the length lies within the text is the caller's duty,
// checked in debug builds only: the search reads from the length down.
bool last_bounds(const Regex* regex, [[maybe_unused]] const char* text, int length, int* last) {
  if (!regex || !text || length < 0) return false;
  assert(std::memchr(text, 0, static_cast<std::size_t>(length)) == nullptr);
  const long long bound = static_cast<long long>(length) - regex->min_length;
  if (bound < 0) return false;
  *last = static_cast<int>(bound);
  return true;
}

// With the bounds of last_bounds.
int search_last_walk(const Regex* regex, int flags, const char* text, int last, int length,
                     int* match_start, int* match_length, RegexCaptures* captures,
                     MatchBudget& budget) {
  int start = 0;
  int end = 0;
  if (!program_search_last_backref(*regex->program, regex->plan, flags, text, last, length,
                                   regex->start, &start, &end, captures, budget))
    return 0;
  *match_start = start;
  *match_length = end - start;
  return 1;
}

// The fast matcher's working space, made at the first match: a pattern
// compiled and never matched costs no more than its program. Throws
// std::bad_alloc, as the fast paths do.
MatchScratch& scratch_of(const Regex* regex) {
  if (!regex->scratch) {
    auto made = std::make_unique<MatchScratch>();
    made->prepare(*regex->program, regex->shape);
    regex->scratch = std::move(made);
  }
  return *regex->scratch;
}

// The fast paths need no length: they stop at the text's NUL, and read no
// further than the match needs. They write no result before they have one.
int match_with(const Regex* regex, int flags, const char* text, int offset, RegexCaptures* captures,
               MatchBudget& budget) {
  if (regex && regex->engines.ends != EnginePlan::kWalk && text && offset_inside(text, offset)) {
    try {
      const std::ptrdiff_t end =
          program_match_fast(*regex->program, regex->shape, scratch_of(regex), flags, text, offset,
                             regex->start, captures);
      if (end != kFastTooLong) return end < 0 ? -1 : static_cast<int>(end - offset);
    } catch (const std::bad_alloc&) {
    }
  }
  return match_walk(regex, flags, text, offset, captures, budget);
}

int search_with(const Regex* regex, int flags, const char* text, int offset, int* match_start,
                int* match_length, RegexCaptures* captures, MatchBudget& budget) {
  if (!regex || regex->engines.ends == EnginePlan::kWalk || !text || !offset_inside(text, offset))
    return search_walk(regex, flags, text, offset, match_start, match_length, captures, budget);
  int start = 0;
  int end = 0;
  int found = 0;
  try {
    found = program_search_fast(*regex->program, regex->shape, scratch_of(regex), flags, text,
                                offset, regex->start, &start, &end, captures);
  } catch (const std::bad_alloc&) {
    found = static_cast<int>(kFastTooLong);
  }
  if (found == kFastTooLong)
    return search_walk(regex, flags, text, offset, match_start, match_length, captures, budget);
  if (!found) return 0;
  // Starts are tried only while the minimum length still fits in the text;
  // a match is never shorter than that, so the one found is one of them.
  assert(static_cast<std::uint32_t>(end - start) >= regex->min_length);
  *match_start = start;
  *match_length = end - start;
  return 1;
}

// Where every match ends at the text's end, the search reads down from
// there; else it is the search without the length.
int search_length_with(const Regex* regex, int flags, const char* text, int length, int offset,
                       int* match_start, int* match_length, RegexCaptures* captures,
                       MatchBudget& budget) {
  if (regex && text && offset_inside(text, offset) && offset <= length &&
      engine_plan_from_end(regex->engines, *regex->program, regex->start)) {
    assert(std::memchr(text + offset, 0, static_cast<std::size_t>(length - offset)) == nullptr &&
           text[length] == 0);
    int start = 0;
    int end = 0;
    int found = 0;
    try {
      found =
          program_search_from_end_fast(*regex->program, regex->shape, scratch_of(regex), flags,
                                       text, offset, length, regex->start, &start, &end, captures);
    } catch (const std::bad_alloc&) {
      found = static_cast<int>(kFastTooLong);
    }
    if (found == 0) return 0;
    if (found == 1) {
      *match_start = start;
      *match_length = end - start;
      return 1;
    }
  }
  return search_with(regex, flags, text, offset, match_start, match_length, captures, budget);
}

int search_last_with(const Regex* regex, int flags, const char* text, int length, int* match_start,
                     int* match_length, RegexCaptures* captures, MatchBudget& budget) {
  int last = 0;
  if (!last_bounds(regex, text, length, &last)) return 0;
  if (regex->engines.ends == EnginePlan::kWalk)
    return search_last_walk(regex, flags, text, last, length, match_start, match_length, captures,
                            budget);
  int start = 0;
  int end = 0;
  try {
    if (!program_search_last_fast(*regex->program, regex->shape, scratch_of(regex), flags, text,
                                  last, length, regex->start, &start, &end, captures))
      return 0;
  } catch (const std::bad_alloc&) {
    return search_last_walk(regex, flags, text, last, length, match_start, match_length, captures,
                            budget);
  }
  *match_start = start;
  *match_length = end - start;
  return 1;
}

// One operation with the work bound as budget; *status says whether it ran
// out.
template <typename Operation>
int bounded(int* status, Operation operation) {
  MatchBudget budget(REGEX_WORK_BOUND);
  const int result = operation(budget);
  *status = budget.spent() ? REGEX_GAVE_UP : REGEX_COMPLETE;
  return result;
}

}  // namespace

int regex_match(const Regex* regex, int flags, const char* text, int offset,
                RegexCaptures* captures) {
  MatchBudget budget = MatchBudget::unbounded();
  return match_with(regex, flags, text, offset, captures, budget);
}

int regex_search(const Regex* regex, int flags, const char* text, int offset, int* match_start,
                 int* match_length, RegexCaptures* captures) {
  MatchBudget budget = MatchBudget::unbounded();
  return search_with(regex, flags, text, offset, match_start, match_length, captures, budget);
}

int regex_search_length(const Regex* regex, int flags, const char* text, int length, int offset,
                        int* match_start, int* match_length, RegexCaptures* captures) {
  MatchBudget budget = MatchBudget::unbounded();
  return search_length_with(regex, flags, text, length, offset, match_start, match_length, captures,
                            budget);
}

int regex_search_last(const Regex* regex, int flags, const char* text, int length, int* match_start,
                      int* match_length, RegexCaptures* captures) {
  MatchBudget budget = MatchBudget::unbounded();
  return search_last_with(regex, flags, text, length, match_start, match_length, captures, budget);
}

int regex_match_bounded(const Regex* regex, int flags, const char* text, int offset,
                        RegexCaptures* captures, int* status) {
  return bounded(status, [&](MatchBudget& budget) {
    return match_with(regex, flags, text, offset, captures, budget);
  });
}

int regex_search_bounded(const Regex* regex, int flags, const char* text, int offset,
                         int* match_start, int* match_length, RegexCaptures* captures,
                         int* status) {
  return bounded(status, [&](MatchBudget& budget) {
    return search_with(regex, flags, text, offset, match_start, match_length, captures, budget);
  });
}

int regex_search_length_bounded(const Regex* regex, int flags, const char* text, int length,
                                int offset, int* match_start, int* match_length,
                                RegexCaptures* captures, int* status) {
  return bounded(status, [&](MatchBudget& budget) {
    return search_length_with(regex, flags, text, length, offset, match_start, match_length,
                              captures, budget);
  });
}

int regex_search_last_bounded(const Regex* regex, int flags, const char* text, int length,
                              int* match_start, int* match_length, RegexCaptures* captures,
                              int* status) {
  return bounded(status, [&](MatchBudget& budget) {
    return search_last_with(regex, flags, text, length, match_start, match_length, captures,
                            budget);
  });
}

const char* regex_error_text(int code) {
  static const char* const messages[REGEX_ERR_LAST + 1] = {
      nullptr,
      "out of memory",
      "unfinished sub-expression",
      "unexpected range specifier '-'",
      "unfinished range specification",
      "unfinished character class",
      "unexpected ']'",
      "unexpected ')'",
      "unexpected '?'",
      "unexpected '+'",
      "unexpected '*'",
      "unexpected '{'",
      "unexpected '}'",
      "bad minimum in counted repetition",
      "bad maximum in counted repetition",
      "unfinished counted repetition",
      "bad counted repetition",
      "too many sub-expressions",
      "too complex",
      "POSIX collating symbols not supported",
      "POSIX equivalence classes not supported",
      "bad POSIX character class",
      "bad '\\' in substitution string",
      "bad backreference in substitution string",
      "substituted string is too long",
      "bad EBCDIC character class range",
  };
  if (code < REGEX_ERR_NONE || code > REGEX_ERR_LAST) return "unknown error";
  return messages[code];
}
