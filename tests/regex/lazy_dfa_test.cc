// The lazy automaton keeps at most a fixed number of sets and starts over
// when they are all in use. Patterns that remember which of the last ten
// characters were an "a" meet a thousand sets on a long enough text, so
// the cache fills and starts over many times; every answer must still be
// the exhaustive walk's.
#include "regex/lazy_dfa.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "regex/compiled.h"
#include "regex/reference/exhaustive.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"

namespace {

std::string random_text(std::size_t length, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += random() % 2 ? 'a' : 'b';
  return text;
}

RegexPtr compiled(const char* pattern) {
  int error = 0;
  RegexPtr regex(regex_compile(pattern, 0, &error));
  EXPECT_NE(regex, nullptr) << pattern << " error " << error;
  return regex;
}

// Anchored runs take the automaton once they have read 4,096 characters;
// the first match below reads that much without it.
TEST(LazyDfaTest, AnchoredRunsAgreeAcrossCacheResets) {
  const RegexPtr regex = compiled(".*a.{9}");
  ASSERT_NE(regex, nullptr);
  const std::string text = random_text(4500, 11);
  const char* t = text.c_str();
  ASSERT_EQ(regex_match(regex.get(), 0, t, 0, nullptr),
            regex_match_reference(regex.get(), 0, t, 0, nullptr));
  for (int flags = 0; flags < 4; ++flags)
    for (const int offset : {0, 1, 17, 300, 2000, 4480}) {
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
  const RegexPtr regex = compiled("a.{9}x");
  ASSERT_NE(regex, nullptr);
  const std::string text = random_text(3000, 12) + "x" + random_text(500, 13) + "x";
  const char* t = text.c_str();
  for (const int flags : {0, REGEX_STOP_AT_ACCEPT})
    for (const int offset : {0, 5, 1500, 3001}) {
      SCOPED_TRACE("flags " + std::to_string(flags) + " offset " + std::to_string(offset));
      int start = -1, length = -1, reference_start = -1, reference_length = -1;
      EXPECT_EQ(regex_search(regex.get(), flags, t, offset, &start, &length, nullptr),
                regex_search_reference(regex.get(), flags, t, offset, &reference_start,
                                       &reference_length, nullptr));
      EXPECT_EQ(start, reference_start);
      EXPECT_EQ(length, reference_length);
    }
  ASSERT_TRUE(regex->scratch && regex->scratch->automata) << "the automaton was never made";
  EXPECT_GT(regex->scratch->automata->searching.resets(), 0)
      << "the searching cache never filled: nothing was tested";
}

// Searches read backwards over the reversed program: for the start of each
// match found forwards, and from the length down for the last match, which
// here lies at the very start, so that the backward read remembers which
// of the last ten characters were an "a" all the way down.
TEST(LazyDfaTest, BackwardRunsAgreeAcrossCacheResets) {
  const RegexPtr regex = compiled("c.{9}a");
  ASSERT_NE(regex, nullptr);
  const std::string text = "cbbbbbbbbba" + random_text(2989, 14);
  const char* t = text.c_str();
  for (const int flags : {0, REGEX_STOP_AT_ACCEPT})
    for (const int length : {3000, 2999, 1500, 11}) {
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
  EXPECT_GT(regex->scratch->automata->backward.resets(), 0)
      << "the backward cache never filled: nothing was tested";
}

}  // namespace
