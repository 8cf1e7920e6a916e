// The lazy automaton's runs, driven directly: runs go on past an accepting
// state unless told to stop there, and a cache that fills starts over from
// the set of states at hand, without losing a run.
#include "regex/lazy_dfa.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regex/compiled.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/compiled_pattern.h"

namespace {

const auto* bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.c_str());
}

TEST(LazyDfaRuns, GoOnPastAnAcceptingStateUnlessToldToStop) {
  struct Case {
    const char* pattern;
    const char* text;
    int longest;  // end of the longest run from 0
    int stopped;  // end when runs stop at an accepting state
  } cases[] = {
      {"x(a)*", "xaaa", 4, 1},
      {"(a|ab)(c|bcd)", "abcd", 4, 4},  // only the run that accepted stops
      {"(ab)*(c)?", "ababc", 5, 0},
      {"a[bc]*", "abcbc", 5, 1},
  };
  for (const Case& c : cases) {
    const RegexPtr regex = compiled(c.pattern);
    ASSERT_TRUE(regex);
    const DfaProgram automaton = dfa_program_make(*regex->program, regex->start);
    ASSERT_TRUE(automaton.usable) << c.pattern;
    const std::string text = c.text;
    LazyDfa dfa;
    EXPECT_EQ(dfa.anchored_end(automaton, bytes(text), 0, kFar, false, false), c.longest)
        << c.pattern << " on " << c.text << ": a run not told to stop stopped early";
    EXPECT_EQ(dfa.anchored_end(automaton, bytes(text), 0, kFar, false, true), c.stopped)
        << c.pattern << " on " << c.text << ": a run told to stop went on";
  }
}

// Ten positions back from any end of a match of these patterns stands an
// "a": the automaton meets a set of states for each of the 1024 words of the
// last ten letters; a cache of a few kilobytes keeps far fewer.
TEST(LazyDfaRuns, AFullCacheStartsOverWithoutLosingARun) {
  const RegexPtr anchored = compiled("[ab]*a[ab][ab][ab][ab][ab][ab][ab][ab][ab]");
  // Only a run from the one "c" at the start can reach the "d" at the end.
  const RegexPtr searched = compiled("c[ab]*a[ab][ab][ab][ab][ab][ab][ab][ab][ab]d");
  ASSERT_TRUE(anchored && searched);
  const DfaProgram anchored_automaton = dfa_program_make(*anchored->program, anchored->start);
  const DfaProgram searched_automaton = dfa_program_make(*searched->program, searched->start);
  ASSERT_TRUE(anchored_automaton.usable && searched_automaton.usable);
  std::mt19937 random(15);
  for (int round = 0; round < 10; ++round) {
    std::string letters;
    for (int i = 0; i < 4000; ++i) letters += static_cast<char>('a' + random() % 2);
    int longest = -1;
    for (int end = 10; end <= static_cast<int>(letters.size()); ++end)
      if (letters[end - 10] == 'a') longest = end;
    LazyDfa dfa(4096);
    EXPECT_EQ(dfa.anchored_end(anchored_automaton, bytes(letters), 0, kFar, false, false), longest)
        << "round " << round << ": the anchored run lost its states when the cache was full";

    letters[letters.size() - 10] = 'a';
    const std::string text = "c" + letters + "d";
    int quiet = 0;
    EXPECT_EQ(dfa.first_end(searched_automaton, Prefilter{}, bytes(text), 0, false, &quiet),
              static_cast<int>(text.size()))
        << "round " << round << ": the search lost its run when the cache was full";
    EXPECT_GT(dfa.resets(), 0) << "round " << round << ": the cache never filled";
  }
}

}  // namespace
