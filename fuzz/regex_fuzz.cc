// Fuzz target for the regex compiler and matcher. Input: one byte of flags,
// then the pattern up to the first NUL, then the text. Every pattern is
// compiled and matched by the bounded operations, and by the unbounded ones
// where those completed; on long texts (the top flag bit spreads the text
// to 16 KB) the automaton, whose cache then fills, is compared with the
// passes alone. Its parse, tree walks and first program are compared with
// the recursive definition, and small ones are also run through the
// exhaustive reference where a budgeted walk shows it affordable, also
// iterating over every match; texts repeated to a thousand characters are
// checked against anchored runs, and the search told the text's length
// against the one that is not. Any difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "regex/error.h"
#include "regex/matcher_fast.h"
#include "regex/node.h"
#include "regex/reference/compile.h"
#include "regex/reference/exhaustive.h"
#include "regex/reference/matcher.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/program_compare.h"

namespace {

// The recursive definition takes one call per level: a bound on the
// pattern keeps its depth within any stack.
constexpr std::size_t kRecursivePattern = 2048;
// The reference walks are exponential; these bounds keep one input short,
// and reference_walk_affordable keeps its runs within a budget.
constexpr std::size_t kReferencePattern = 40;
constexpr std::size_t kReferenceText = 8;
constexpr int kReferenceStates = 60;
constexpr std::size_t kUnboundedText = 32;
// Texts of the fast paths alone: the input repeated to this length.
constexpr std::size_t kLongText = 1024;
// The most work a walk over such a text from one start may take.
constexpr long long kLongWalk = 200000;

// States of the constructed program, which bound the reference's empty
// paths; 0 when the pattern fails before its elimination.
int constructed_states(const std::string& pattern, int flags) {
  int error = 0;
  const char* end = nullptr;
  NodePtr tree = regex_parse_alternation(pattern.c_str(), &end, flags, &error);
  if (!tree) return 0;
  ProgramPtr first = program_new(&error);
  int start = 0;
  int accept = 0;
  if (!first || !program_build(tree.get(), first.get(), &start, &accept)) return 0;
  return first->state_count;
}

[[noreturn]] void differ(const std::string& what, const std::string& pattern,
                         const std::string& text) {
  std::fprintf(stderr, "difference in %s: pattern \"%s\" text \"%s\"\n", what.c_str(),
               pattern.c_str(), text.c_str());
  std::abort();
}

// Fast paths on `regex`, reference walks on `reference`, the same pattern
// compiled by the reference with its dead states.
void matches_compare(const Regex* regex, const Regex* reference, const std::string& pattern,
                     const std::string& text) {
  const char* t = text.c_str();
  const int length = static_cast<int>(text.size());
  for (int flags = 0; flags < 4; ++flags)
    for (int offset = 0; offset <= length; ++offset) {
      const std::string difference = interface_difference(regex, reference, flags, t, offset);
      if (!difference.empty()) differ(difference, pattern, text);
      for (int limit = offset; limit <= length; ++limit) {
        const std::string run = limited_run_difference(regex, flags, t, offset, limit);
        if (!run.empty()) differ(run, pattern, text);
      }
    }
}

// 16 KB of the text's own bytes in a pseudo-random order seeded by them.
std::string text_spread(const std::string& text) {
  std::uint32_t seed = 2166136261u;
  for (const char c : text) seed = (seed ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string spread(std::size_t{1} << 14, ' ');
  for (char& c : spread) {
    seed = seed * 1103515245u + 12345u;
    c = text[(seed >> 8) % text.size()];
  }
  return spread;
}

// Every match in turn, each search from the end of the last, and the last
// match below every length: each against the reference.
void iteration_compare(const Regex* regex, const Regex* reference, const std::string& pattern,
                       const std::string& text) {
  const char* t = text.c_str();
  const int length = static_cast<int>(text.size());
  for (int flags = 0; flags < 4; ++flags) {
    for (int from = 0; from <= length;) {
      int start = -1, found_length = -1, other_start = -1, other_length = -1;
      RegexCaptures a{}, b{};
      const int found = regex_search(regex, flags, t, from, &start, &found_length, &a);
      const int other =
          regex_search_reference(reference, flags, t, from, &other_start, &other_length, &b);
      if (outcome_text(found, start, found_length, a, found) !=
          outcome_text(other, other_start, other_length, b, other))
        differ("iteration", pattern, text);
      if (!found) break;
      from = start + (found_length > 0 ? found_length : 1);
    }
  }
}

// A long text made of the input text repeated, where the automata meet many
// positions: every match found by iterating must be what the anchored run
// gives from its start, with no match from any start between, and its
// captures the walk's where that walk is affordable.
void long_text_check(const Regex* regex, const std::string& pattern, const std::string& piece) {
  if (piece.empty()) return;
  std::string text;
  while (text.size() < kLongText) text += piece;
  const char* t = text.c_str();
  const int length = static_cast<int>(text.size());
  for (int flags = 0; flags < 4; ++flags) {
    int from = 0;
    int steps = 0;
    for (; from <= length && steps < 16; ++steps) {
      int start = -1, found_length = -1;
      const int found = regex_search(regex, flags, t, from, &start, &found_length, nullptr);
      int start_too = -1, length_too = -1;
      if (regex_search_length(regex, flags, t, length, from, &start_too, &length_too, nullptr) !=
              found ||
          start_too != start || length_too != found_length)
        differ("long text search with the length", pattern, piece);
      const int stop = found ? start : length + 1;
      // The starts next to either end of the gap, where a wrong one lies.
      for (int s = from; s < stop;
           s = (s + 1 == from + 64 && stop - 64 > s + 1) ? stop - 64 : s + 1)
        if (regex_match(regex, flags, t, s, nullptr) != -1)
          differ("long text start", pattern, piece);
      if (!found) break;
      if (regex_match(regex, flags, t, start, nullptr) != found_length)
        differ("long text end", pattern, piece);
      // The replay's captures over the long match, where the walk from its
      // start is affordable.
      MatchBudget budget(kLongWalk);
      RegexCaptures walked{};
      program_run_backref(*regex->program, regex->plan, REGEX_SHORTEST, t, start, length,
                          regex->start, &walked, nullptr, budget);
      if (!budget.spent()) {
        RegexCaptures a = poisoned();
        RegexCaptures b = poisoned();
        const int end = regex_match(regex, flags, t, start, &a);
        const int other = regex_match_reference(regex, flags, t, start, &b);
        if (outcome_text(end, 0, 0, a, end >= 0) != outcome_text(other, 0, 0, b, other >= 0))
          differ("long text captures", pattern, piece);
      }
      from = start + (found_length > 0 ? found_length : 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t split = rest.find('\0');
  const std::string pattern = rest.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : rest.substr(split + 1);
  text = text.substr(0, text.find('\0'));

  // The top flag bit asks for a long text drawn from the given one's bytes,
  // so that the automaton meets enough sets for its cache to fill.
  if ((flags & 0x80) && !text.empty()) text = text_spread(text);

  int error = -1;
  RegexPtr fast(regex_compile(pattern.c_str(), flags & 1, &error));
  if (!fast) {
    if (error < REGEX_ERR_NO_MEMORY || error > REGEX_ERR_LAST) differ("error code", pattern, text);
  } else {
    // The bounded operations take any text; on short ones the unbounded
    // operations, which then do the same work, must agree with them.
    if (text.size() <= kUnboundedText) {
      for (const int offset : {0, static_cast<int>(text.size())}) {
        const std::string bounded =
            bounded_difference(fast.get(), (flags >> 1) & 3, text.c_str(), offset);
        if (!bounded.empty()) differ(bounded, pattern, text);
      }
    } else {
      RegexCaptures c{};
      int start = 0;
      int length = 0;
      int status = 0;
      regex_match_bounded(fast.get(), (flags >> 1) & 3, text.c_str(), 0, &c, &status);
      regex_search_bounded(fast.get(), (flags >> 1) & 3, text.c_str(), 0, &start, &length, &c,
                           &status);
      regex_search_last_bounded(fast.get(), (flags >> 1) & 3, text.c_str(),
                                static_cast<int>(text.size()), &start, &length, &c, &status);
      // Too long for the reference: the automaton against the passes alone.
      for (const int offset : {0, static_cast<int>(text.size() / 2)}) {
        const std::string engines =
            engines_difference(fast.get(), (flags >> 1) & 3, text.c_str(), offset);
        if (!engines.empty()) differ(engines, pattern, text.substr(0, 200));
      }
    }
  }
  if (fast && !program_has_backref(regex_program_of(fast.get())) && text.size() <= kUnboundedText)
    long_text_check(fast.get(), pattern, text);
  if (pattern.size() > kRecursivePattern) return 0;
  const std::string front = front_difference(pattern, flags & 1);
  if (!front.empty()) differ(front, pattern, text);
  if (pattern.size() > kReferencePattern ||
      constructed_states(pattern, flags & 1) > kReferenceStates)
    return 0;

  int reference_error = -1;
  RegexPtr reference(regex_compile_reference(pattern.c_str(), flags & 1, &reference_error));
  if (error != reference_error || !fast != !reference) differ("compilation", pattern, text);
  if (!fast) return 0;
  if (!compiled_difference(fast.get(), reference.get()).empty())
    differ("matching program", pattern, text);
  if (text.size() > kReferenceText ||
      !reference_walk_affordable(reference.get(), text.c_str(), 50000))
    return 0;
  matches_compare(fast.get(), reference.get(), pattern, text);
  const std::string twice = text + text;
  if (reference_walk_affordable(reference.get(), twice.c_str(), 50000))
    iteration_compare(fast.get(), reference.get(), pattern, twice);
  return 0;
}
