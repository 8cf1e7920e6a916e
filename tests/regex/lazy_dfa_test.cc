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

}  // namespace
