// Comparisons of what two compilations or two matches gave, as text that
// is empty or equal exactly when they agree. Used by the differential test
// and the fuzz target.
#ifndef FLATTEN_TESTS_REGEX_PROGRAM_COMPARE_H
#define FLATTEN_TESTS_REGEX_PROGRAM_COMPARE_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "regex/compiled.h"
#include "regex/key_set.h"
#include "regex/matcher_backref.h"
#include "regex/matcher_fast.h"
#include "regex/node.h"
#include "regex/program.h"
#include "regex/reference/compile.h"
#include "regex/reference/exhaustive.h"
#include "regex/reference/matcher.h"
#include "regex/reference/recursive.h"
#include "regex/regex.h"
#include "tests/regex/tree_text.h"

// After a match only the count and the first `count` pairs mean anything
// (the walk may leave pairs of earlier records beyond them); after none the
// record must be untouched.
inline std::string captures_text(const RegexCaptures& c, bool found) {
  const int shown = found && c.count >= 0 && c.count <= REGEX_MAX_CAPTURES ? c.count : 9;
  std::string s = std::to_string(c.count) + ":";
  for (int i = 0; i < shown; ++i)
    s += " " + std::to_string(c.pairs[i].start) + "," + std::to_string(c.pairs[i].length);
  return s;
}

// Filled alike on both sides, so that any pair written on one side only, or
// a count left unwritten, shows as a difference.
inline RegexCaptures poisoned() {
  RegexCaptures c;
  c.count = -7;
  for (int i = 0; i < REGEX_MAX_CAPTURES; ++i) c.pairs[i] = RegexCapturePair{-100 - i, 100 + i};
  return c;
}

// One operation's result on both sides: the return value, the start and
// length where there are any, and the captures when it found something.
inline std::string outcome_text(long long result, int start, int length, const RegexCaptures& c,
                                bool found) {
  return std::to_string(result) + " at " + std::to_string(start) + "+" + std::to_string(length) +
         " captures " + captures_text(c, found);
}

inline std::string outcomes_differ(const char* what, const std::string& fast,
                                   const std::string& reference) {
  return fast == reference ? ""
                           : std::string(what) + ": " + fast + " but the reference " + reference;
}

// The interface's match, search and search for the last match from
// `offset` (which doubles as the length given to the last-match search),
// fast paths on `regex` against reference walks on `reference` (the same
// pattern compiled by the reference, dead states and all, or `regex`
// itself); empty when they agree.
inline std::string interface_difference(const Regex* regex, const Regex* reference, int flags,
                                        const char* text, int offset) {
  RegexCaptures a = poisoned();
  RegexCaptures b = poisoned();
  int end = regex_match(regex, flags, text, offset, &a);
  int other = regex_match_reference(reference, flags, text, offset, &b);
  std::string difference = outcomes_differ("match", outcome_text(end, 0, 0, a, end >= 0),
                                           outcome_text(other, 0, 0, b, other >= 0));
  if (!difference.empty()) return difference;
  end = regex_match(regex, flags, text, offset, nullptr);
  other = regex_match_reference(reference, flags, text, offset, nullptr);
  if (end != other)
    return "match without captures: " + std::to_string(end) + " but " + std::to_string(other);

  int sa = -5, la = -5, sb = -5, lb = -5;
  a = poisoned();
  b = poisoned();
  int found = regex_search(regex, flags, text, offset, &sa, &la, &a);
  int found_too = regex_search_reference(reference, flags, text, offset, &sb, &lb, &b);
  difference = outcomes_differ("search", outcome_text(found, sa, la, a, found),
                               outcome_text(found_too, sb, lb, b, found_too));
  if (!difference.empty()) return difference;

  // The same search told the text's length, which ends-anchored patterns
  // answer from the end.
  sa = la = -5;
  a = poisoned();
  const int length = static_cast<int>(std::strlen(text));
  found = regex_search_length(regex, flags, text, length, offset, &sa, &la, &a);
  difference = outcomes_differ("search with the length", outcome_text(found, sa, la, a, found),
                               outcome_text(found_too, sb, lb, b, found_too));
  if (!difference.empty()) return difference;

  sa = la = sb = lb = -5;
  a = poisoned();
  b = poisoned();
  found = regex_search_last(regex, flags, text, offset, &sa, &la, &a);
  found_too = regex_search_last_reference(reference, flags, text, offset, &sb, &lb, &b);
  return outcomes_differ("search last", outcome_text(found, sa, la, a, found),
                         outcome_text(found_too, sb, lb, b, found_too));
}

inline std::string interface_difference(const Regex* regex, int flags, const char* text,
                                        int offset) {
  return interface_difference(regex, regex, flags, text, offset);
}

// A run straight on a program without back-references, from `offset` with
// ends up to `limit`, fast against exhaustive; empty when they agree.
inline std::string run_difference(const Regex* regex, int flags, const char* text, int offset,
                                  int limit) {
  const RegexProgram& program = regex_program_of(regex);
  const int start_state = regex_start_of(regex);
  RegexCaptures a = poisoned();
  RegexCaptures b = poisoned();
  const std::ptrdiff_t end = program_run_fast(program, flags, text, offset, limit, start_state, &a);
  const std::ptrdiff_t other = program_run(program, flags, text, offset, limit, start_state, &b);
  std::string difference = outcomes_differ("run", outcome_text(end, 0, 0, a, end >= 0),
                                           outcome_text(other, 0, 0, b, other >= 0));
  if (!difference.empty()) return difference;
  // The passes alone, as for a program too large for the automaton.
  const ProgramShape shape = program_shape_make(program, start_state, false);
  MatchScratch scratch;
  scratch.prepare(program, shape);
  a = poisoned();
  const std::ptrdiff_t passes =
      program_run_fast(program, shape, scratch, flags, text, offset, limit, start_state, &a);
  return outcomes_differ("run by the passes", outcome_text(passes, 0, 0, a, passes >= 0),
                         outcome_text(other, 0, 0, b, other >= 0));
}

// On texts too long for the reference: the interface's own automaton
// against the passes alone, for the anchored match and the search from
// `offset` (also told the text's length), captures and all. Empty when they agree, or for patterns
// the walk answers.
inline std::string engines_difference(const Regex* regex, int flags, const char* text, int offset) {
  if (regex->engines.ends != EnginePlan::kAutomaton) return "";
  const RegexProgram& program = *regex->program;
  const ProgramShape passes = program_shape_make(program, regex->start, false);
  MatchScratch scratch;
  scratch.prepare(program, passes);
  if (!regex->scratch) {
    regex->scratch = std::make_unique<MatchScratch>();
    regex->scratch->prepare(program, regex->shape);
  }
  MatchScratch& own = *regex->scratch;
  RegexCaptures a = poisoned();
  RegexCaptures b = poisoned();
  const std::ptrdiff_t end =
      program_match_fast(program, regex->shape, own, flags, text, offset, regex->start, &a);
  const std::ptrdiff_t other =
      program_match_fast(program, passes, scratch, flags, text, offset, regex->start, &b);
  std::string difference = outcomes_differ("automaton match", outcome_text(end, 0, 0, a, end >= 0),
                                           outcome_text(other, 0, 0, b, other >= 0));
  if (!difference.empty()) return difference;
  int sa = -5, ea = -5, sb = -5, eb = -5;
  a = poisoned();
  b = poisoned();
  const int found = program_search_fast(program, regex->shape, own, flags, text, offset,
                                        regex->start, &sa, &ea, &a);
  const int found_too = program_search_fast(program, passes, scratch, flags, text, offset,
                                            regex->start, &sb, &eb, &b);
  difference = outcomes_differ("automaton search", outcome_text(found, sa, ea, a, found == 1),
                               outcome_text(found_too, sb, eb, b, found_too == 1));
  if (!difference.empty()) return difference;
  // Told the length, an end-anchored pattern's search reads from the end.
  int la = -5;
  sa = -5;
  a = poisoned();
  const int found_length = regex_search_length(
      regex, flags, text, static_cast<int>(std::strlen(text)), offset, &sa, &la, &a);
  return outcomes_differ(
      "search with the length",
      outcome_text(found_length, sa, found_length == 1 ? sa + la : la, a, found_length == 1),
      outcome_text(found_too, sb, eb, b, found_too == 1));
}

// Edge tables compared index by index; operands by what they hold, since
// each program points into its own tree.
inline std::string program_difference(const RegexProgram& a, const RegexProgram& b) {
  if (a.state_count != b.state_count) return "state counts";
  if (a.edge_count != b.edge_count) return "edge counts";
  for (int s = 0; s < a.state_count; ++s) {
    if (a.edge_heads[s] != b.edge_heads[s]) return "list head of state " + std::to_string(s);
    if (a.state_flags[s] != b.state_flags[s]) return "flags of state " + std::to_string(s);
  }
  for (int i = 0; i < a.edge_count; ++i) {
    const RegexEdge& x = a.edges[i];
    const RegexEdge& y = b.edges[i];
    bool same = x.kind == y.kind && x.target == y.target && x.next == y.next;
    if (same) switch (x.kind) {
        case RE_CHAR:
        case RE_NOT_CHAR:
          same = x.operand.character == y.operand.character;
          break;
        case RE_STRING:
          same = std::memcmp(x.operand.string, y.operand.string, x.operand.string[0] + 1u) == 0;
          break;
        case RE_SET:
          same = x.operand.set->bits == y.operand.set->bits;
          break;
        case RE_BACKREF:
          same = x.operand.group == y.operand.group;
          break;
        default:
          break;
      }
    if (!same) return "edge " + std::to_string(i);
  }
  return "";
}

// The interface's compilation against the reference's: the same program
// once the reference's dead states are dropped as the interface drops them,
// and the same start. Empty when they agree.
inline std::string compiled_difference(const Regex* fast, const Regex* reference) {
  const RegexProgram& program = regex_program_of(reference);
  int start = regex_start_of(reference);
  ProgramPtr pruned;
  if (!reference->plan.live) {
    pruned = program_prune(program, start, &start);
    if (!pruned) return "";  // no memory to compare with
  }
  const std::string programs =
      program_difference(regex_program_of(fast), pruned ? *pruned : program);
  if (!programs.empty()) return "matching program: " + programs;
  if (regex_start_of(fast) != start) return "start state";
  return "";
}

// The front of a compilation, the product's against the recursive
// definition: the parse (error, where it stopped, tree), the walkers and the
// first program. Empty when they agree. The recursion limits it to patterns
// of a few thousand characters.
inline std::string front_difference(const std::string& pattern, int flags) {
  int error = 0;
  int defined_error = 0;
  const char* end = nullptr;
  const char* defined_end = nullptr;
  NodePtr tree = regex_parse_alternation(pattern.c_str(), &end, flags, &error);
  NodePtr defined = regex_parse_recursive(pattern.c_str(), &defined_end, flags, &defined_error);
  if (error != defined_error || !tree != !defined)
    return "parse error " + std::to_string(error) + " but " + std::to_string(defined_error);
  if (!tree) return "";
  if (end != defined_end) return "parse end";
  if (tree_text(tree.get()) != tree_text(defined.get())) return "tree";
  if (regex_node_min_length(tree.get()) != regex_node_min_length_recursive(defined.get()))
    return "minimum length";
  if (regex_node_group_count(tree.get()) != regex_node_group_count_recursive(defined.get()))
    return "group count";
  if (regex_node_has_backref(tree.get()) != regex_node_has_backref_recursive(defined.get()))
    return "back-reference test";
  ProgramPtr first = program_new(&error);
  ProgramPtr defined_first = program_new(&error);
  if (!first || !defined_first) return "";
  int start = 0, accept = 0, defined_start = 0, defined_accept = 0;
  const int built = program_build(tree.get(), first.get(), &start, &accept);
  if (built !=
      program_build_recursive(defined.get(), defined_first.get(), &defined_start, &defined_accept))
    return "build result";
  // A failed build leaves the program partly filled, in the same way.
  const std::string programs = program_difference(*first, *defined_first);
  if (!programs.empty()) return "first program: " + programs;
  if (built && (start != defined_start || accept != defined_accept)) return "fragment states";
  return "";
}

// The exhaustive walk can grow exponentially with pattern and text alike
// (every order of zero-width edges at one position, counted repetitions of
// parts that match in many ways). The comparisons run it only where the
// same walk, made with a budget, finishes from every start position of the
// text: the reference's runs then take about as long. The flags that stop
// at an accept only cut the walk short, and an end that settles the answer
// ends the budgeted walk but not the reference's, so the check asks for
// the shortest end with captures, which nothing settles.
inline bool reference_walk_affordable(const Regex* regex, const char* text,
                                      long long work = 200000) {
  MatchBudget budget(work);
  const auto length = static_cast<std::ptrdiff_t>(std::strlen(text));
  for (std::ptrdiff_t s = 0; s <= length; ++s) {
    RegexCaptures captures{};
    program_run_backref(*regex->program, regex->plan, REGEX_SHORTEST, text, s, length, regex->start,
                        &captures, nullptr, budget);
    if (budget.spent()) return false;
  }
  return true;
}

// A run straight on a program with back-references, as run_difference.
// With `memoised` false the walk keeps no memo: the exhaustive walk itself.
inline std::string backref_run_difference(const Regex* regex, int flags, const char* text,
                                          int offset, int limit, bool memoised = true) {
  RegexCaptures a = poisoned();
  RegexCaptures b = poisoned();
  KeySet memo;
  MatchBudget budget = MatchBudget::unbounded();
  const std::ptrdiff_t end =
      program_run_backref(*regex->program, regex->plan, flags, text, offset, limit, regex->start,
                          &a, memoised ? &memo : nullptr, budget);
  const std::ptrdiff_t other =
      program_run(*regex->program, flags, text, offset, limit, regex->start, &b);
  return outcomes_differ("back-reference run", outcome_text(end, 0, 0, a, end >= 0),
                         outcome_text(other, 0, 0, b, other >= 0));
}

// A run with a limit, on the matcher that the library itself picks for the
// pattern, against the exhaustive walk.
inline std::string limited_run_difference(const Regex* regex, int flags, const char* text,
                                          int offset, int limit) {
  return regex->plan.live ? backref_run_difference(regex, flags, text, offset, limit)
                          : run_difference(regex, flags, text, offset, limit);
}

// The bounded operations against the unbounded ones, which must agree
// whenever the bound was not reached; when it was, no match and nothing
// written.
inline std::string bounded_difference(const Regex* regex, int flags, const char* text, int offset) {
  RegexCaptures a = poisoned();
  RegexCaptures b = poisoned();
  int status = -1;  // neither outcome, so that an unwritten status shows
  const int end = regex_match_bounded(regex, flags, text, offset, &a, &status);
  if (status == REGEX_GAVE_UP)
    return end == -1 && captures_text(a, false) == captures_text(poisoned(), false)
               ? ""
               : "bounded match gave up but wrote a result";
  if (status != REGEX_COMPLETE) return "bounded match status " + std::to_string(status);
  const int other = regex_match(regex, flags, text, offset, &b);
  std::string difference = outcomes_differ("bounded match", outcome_text(end, 0, 0, a, end >= 0),
                                           outcome_text(other, 0, 0, b, other >= 0));
  if (!difference.empty()) return difference;

  // The unbounded calls run only where the bounded ones completed: after a
  // give-up they could take as long as the bound was there to prevent.
  int sa = -5, la = -5, sb = -5, lb = -5;
  a = poisoned();
  b = poisoned();
  status = -1;
  int found = regex_search_bounded(regex, flags, text, offset, &sa, &la, &a, &status);
  if (status == REGEX_COMPLETE) {
    const int found_too = regex_search(regex, flags, text, offset, &sb, &lb, &b);
    difference = outcomes_differ("bounded search", outcome_text(found, sa, la, a, found),
                                 outcome_text(found_too, sb, lb, b, found_too));
  } else if (status != REGEX_GAVE_UP) {
    difference = "bounded search status " + std::to_string(status);
  } else if (found != 0 || sa != -5 || la != -5 ||
             captures_text(a, false) != captures_text(poisoned(), false)) {
    difference = "bounded search gave up but wrote a result";
  }
  if (!difference.empty()) return difference;

  sa = la = sb = lb = -5;
  a = poisoned();
  b = poisoned();
  status = -1;
  const int length = static_cast<int>(std::strlen(text));
  found = regex_search_length_bounded(regex, flags, text, length, offset, &sa, &la, &a, &status);
  if (status == REGEX_COMPLETE) {
    const int found_too = regex_search_length(regex, flags, text, length, offset, &sb, &lb, &b);
    difference =
        outcomes_differ("bounded search with the length", outcome_text(found, sa, la, a, found),
                        outcome_text(found_too, sb, lb, b, found_too));
  } else if (status != REGEX_GAVE_UP) {
    difference = "bounded search with the length status " + std::to_string(status);
  } else if (found != 0 || sa != -5 || la != -5 ||
             captures_text(a, false) != captures_text(poisoned(), false)) {
    difference = "bounded search with the length gave up but wrote a result";
  }
  if (!difference.empty()) return difference;

  sa = la = sb = lb = -5;
  a = poisoned();
  b = poisoned();
  status = -1;
  found = regex_search_last_bounded(regex, flags, text, offset, &sa, &la, &a, &status);
  if (status == REGEX_COMPLETE) {
    const int found_too = regex_search_last(regex, flags, text, offset, &sb, &lb, &b);
    return outcomes_differ("bounded search last", outcome_text(found, sa, la, a, found),
                           outcome_text(found_too, sb, lb, b, found_too));
  }
  if (status != REGEX_GAVE_UP) return "bounded search last status " + std::to_string(status);
  if (found != 0 || sa != -5 || la != -5 ||
      captures_text(a, false) != captures_text(poisoned(), false))
    return "bounded search last gave up but wrote a result";
  return "";
}

#endif  // FLATTEN_TESTS_REGEX_PROGRAM_COMPARE_H
