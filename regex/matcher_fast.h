// Matching in polynomial time for programs without back-references. Each
// operation gives exactly what the exhaustive walk of program_run gives
// (ends, and the captures of the path that walk would report), under every
// match flag, limit and offset.
#ifndef FLATTEN_REGEX_MATCHER_FAST_H
#define FLATTEN_REGEX_MATCHER_FAST_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "regex/edges_into.h"
#include "regex/lazy_dfa.h"
#include "regex/live_sets.h"
#include "regex/prefilter.h"
#include "regex/program.h"
#include "regex/regex.h"

// The fast operations below also run programs whose back-references are
// all dead (backref_plan.h): they never take such an edge.

// What the fast matcher needs beyond the program's lists: how far one
// consuming step reaches, and where matches can begin. Worked out once per
// compiled pattern.
struct ProgramShape {
  int window = 2;  // positions one pass keeps: the longest step plus one
  Prefilter prefilter;
  // Whether the lazy automaton finds the ends (EnginePlan::kAutomaton; its
  // tables are made at the first match).
  bool dfa = false;
};
ProgramShape program_shape_make(const RegexProgram& program, int start_state, bool dfa);

// Working space of the matcher, kept with a compiled pattern so that a
// match allocates nothing once it has run; everything in it is back to its
// resting state between matches. Sized to the program: the passes by
// prepare, the capture replay and the search for the last match when they
// first run (the replay's rows grow to the longest match met).
struct MatchScratch {
  void prepare(const RegexProgram& program, const ProgramShape& shape);
  // The replay's marks, and its automaton over live sets unless this is
  // the pattern's first replay and over few positions (then null).
  LiveSets* replay_prepare(const RegexProgram& program, int positions);
  void ends_prepare(const RegexProgram& program, int window);

  // The window of pending positions: per slot, the states that a step
  // reaches there, each with the earliest start that reaches it.
  std::span<int> pending;        // [slot * states + i]
  std::span<int> pending_start;  // [slot * states + state], kNone when absent
  std::span<int> pending_count;  // per slot
  std::size_t outstanding = 0;
  // The states closed over at the position at hand.
  std::span<int> claimed;        // in the order claimed
  std::span<int> claimed_start;  // per state, kNone when unclaimed
  std::vector<int> pass_block;   // where the five tables above lie
  std::vector<int> stack;
  // The zero-width edges into each state, each edge's source: for the
  // backward passes of the capture replay and the search for the last match.
  EdgesInto into;
  // Capture replay.
  std::vector<std::uint64_t> live;
  std::vector<std::uint64_t> checkpoints;  // per block of a long match: the rows above it
  std::vector<int> marks;                  // per edge
  std::vector<int> visit;                  // per state
  int generation = 0;
  std::unique_ptr<LiveSets> live_sets;
  int replays = 0;  // replays made before the live sets
  // Search for the last match.
  std::vector<int> values;
  std::vector<std::pair<int, int>> seeds;
  // The automaton's form of the program and its two caches, made at the
  // first search or the second anchored run, when the shape gives ends to
  // the automaton.
  struct Automata {
    DfaProgram program;
    LazyDfa dfa;        // anchored runs
    LazyDfa searching;  // runs from every start
    // The program read backwards, made when a search first needs a start,
    // and its cache.
    const DfaProgram& reversed_program();
    DfaProgram reversed;
    LazyDfa backward;
  };
  Automata& automata_for(const RegexProgram& program, int start_state);
  std::unique_ptr<Automata> automata;
  int anchored_runs = 0;  // anchored runs made before the automaton
};

// Result of the fast operations when positions would overflow an int.
constexpr std::ptrdiff_t kFastTooLong = -2;

// As program_run; -1 for none. The first form works out its own shape.
std::ptrdiff_t program_run_fast(const RegexProgram& program, int flags, const char* text,
                                std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                                RegexCaptures* captures);
std::ptrdiff_t program_run_fast(const RegexProgram& program, const ProgramShape& shape,
                                MatchScratch& scratch, int flags, const char* text,
                                std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                                RegexCaptures* captures);

// As program_run with the text's end as limit, from the NUL-terminated
// text's position `start` (no length needed; nothing after the match's end
// is read that the pattern does not need). -1 for none, or kFastTooLong.
std::ptrdiff_t program_match_fast(const RegexProgram& program, const ProgramShape& shape,
                                  MatchScratch& scratch, int flags, const char* text, int start,
                                  int start_state, RegexCaptures* captures);

// As running program_run from each start position first, first + 1, ...
// up to the text's end, with that end as limit, until one gives an end: 1
// with that start and end (captures as that run left them), 0 with nothing
// changed, or kFastTooLong.
int program_search_fast(const RegexProgram& program, const ProgramShape& shape,
                        MatchScratch& scratch, int flags, const char* text, int first,
                        int start_state, int* match_start, int* match_end, RegexCaptures* captures);

// As program_search_fast for a program whose every match ends at the
// text's end (engine_plan_from_end), `length` being where the text's NUL
// is: reads from there down only as far as a start can lie. kFastTooLong
// also when the automaton cannot answer.
int program_search_from_end_fast(const RegexProgram& program, const ProgramShape& shape,
                                 MatchScratch& scratch, int flags, const char* text, int first,
                                 int length, int start_state, int* match_start, int* match_end,
                                 RegexCaptures* captures);

// As running program_run from every start position 0 to last with the given
// limit and keeping the end that lies furthest on; a later start replaces
// an equal end only with REGEX_SHORTEST. 1 with that start and end and its
// run's captures, or 0 with nothing changed.
int program_search_last_fast(const RegexProgram& program, const ProgramShape& shape,
                             MatchScratch& scratch, int flags, const char* text, int last,
                             int limit, int start_state, int* match_start, int* match_end,
                             RegexCaptures* captures);

#endif  // FLATTEN_REGEX_MATCHER_FAST_H
