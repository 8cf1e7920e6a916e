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
  return regex_last_bytes_allow(pattern, flags, text.data(), text.size());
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
    for (const char* a = c.allowed; *a; ++a) EXPECT_TRUE(allows(c.pattern, std::string(1, *a)));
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
    for (const char* a : c.allowed) EXPECT_TRUE(allows(c.pattern, a)) << a;
    for (const char* r : c.refused) EXPECT_FALSE(allows(c.pattern, r)) << r;
    // Only the last two bytes count; other flags say nothing.
    for (const char* a : c.allowed) EXPECT_TRUE(allows(c.pattern, std::string("qq") + a)) << a;
    for (const char* r : c.refused) EXPECT_FALSE(allows(c.pattern, std::string("qq") + r)) << r;
    EXPECT_TRUE(allows(c.pattern, "qq", REGEX_LOWERCASE));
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

// A byte that no match ends with is kept, and rules out later texts ending
// with it; one ruled out only by the two last bytes is not, nor is any
// byte before it was read.
TEST(LastBytesTest, KeptBytesRuleOutWithoutReadingAgain) {
  const char* const pattern = ".*\\.c";
  RegexLastBytes ends;
  EXPECT_FALSE(ends.refused("x.h", 3));
  EXPECT_FALSE(ends.allow(pattern, 0, "x.h", 3));
  EXPECT_TRUE(ends.refused("y.h", 3));
  EXPECT_TRUE(ends.refused("h", 1));
  EXPECT_FALSE(ends.allow(pattern, 0, "y.h", 3));
  EXPECT_FALSE(ends.refused("", 0));
  EXPECT_FALSE(ends.allow(pattern, 0, "xc", 2));  // by the last two bytes
  EXPECT_FALSE(ends.refused("yc", 2));
  EXPECT_TRUE(ends.allow(pattern, 0, "y.c", 3));
  EXPECT_FALSE(ends.refused("z.c", 3));
  EXPECT_FALSE(ends.refused("z.o", 3));
  // Other flags read nothing, so keep nothing.
  RegexLastBytes lowercase;
  EXPECT_TRUE(lowercase.allow(pattern, REGEX_LOWERCASE, "x.h", 3));
  EXPECT_FALSE(lowercase.refused("x.h", 3));
}

// Random patterns over the whole syntax: wherever the reference's walk
// from some start ends at the text's end, the reading allows what the
// match covers, empty, one byte or more.
TEST(LastBytesTest, NeverRulesOutWhatTheReferenceMatches) {
  std::mt19937 random(20261225);
  PatternGenerator patterns(random, 0, 6);
  int ruled_out = 0;        // by the last byte
  int pairs_ruled_out = 0;  // by the last two bytes, not by the last one
  int read = 0;
  int ends = 0;
  int refused = 0;  // by the bytes kept
  for (int round = 0; round < 1500; ++round) {
    const std::string pattern = round % 3 == 0 ? ".*" + patterns.pattern() : patterns.pattern();
    SCOPED_TRACE("pattern «" + pattern + "»");
    const char* const p = pattern.c_str();
    int error = 0;
    RegexPtr reference(regex_compile_reference(p, 0, &error));
    if (!reference) continue;
    if (!regex_last_bytes_allow(p, 0, "\x7f", 1)) ++read;
    RegexLastBytes kept;  // asked about every text of the pattern
    for (int i = 0; i < 4; ++i) {
      const std::string text = patterns.text();
      const char* t = text.c_str();
      if (!reference_walk_affordable(reference.get(), t)) continue;
      const int length = static_cast<int>(text.size());
      std::vector<char> allowed(text.size() + 1);  // the text from s on
      for (int s = 0; s <= length; ++s) {
        allowed[s] = regex_last_bytes_allow(p, 0, t + s, text.size() - s);
        if (kept.refused(t + s, text.size() - s)) {
          ASSERT_FALSE(allowed[s]) << "text «" << text << "» from " << s;
          ++refused;
        }
        ASSERT_EQ(kept.allow(p, 0, t + s, text.size() - s), allowed[s])
            << "text «" << text << "» from " << s;
      }
      if (length >= 1 && !allowed[length - 1]) ++ruled_out;
      if (length >= 2 && allowed[length - 1] && !allowed[length - 2]) ++pairs_ruled_out;
      for (int flags = 0; flags < 4; ++flags) {
        for (int s = 0; s <= length; ++s) {
          if (regex_match_reference(reference.get(), flags, t, s, nullptr) != length - s) continue;
          ++ends;
          ASSERT_TRUE(allowed[s]) << "text «" << text << "» from " << s << " flags " << flags;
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
  EXPECT_GT(refused, 500);
}

}  // namespace
