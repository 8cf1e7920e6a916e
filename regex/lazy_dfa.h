// A lazily built deterministic automaton for programs that fit in 64 bits:
// no assertions (group edges are the only zero-width edges), strings
// spelled out as chains of one-character steps, at most 64 states in all.
// Without back-references the set of states that some path reaches at a
// position does not depend on the path, so one set per position answers
// where matches end; each set met is stepped once per byte class and kept.
#ifndef FLATTEN_REGEX_LAZY_DFA_H
#define FLATTEN_REGEX_LAZY_DFA_H

#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "regex/prefilter.h"
#include "regex/program.h"

// Positions at or past this are not stepped to by the fast matchers: the
// text is then too long for int offsets, and the caller decides (a step
// takes at most 255).
inline constexpr int kFar = INT_MAX - 1024;

// The program as bit sets, worked out once per compiled pattern.
struct BitAutomaton {
  bool usable = false;
  int bits = 0;
  std::uint64_t start = 0;
  std::uint64_t accept = 0;
  std::array<unsigned char, 256> byte_class{};
  int classes = 0;
  std::vector<std::uint64_t> step;        // [class * bits + bit]: where one byte leads
  std::vector<std::uint64_t> zero_width;  // [bit]: the group edges' targets
};
BitAutomaton bit_automaton_make(const RegexProgram& program, int start_state);

constexpr int kDfaNone = -1;
constexpr int kDfaTooLong = -2;  // the text reached positions an int cannot hold

class LazyDfa {
 public:
  // The preferred end of the run from `start` (the latest, or with
  // `shortest` the earliest, accepting position up to `limit`), or kDfaNone.
  int anchored_end(const BitAutomaton& a, const unsigned char* text, int start, int limit,
                   bool shortest, bool stop);
  // Runs from every start at or after `from` at once: the first position at
  // which some match ends, and in *quiet the last position at or before it
  // where no run from an earlier start was still going. kDfaNone when no
  // match ends before the text's end.
  int first_end(const BitAutomaton& a, const Prefilter& filter, const unsigned char* text, int from,
                bool stop, int* quiet);
  // A run in either direction with starts injected over a span of
  // positions: forward, a start at each position p with from <= p < until
  // (where the filter allows a match to begin); backward, over the
  // automaton of the reversed program, at each p with until < p <= from,
  // reading the character before p to step to p - 1. Injection also ends
  // after the first accepting position. The run stops when nothing is left
  // running, at the bound (forward: the limit or the text's NUL; backward:
  // the floor), or with `first` at the first accepting position.
  struct Scan {
    int from = 0;
    int bound = kFar;
    int until = kFar;
    bool backward = false;
    bool first = false;
    bool stop = false;
  };
  // The first and the last accepting position met (kDfaNone for none,
  // first kDfaTooLong past kFar), and the last position at or before the
  // first accepting one where nothing injected before it was still running.
  struct Found {
    int first = kDfaNone;
    int last = kDfaNone;
    int quiet = kDfaNone;
  };
  Found scan(const BitAutomaton& a, const Prefilter* filter, const unsigned char* text,
             const Scan& how);
  // How often the cache of sets filled and started over.
  int resets() const { return resets_; }

 private:
  void mode_set(const BitAutomaton& a, bool stop);
  void reset();
  int state_of(std::uint64_t carried, bool inject);
  int next(int d, int byte_class);
  std::uint64_t closure(std::uint64_t set) const;

  const BitAutomaton* automaton_ = nullptr;
  bool stop_ = false;
  std::vector<std::uint64_t> carried_;  // per state: the set the last step left
  std::vector<unsigned char> inject_;   // per state: whether starts are still added
  std::vector<std::uint64_t> full_;     // per state: closed, with the start added when searching
  std::vector<unsigned char> accepts_;  // per state
  std::vector<unsigned char> looks_;    // per state: dead, only starts, or accepting
  std::vector<int> next_;               // [state << shift_ | class], kDfaNone until stepped
  int shift_ = 0;
  std::vector<int> table_;  // open hash from carried set to state
  int resets_ = 0;
};

#endif  // FLATTEN_REGEX_LAZY_DFA_H
