// Comparisons of what two compilations or two matches gave, as text that
// is empty or equal exactly when they agree. Used by the differential test
// and the fuzz target.
#ifndef FLATTEN_TESTS_REGEX_PROGRAM_COMPARE_H
#define FLATTEN_TESTS_REGEX_PROGRAM_COMPARE_H

#include <cstddef>
#include <cstring>
#include <string>

#include "regex/matcher.h"
#include "regex/matcher_fast.h"
#include "regex/program.h"
#include "regex/reference.h"
#include "regex/regex.h"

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
// fast paths against reference walks; empty when they agree.
inline std::string interface_difference(const Regex* regex, int flags, const char* text,
                                        int offset) {
  RegexCaptures a = poisoned();
  RegexCaptures b = poisoned();
  int end = regex_match(regex, flags, text, offset, &a);
  int other = regex_match_reference(regex, flags, text, offset, &b);
  std::string difference = outcomes_differ("match", outcome_text(end, 0, 0, a, end >= 0),
                                           outcome_text(other, 0, 0, b, other >= 0));
  if (!difference.empty()) return difference;
  end = regex_match(regex, flags, text, offset, nullptr);
  other = regex_match_reference(regex, flags, text, offset, nullptr);
  if (end != other)
    return "match without captures: " + std::to_string(end) + " but " + std::to_string(other);

  int sa = -5, la = -5, sb = -5, lb = -5;
  a = poisoned();
  b = poisoned();
  int found = regex_search(regex, flags, text, offset, &sa, &la, &a);
  int found_too = regex_search_reference(regex, flags, text, offset, &sb, &lb, &b);
  difference = outcomes_differ("search", outcome_text(found, sa, la, a, found),
                               outcome_text(found_too, sb, lb, b, found_too));
  if (!difference.empty()) return difference;

  sa = la = sb = lb = -5;
  a = poisoned();
  b = poisoned();
  found = regex_search_last(regex, flags, text, offset, &sa, &la, &a);
  found_too = regex_search_last_reference(regex, flags, text, offset, &sb, &lb, &b);
  return outcomes_differ("search last", outcome_text(found, sa, la, a, found),
                         outcome_text(found_too, sb, lb, b, found_too));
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
  return outcomes_differ("run", outcome_text(end, 0, 0, a, end >= 0),
                         outcome_text(other, 0, 0, b, other >= 0));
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

// The exhaustive walk tries every order of distinct zero-width assertion
// edges at one position, which grows factorially with their number; the
// comparisons skip matching where that would take minutes.
inline bool reference_walk_affordable(const RegexProgram& program) {
  int assertions = 0;
  for (int i = 0; i < program.edge_count; ++i)
    if (program.edges[i].kind >= RE_TEXT_START && program.edges[i].kind <= RE_BOUNDARY)
      ++assertions;
  return assertions <= 10;
}

#endif  // FLATTEN_TESTS_REGEX_PROGRAM_COMPARE_H
