// The lazy automaton keeps its sets in a cache of bounded size and starts
// over when it is full. Patterns that remember which of the last fourteen
// characters were an "a" meet sixteen thousand sets on a long enough text,
// more than the cache holds, so it fills and starts over many times; every
// answer must still be the exhaustive walk's.
#include "regex/lazy_dfa.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regex/compiled.h"
#include "regex/matcher_fast.h"
#include "regex/reference/exhaustive.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/compiled_pattern.h"

namespace {

// The search from `offset` finds what the reference walk finds.
void search_check(const Regex* regex, int flags, const char* text, int offset) {
  SCOPED_TRACE("flags " + std::to_string(flags) + " offset " + std::to_string(offset));
  int start = -1, length = -1, reference_start = -1, reference_length = -1;
  EXPECT_EQ(regex_search(regex, flags, text, offset, &start, &length, nullptr),
            regex_search_reference(regex, flags, text, offset, &reference_start, &reference_length,
                                   nullptr));
  EXPECT_EQ(start, reference_start);
  EXPECT_EQ(length, reference_length);
}

std::string random_text(std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += random() % 2 ? 'a' : 'b';
  return text;
}

// Anchored runs take the automaton from the second match on.
TEST(LazyDfaTest, AnchoredRunsAgreeAcrossCacheResets) {
  const RegexPtr regex = compiled(".*a.{13}");
  ASSERT_NE(regex, nullptr);
  const std::string text = random_text(30000, 11);
  const char* t = text.c_str();
  for (int flags = 0; flags < 4; ++flags)
    for (const int offset : {0, 1, 17, 300, 2000, 29980}) {
      SCOPED_TRACE("flags " + std::to_string(flags) + " offset " + std::to_string(offset));
      EXPECT_EQ(regex_match(regex.get(), flags, t, offset, nullptr),
                regex_match_reference(regex.get(), flags, t, offset, nullptr));
    }
  ASSERT_TRUE(regex->scratch && regex->scratch->automata) << "the automaton was never made";
  EXPECT_GT(regex->scratch->automata->dfa.resets(), 0)
      << "the anchored cache never filled: nothing was tested";
}

// Searches take the automaton at once, with every start running together.
TEST(LazyDfaTest, SearchesAgreeAcrossCacheResets) {
  const RegexPtr regex = compiled("a.{13}x");
  ASSERT_NE(regex, nullptr);
  const std::string text = random_text(30000, 12) + "x" + random_text(500, 13) + "x";
  const char* t = text.c_str();
  for (const int flags : {0, REGEX_STOP_AT_ACCEPT})
    for (const int offset : {0, 5, 1500, 30001}) {
      search_check(regex.get(), flags, t, offset);
    }
  ASSERT_TRUE(regex->scratch && regex->scratch->automata) << "the automaton was never made";
  EXPECT_GT(regex->scratch->automata->searching.resets(), 0)
      << "the searching cache never filled: nothing was tested";
}

// Iteration from just past each match, and the last match below several
// lengths, while the searching cache fills and starts over between the
// matches.
TEST(LazyDfaTest, IterationAndLastMatchesAgreeAcrossCacheResets) {
  const RegexPtr regex = compiled("a.{13}x");
  ASSERT_NE(regex, nullptr);
  std::string text = random_text(30000, 14);
  for (std::size_t i = 2999; i < text.size(); i += 3001) text[i] = 'x';
  const char* t = text.c_str();
  for (const int flags : {0, REGEX_STOP_AT_ACCEPT})
    for (const int length : {30000, 29999, 15000, 11}) {
      SCOPED_TRACE("flags " + std::to_string(flags) + " length " + std::to_string(length));
      int start = -1, found = -1, reference_start = -1, reference_length = -1;
      EXPECT_EQ(regex_search_last(regex.get(), flags, t, length, &start, &found, nullptr),
                regex_search_last_reference(regex.get(), flags, t, length, &reference_start,
                                            &reference_length, nullptr));
      EXPECT_EQ(start, reference_start);
      EXPECT_EQ(found, reference_length);
      for (int from = 0, steps = 0; steps < 200; ++steps) {
        start = found = reference_start = reference_length = -1;
        const int got = regex_search(regex.get(), flags, t, from, &start, &found, nullptr);
        ASSERT_EQ(got, regex_search_reference(regex.get(), flags, t, from, &reference_start,
                                              &reference_length, nullptr));
        ASSERT_EQ(start, reference_start);
        ASSERT_EQ(found, reference_length);
        if (!got) break;
        from = start + 1;
      }
    }
  ASSERT_TRUE(regex->scratch && regex->scratch->automata) << "the automaton was never made";
  EXPECT_GT(regex->scratch->automata->searching.resets(), 0)
      << "the searching cache never filled: nothing was tested";
}

}  // namespace

namespace {

// A cache of a kilobyte starts over every few dozen positions, so that
// a reset falls just before nearly every decision: every anchored end must
// be the passes' and every first end that of a cache that never fills.
TEST(LazyDfaTest, ASmallCacheStartingOverOftenChangesNothing) {
  int anchored_resets = 0;
  int searching_resets = 0;
  for (const char* pattern : {"[ab]*a[ab]{7}c", "(a|\\<b)[ab]{7}[c ]", "(ab|b)*a.{8}(c|$)"}) {
    SCOPED_TRACE(pattern);
    const RegexPtr regex = compiled(pattern);
    ASSERT_NE(regex, nullptr);
    const RegexProgram& program = *regex->program;
    const DfaProgram form = dfa_program_make(program, regex->start);
    ASSERT_TRUE(form.usable);
    const ProgramShape passes = program_shape_make(program, regex->start, false);
    MatchScratch scratch;
    scratch.prepare(program, passes);
    std::string text = random_text(3000, 14);
    for (std::size_t i = 7; i < text.size(); i += 11) text[i] = i % 3 ? 'c' : ' ';
    const auto* t = reinterpret_cast<const unsigned char*>(text.c_str());
    LazyDfa small(1024);
    LazyDfa small_searching(1024);
    LazyDfa large;
    for (int flags = 0; flags < 4; ++flags)
      for (int offset = 0; offset < static_cast<int>(text.size()); offset += 7) {
        SCOPED_TRACE("flags " + std::to_string(flags) + " offset " + std::to_string(offset));
        const bool shortest = (flags & REGEX_SHORTEST) != 0;
        const bool stop = (flags & REGEX_STOP_AT_ACCEPT) != 0;
        const int end = small.anchored_end(form, t, offset, kFar, shortest, stop);
        const std::ptrdiff_t expected = program_match_fast(
            program, passes, scratch, flags, text.c_str(), offset, regex->start, nullptr);
        ASSERT_EQ(end, expected);
        int quiet = -1;
        int quiet_too = -1;
        const Prefilter none;
        ASSERT_EQ(small_searching.first_end(form, none, t, offset, stop, &quiet),
                  large.first_end(form, none, t, offset, stop, &quiet_too));
        ASSERT_EQ(quiet, quiet_too);
      }
    anchored_resets += small.resets();
    searching_resets += small_searching.resets();
    EXPECT_EQ(large.resets(), 0);
  }
  EXPECT_GT(anchored_resets, 100) << "the small cache did not start over often";
  EXPECT_GT(searching_resets, 100) << "the small cache did not start over often";
}

}  // namespace

namespace {

// The reversed program run down from an end accepts at exactly the starts
// whose forward runs accept at that end (the longest end a run from there
// reaches within that limit is the limit itself), with "^", "$" and the
// word tests mirrored, and with a cache small enough to start over again
// and again.
TEST(LazyDfaTest, ReversedRunsFindTheEarliestStartOfAnEnd) {
  int resets = 0;
  for (const char* pattern : {"(a|\\<b)[ab]{7}[c ]", "b[ab]{7}a[ab]*(c|$)", "^a|\\>b|a\\B|c\\b",
                              "(ab|b)*a.{8}(c|$)", "\\`b|a$|\\<a b\\>"}) {
    SCOPED_TRACE(pattern);
    const RegexPtr regex = compiled(pattern);
    ASSERT_NE(regex, nullptr);
    const RegexProgram& program = *regex->program;
    const DfaProgram form = dfa_program_make(program, regex->start);
    ASSERT_TRUE(form.usable);
    const DfaProgram reversed = dfa_program_reverse(form);
    ASSERT_TRUE(reversed.usable);
    const ProgramShape passes = program_shape_make(program, regex->start, false);
    MatchScratch scratch;
    scratch.prepare(program, passes);
    std::string text = random_text(600, 15);
    for (std::size_t i = 5; i < text.size(); i += 7 + i % 5) text[i] = i % 3 ? 'c' : ' ';
    const auto* t = reinterpret_cast<const unsigned char*>(text.c_str());
    const int length = static_cast<int>(text.size());
    LazyDfa small(512);
    for (int end = 0; end <= length; end += 1 + end % 3)
      for (const int floor : {0, end / 2, end - 9, end}) {
        if (floor < 0) continue;
        SCOPED_TRACE("end " + std::to_string(end) + " floor " + std::to_string(floor));
        int expected = kDfaNone;
        for (int s = floor; s <= end && expected == kDfaNone; ++s)
          if (program_run_fast(program, passes, scratch, 0, text.c_str(), s, end, regex->start,
                               nullptr) == end)
            expected = s;
        ASSERT_EQ(small.earliest_start(reversed, t, end, floor), expected);
      }
    resets += small.resets();
  }
  EXPECT_GT(resets, 50) << "the small cache did not start over often";
}

// The searches read backwards from the first end, over a reversed
// automaton whose cache fills: "b" fourteen back from an "a" that some
// later "c" follows meets as many sets as the last fourteen bytes have
// patterns of "a". Starts before the first match's start whose matches end
// later (the last pattern) are found all the same.
TEST(LazyDfaTest, SearchesReadingBackAgreeAcrossCacheResets) {
  int resets = 0;
  for (const char* pattern : {"b[ab]{13}a[ab]*c", "(b[ab]{13}a[ab]*c)|a[ab]c"}) {
    SCOPED_TRACE(pattern);
    const RegexPtr regex = compiled(pattern);
    ASSERT_NE(regex, nullptr);
    std::string text = random_text(30000, 16);
    for (std::size_t i = 9999; i < text.size(); i += 10000) text[i] = 'c';
    text += "c";
    const char* t = text.c_str();
    for (int flags = 0; flags < 4; ++flags)
      for (const int offset : {0, 5, 9990, 15000, 29990}) {
        search_check(regex.get(), flags, t, offset);
      }
    ASSERT_TRUE(regex->scratch && regex->scratch->automata) << "the automaton was never made";
    resets += regex->scratch->automata->backward.resets();
  }
  EXPECT_GT(resets, 0) << "the backward cache never filled: nothing was tested";
}

}  // namespace
