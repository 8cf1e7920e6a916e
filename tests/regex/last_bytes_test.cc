// What a pattern's matches can end with, read from its text: exact where it
// rules a text out, and never ruling out a text that the exhaustive
// reference matches wholly.
#include "regex/last_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "regex/reference/compile.h"
#include "regex/reference/exhaustive.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/pattern_generator.h"
#include "tests/regex/program_compare.h"

namespace {

bool allows(const char* pattern, const std::string& text, int flags = 0) {
  return regex_last_bytes_allow(regex_last_bytes(pattern, flags), text.data(), text.size());
}

TEST(LastBytesTest, ReadsTheLastBytesOfEachConstruct) {
  struct Case {
    const char* pattern;
    const char* allowed;  // texts of one byte, or "" for the empty text
    const char* refused;
    bool empty;
  };
  const Case cases[] = {
      {".*\\.[ch]", "ch", "x.o", false},
      {".*\\.(cc|cpp|C)", "cpC", "x.h", false},
      {"", "", "a", true},
      {"a*", "a", "b", true},
      {"ab|c?", "bc", "a", true},
      {"(a|b)x*", "abx", "c", false},
      {"(ab)*", "b", "a", true},
      {"abc", "c", "ab", false},    // a string token
      {"abcd*", "cd", "b", false},  // the string, then a starred character
      {"abcd+", "d", "c", false},
      {"ab$", "b", "$", false},  // zero-width tests read nothing
      {"a\\>\\B\\y^", "a", "b", false},
      {"\\x41\\.", ".", "A", false},  // escapes are characters
      {"[^a]", "bz", "a", false},
      {"(|a)", "a", "b", true},
      {"a(b|c|)", "abc", "d", false},
      {"((((((((((((((a))))))))))))))", "a", "b", false},  // fifteen deep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    for (const char* a = c.allowed; *a; ++a) {
      EXPECT_TRUE(allows(c.pattern, std::string(1, *a)));
      EXPECT_TRUE(allows(c.pattern, std::string("x.") + *a));  // only the last byte counts
    }
    EXPECT_FALSE(allows(c.pattern, c.refused));
    EXPECT_EQ(allows(c.pattern, ""), c.empty);
  }
}

TEST(LastBytesTest, ReadsTheLastTwoBytesOfEachConstruct) {
  struct Case {
    const char* pattern;
    std::vector<const char*> allowed;
    std::vector<const char*> refused;
  };
  const Case cases[] = {
      {".*\\.(kt|kts)", {"x.kt", "kt", "ts"}, {"x.xt", "st"}},
      {"abc", {"bc", "xbc"}, {"ac", "cc"}},  // a string token, then its last byte
      {"abcd*", {"cd", "dd", "bc"}, {"bd", "dc"}},
      {"(ab)*", {"abab", "ab"}, {"bb", "ba"}},
      {"a*", {"aa"}, {"ba"}},  // a repeat of one byte after itself
      {"a?", {}, {"aa"}},      // but not an optional one
      {"a+b?", {"aa", "ab"}, {"bb", "ba"}},
      {"x(|y)z", {"xz", "yz"}, {"zz"}},
      {"ab$\\<c", {"bc"}, {"ac"}},  // zero-width tests read nothing
      {"[ab]c", {"ac", "bc"}, {"cc"}},
      {"ab|c", {"ab"}, {"ac", "bc"}},
      {"a?b?", {"ab"}, {"ba"}},
      {"(x?a)*", {"aa", "xa"}, {"xx", "ax"}},  // one byte after an empty one, repeated
      {"(a|bc)(|d)", {"bc", "ad", "cd"}, {"ca", "dc", "bd"}},
      {"(a)\\1", {"zz", "ab"}, {}},  // a bounded match may give up
      {"a{2}", {"zz"}, {}},
      {"~a.", {"zz", "\n\n"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    for (const char* a : c.allowed)
      EXPECT_TRUE(regex_last_two_allow(c.pattern, 0, a, std::strlen(a))) << a;
    for (const char* r : c.refused)
      EXPECT_FALSE(regex_last_two_allow(c.pattern, 0, r, std::strlen(r))) << r;
    // Fewer than two bytes and other flags say nothing.
    EXPECT_TRUE(regex_last_two_allow(c.pattern, 0, "q", 1));
    EXPECT_TRUE(regex_last_two_allow(c.pattern, 0, "", 0));
    EXPECT_TRUE(regex_last_two_allow(c.pattern, REGEX_LOWERCASE, "qq", 2));
  }
}

// What the reading does not take apart allows every text.
TEST(LastBytesTest, WhatItDoesNotReadAllowsEveryText) {
  const char* const patterns[] = {
      "(a)\\1",  // a bounded match may give up
      "a{2}",
      "(((((((((((((((((a)))))))))))))))))",  // seventeen deep
  };
  for (const char* pattern : patterns) {
    SCOPED_TRACE(pattern);
    for (const char* text : {"", "b", "z", "\n"}) EXPECT_TRUE(allows(pattern, text));
  }
  EXPECT_TRUE(allows("a", "A", REGEX_LOWERCASE));
  EXPECT_FALSE(allows("~a", ""));
  EXPECT_TRUE(allows("~a", "a"));  // every byte, as "." and the classes
  EXPECT_TRUE(allows("\\d", "x"));
}

// Random patterns over the whole syntax: wherever the reference's walk
// from some start ends at the text's end, the reading allows the text (for
// a nonempty match) or says a match may be empty.
TEST(LastBytesTest, NeverRulesOutWhatTheReferenceMatches) {
  std::mt19937 random(20261225);
  PatternGenerator patterns(random, 0, 6);
  int ruled_out = 0;
  int pairs_ruled_out = 0;  // by the last two bytes, not by the last one
  int read = 0;
  int ends = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string pattern = round % 3 == 0 ? ".*" + patterns.pattern() : patterns.pattern();
    SCOPED_TRACE("pattern «" + pattern + "»");
    int error = 0;
    RegexPtr reference(regex_compile_reference(pattern.c_str(), 0, &error));
    if (!reference) continue;
    const RegexLastBytes last = regex_last_bytes(pattern.c_str(), 0);
    if (!regex_last_bytes_allow(last, "\x7f", 1)) ++read;
    for (int i = 0; i < 4; ++i) {
      const std::string text = patterns.text();
      const char* t = text.c_str();
      if (!reference_walk_affordable(reference.get(), t)) continue;
      const int length = static_cast<int>(text.size());
      const bool allowed = regex_last_bytes_allow(last, t, text.size());
      if (!allowed) ++ruled_out;
      const bool pair_allowed = regex_last_two_allow(pattern.c_str(), 0, t, text.size());
      if (allowed && !pair_allowed) ++pairs_ruled_out;
      for (int flags = 0; flags < 4; ++flags) {
        for (int s = 0; s <= length; ++s) {
          if (regex_match_reference(reference.get(), flags, t, s, nullptr) != length - s) continue;
          ++ends;
          if (s < length - 1) {
            ASSERT_TRUE(pair_allowed) << "text «" << text << "» from " << s << " flags " << flags;
          }
          if (s < length) {
            ASSERT_TRUE(allowed) << "text «" << text << "» from " << s << " flags " << flags;
          } else {
            ASSERT_TRUE(last.empty) << "text «" << text << "» flags " << flags;
          }
        }
      }
    }
  }
  // Not a vacuous pass: the reading knows something, and texts are both
  // matched to their end and ruled out.
  EXPECT_GT(read, 250);
  EXPECT_GT(ruled_out, 500);
  EXPECT_GT(pairs_ruled_out, 100);
  EXPECT_GT(ends, 2000);
}

}  // namespace
