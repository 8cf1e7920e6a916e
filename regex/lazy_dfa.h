// A lazily built deterministic automaton over sets of program states of
// any size. Without back-references the set of states that some path
// reaches at a position does not depend on the path, so one set per
// position answers where matches end; each set met is stepped once per
// byte class and kept, in a cache of bounded size that starts over when
// full.
//
// Zero-width tests are answered inside the automaton: a cached state is
// the set carried into a position together with what the tests need to
// know of the text before it (whether it is the text's start, whether the
// previous byte is a word character). The byte at the position tells the
// rest (word character, or the text's NUL end), so a transition on a byte
// class closes the set over the zero-width edges whose tests hold there,
// notes whether an accepting state was reached at the position, and then
// steps over the byte. A match at a position is thus known one byte late,
// from the transition that reads that position's byte.
//
// The cache and its transitions know the program only through DfaProgram,
// so the reversed program (dfa_program_reverse) uses them as they are; only
// the loops over the text know which way they read it.
#ifndef FLATTEN_REGEX_LAZY_DFA_H
#define FLATTEN_REGEX_LAZY_DFA_H

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "regex/prefilter.h"
#include "regex/program.h"

// Positions at or past this are not stepped to by the fast matchers: the
// text is then too long for int offsets, and the caller decides (a step
// takes at most 255).
inline constexpr int kFar = INT_MAX - 1024;

// The program in the automaton's form, worked out once per compiled
// pattern: strings spelled out as chains of one-character steps, bytes
// that every step and test treats alike merged into classes, NUL alone in
// its class. Not usable when the tables would be too large (the matcher's
// passes then answer) or the program has an edge it cannot take.
struct DfaProgram {
  // A zero-width edge: the test (a RegexEdgeKind, groups always hold) and
  // where it leads.
  struct ZeroWidth {
    RegexEdgeKind kind;
    int to;
  };
  bool usable = false;
  int bits = 0;  // states, then the inner links of string chains
  int start = 0;
  // Every run from a position other than the text's start dies before
  // reading or accepting anything: searches try position 0 only.
  bool anchored_start = false;
  bool text_start_tests = false;      // whether states must know the text's start
  bool word_tests = false;            // whether states must know the byte before
  std::vector<unsigned char> accept;  // per bit
  std::array<unsigned char, 256> byte_class{};
  std::vector<unsigned char> class_word;  // per class: word characters
  int classes = 0;
  int end_class = 0;               // the class of NUL alone
  std::vector<int> step_begin;     // [class * bits + bit], and one past the last
  std::vector<int> step_to;        // where one byte of the class leads
  std::vector<int> zero_begin;     // [bit], and one past the last
  std::vector<ZeroWidth> zero_to;  // in the program's list order
};
DfaProgram dfa_program_make(const RegexProgram& program, int start_state);
// Whether dfa_program_make gives a usable form for the program, known
// without making it: the tables fit even with a class per byte.
bool dfa_program_fits(const RegexProgram& program);
// The program read backwards: every step and zero-width edge turned round,
// the tests mirrored ("^" and "$" trade places, as do word start and word
// end), a start of its own leading to every accepting state, and the
// forward start as its one accepting state. A run from an end position
// down the text accepts at exactly the starts from which a forward run
// accepts at that end. REGEX_STOP_AT_ACCEPT, which ends a path at its first
// accepting state, needs no form of its own where that end is the first
// any match reaches: a path through an accepting state before it would
// have ended earlier.
DfaProgram dfa_program_reverse(const DfaProgram& forward);

constexpr int kDfaNone = -1;
constexpr int kDfaTooLong = -2;  // the text reached positions an int cannot hold

class LazyDfa {
 public:
  // The most bytes the cache holds before it starts over.
  static constexpr std::size_t kBudget = std::size_t{1} << 19;
  explicit LazyDfa(std::size_t budget = kBudget) : budget_(budget) {}

  // The preferred end of the run from `start` (the latest, or with
  // `shortest` the earliest, accepting position up to `limit`), or kDfaNone.
  // Reads the byte before `start` when the program has word tests.
  int anchored_end(const DfaProgram& a, const unsigned char* text, int start, int limit,
                   bool shortest, bool stop);
  // Runs from every start at or after `from` at once: the first position at
  // which some match ends, and in *quiet the last position at or before it
  // where no run from an earlier start was still going. kDfaNone when no
  // match ends before the text's end.
  int first_end(const DfaProgram& a, const Prefilter& filter, const unsigned char* text, int from,
                bool stop, int* quiet);
  // On the reversed program: the lowest position from `end` down to `floor`
  // at which the backward run from `end` accepts, that is the earliest start
  // at or above `floor` of a forward run that accepts at `end`; or kDfaNone.
  // Reads the byte at `end` and those below it, down to the one before
  // `floor`.
  int earliest_start(const DfaProgram& reversed, const unsigned char* text, int end, int floor);
  // How often the cache of sets filled and started over.
  int resets() const { return resets_; }

 private:
  // What a state knows of the text before its position.
  static constexpr unsigned char kAtStart = 1;
  static constexpr unsigned char kAfterWord = 2;
  static constexpr int kContexts = 4;
  // States the tables have room for before they first grow.
  static constexpr std::size_t kFirstStates = 16;

  // `empty_special`: whether steps to a set that carries nothing leave the
  // inner loop (ending an anchored run, or a skip to where a match may
  // begin).
  void mode_set(const DfaProgram& a, bool stop, bool inject, bool empty_special);
  void reset();
  unsigned char context_at(const unsigned char* text, int p) const;
  int state_of(const int* bits, int count, unsigned char context);
  int transition(int d, int byte_class);
  int encode(int d, bool accepts, bool empty) const {
    return (d * program_->classes) << 2 | (accepts ? kAccepts : 0) | (empty ? kEmpty : 0);
  }
  bool carries_nothing(int d) const { return sizes_[d] == 0; }
  // The step at `offset` bytes into next_, and the state whose row begins
  // there.
  int state_at(std::size_t offset) const {
    return static_cast<int>(offset / sizeof(int) / static_cast<std::size_t>(program_->classes));
  }
  int cell(std::size_t offset) const {
    int v;
    std::memcpy(&v, reinterpret_cast<const char*>(next_.data()) + offset, sizeof v);
    return v;
  }
  std::size_t used() const;

  std::size_t budget_;
  const DfaProgram* program_ = nullptr;
  bool stop_ = false;
  bool inject_ = false;
  bool empty_special_ = false;
  // Per state: its carried set in pool_, and its context.
  std::vector<int> offsets_;
  std::vector<int> sizes_;
  std::vector<unsigned char> contexts_;
  std::vector<int> pool_;
  // [state * classes + class]: the target's row (its state times the
  // classes) times four, which is the row's offset in bytes, with kAccepts when the position read
  // accepts and kEmpty when the target carries nothing or the byte is the NUL end; kUnknown, which
  // has both bits, until stepped.
  static constexpr int kAccepts = 1;
  static constexpr int kEmpty = 2;
  static constexpr int kSpecial = kAccepts | kEmpty;
  static constexpr int kUnknown = -1;
  static_assert(sizeof(int) == 4, "a row's offset in bytes is its index times four");
  std::vector<int> next_;
  std::vector<int> table_;  // open hash from (set, context) to state
  // Working space of one transition.
  std::vector<int> set_;
  std::vector<int> stack_;
  std::vector<int> marks_;
  int generation_ = 0;
  int resets_ = 0;
};

#endif  // FLATTEN_REGEX_LAZY_DFA_H
