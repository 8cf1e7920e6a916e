// Differential test: the fast compilation and matching paths, the memoised
// back-reference walk and the bounded operations against the exhaustive
// reference, over random patterns covering the whole syntax and random
// texts. Every error code, matching program, end, start and capture must
// be identical, under every flag combination, offset and limit. The
// reference runs only where a budgeted walk shows it affordable.
// REGEX_DIFF_SEED and REGEX_DIFF_ROUNDS override the fixed CI settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "regex/compiled.h"
#include "regex/error.h"
#include "regex/matcher_fast.h"
#include "regex/reference/compile.h"
#include "regex/reference/exhaustive.h"
#include "regex/reference/matcher.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/pattern_generator.h"
#include "tests/regex/program_compare.h"

namespace {

unsigned long setting(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

// The exhaustive elimination walks every empty path; beyond this many
// states that can take minutes.
constexpr int kExhaustiveStates = 60;

class Differential {
 public:
  Differential(std::uint32_t seed, std::size_t extra_backrefs, std::size_t longest_text)
      : random_(seed), patterns_(random_, extra_backrefs, longest_text) {}

  // One pattern: its compilations, then every operation over a few texts.
  void round() {
    const std::string pattern = patterns_.pattern();
    const int compile_flags = static_cast<int>(random_() % 2);
    int fast_error = -1;
    int reference_error = -1;
    RegexPtr fast(regex_compile(pattern.c_str(), compile_flags, &fast_error));
    RegexPtr reference(regex_compile_reference(pattern.c_str(), compile_flags, &reference_error));
    SCOPED_TRACE("pattern «" + pattern + "» compile flags " + std::to_string(compile_flags));
    ASSERT_EQ(fast_error, reference_error);
    ASSERT_EQ(fast == nullptr, reference == nullptr);
    if (!fast) return;
    ++compiled_;
    ASSERT_EQ(compiled_difference(fast.get(), reference.get()), "");
    ASSERT_EQ(regex_min_length(fast.get()), regex_min_length(reference.get()));
    if (program_has_backref(regex_program_of(fast.get()))) ++with_backrefs_;
    for (int i = 0; i < 3; ++i) texts_check(fast.get(), reference.get(), patterns_.text());
  }

  // One pattern nested thousands deep: the heap-stack parse, walkers and
  // construction against their recursive definition, then the whole
  // compilation when its elimination is small enough for the exhaustive walks.
  void deep_round() {
    const std::string pattern = patterns_.deep_pattern(static_cast<int>(random_() % 3000));
    const int compile_flags = static_cast<int>(random_() % 2);
    SCOPED_TRACE("pattern «" + pattern.substr(0, 60) + "...» of " + std::to_string(pattern.size()) +
                 ", compile flags " + std::to_string(compile_flags));
    ASSERT_EQ(front_difference(pattern, compile_flags), "");
    int error = -1;
    RegexPtr fast(regex_compile(pattern.c_str(), compile_flags, &error));
    if (fast) ++compiled_;
    if (!fast && error != REGEX_ERR_TOO_COMPLEX) return;  // the front decided
    if (fast && regex_program_of(fast.get()).state_count > kExhaustiveStates) return;
    int reference_error = -1;
    RegexPtr reference(regex_compile_reference(pattern.c_str(), compile_flags, &reference_error));
    ASSERT_EQ(error, reference_error);
    if (!fast) return;
    ASSERT_EQ(compiled_difference(fast.get(), reference.get()), "");
  }

  // A repeated group around counted copies of pieces that can match
  // empty, read back inside or after it: the walks where the same
  // zero-width edges come round again at one position, many times over.
  void repetition_round() {
    // Such walks grow fast with the text: cheap ones cover them as well.
    work_ = 20000;
    static const char* const pieces[] = {"()",    "()*",  "(|a)", "(()|b)", "a?",   "()+",
                                         "(\\<)", "($)*", "(^)*", "(a*)",   "(()*)"};
    static const char* const counts[] = {"", "{2}", "{3}", "{2,}", "{1,3}", "*"};
    static const char* const loops[] = {"*", "+", "{2,}", "{0,2}"};
    static const char* const tails[] = {"", "x", "a", "\\1", "b$"};
    const auto pick = [this](std::size_t n) { return static_cast<std::size_t>(random_() % n); };
    std::string body;
    const std::size_t n = 1 + pick(3);
    for (std::size_t i = 0; i < n; ++i) {
      body += pieces[pick(std::size(pieces))];
      body += counts[pick(std::size(counts))];
      if (pick(3) == 0) body += "\\" + std::to_string(1 + pick(3));
    }
    body += "\\" + std::to_string(1 + pick(3));
    std::string pattern = "(" + body + ")" + loops[pick(std::size(loops))];
    if (pick(4) == 0) pattern = "(" + pattern + ")*";
    pattern += tails[pick(std::size(tails))];
    SCOPED_TRACE("pattern «" + pattern + "»");
    int error = -1;
    RegexPtr regex(regex_compile(pattern.c_str(), 0, &error));
    if (!regex) return;
    ++compiled_;
    if (program_has_backref(regex_program_of(regex.get()))) ++with_backrefs_;
    int reference_error = -1;
    RegexPtr reference(regex_compile_reference(pattern.c_str(), 0, &reference_error));
    ASSERT_NE(reference, nullptr) << reference_error;
    for (int i = 0; i < 3; ++i) {
      std::string text;
      for (std::size_t length = pick(5); length > 0; --length) text += "abx"[pick(3)];
      texts_check(regex.get(), reference.get(), text);
    }
  }

  // One pattern over a text of many short ones: every match in turn, each
  // search from the end of the last, as a caller iterates, with captures.
  void iteration_round() {
    const std::string pattern = patterns_.pattern();
    RegexPtr regex(regex_compile(pattern.c_str(), 0, &error_));
    if (!regex || program_has_backref(regex_program_of(regex.get()))) return;
    int reference_error = -1;
    RegexPtr reference(regex_compile_reference(pattern.c_str(), 0, &reference_error));
    ASSERT_NE(reference, nullptr) << reference_error;
    std::string text;
    while (text.size() < 200) text += patterns_.text();
    SCOPED_TRACE("pattern «" + pattern + "» text «" + text + "»");
    if (!reference_walk_affordable(reference.get(), text.c_str(), 50000)) return;
    ++matched_;
    const char* t = text.c_str();
    const int length = static_cast<int>(text.size());
    for (int flags = 0; flags < 4; ++flags) {
      for (int from = 0; from <= length;) {
        int sa = -5, la = -5, sb = -5, lb = -5;
        RegexCaptures a = poisoned();
        RegexCaptures b = poisoned();
        const int found = regex_search(regex.get(), flags, t, from, &sa, &la, &a);
        const int found_too = regex_search_reference(reference.get(), flags, t, from, &sb, &lb, &b);
        ASSERT_EQ(outcomes_differ("search", outcome_text(found, sa, la, a, found),
                                  outcome_text(found_too, sb, lb, b, found_too)),
                  "")
            << "flags " << flags << " from " << from;
        if (!found) break;
        from = sa + std::max(la, 1);
      }
      // The last match below every tenth length.
      for (int limit = length; limit >= 0; limit -= 10)
        ASSERT_EQ(interface_difference(regex.get(), reference.get(), flags, t, limit), "")
            << "flags " << flags << " length " << limit;
    }
  }

  // Two alternatives, the second a piece of the first: the first end any
  // match reaches is the piece's, while the whole word, starting earlier,
  // ends later. Reading back from that end finds the piece's start, and
  // the starts below it must still be tried. Counts in late() the texts
  // where the first start's match ends after the first end.
  void late_start_round() {
    static const char* const before[] = {"", "^", "\\<", "\\b", "\\B", "(a|)", "b*", "\\`"};
    static const char* const after[] = {"", "$", "\\>", "\\b", "\\B", "c*", "[ab]*", "(b|c)"};
    const auto pick = [this](std::size_t n) { return static_cast<std::size_t>(random_() % n); };
    std::string word;
    for (std::size_t n = 3 + pick(5); n > 0; --n) word += "abc"[pick(3)];
    const std::size_t from = 1 + pick(word.size() - 2);
    const std::string piece = word.substr(from, 1 + pick(word.size() - from - 1));
    const auto wrapped = [&](const std::string& middle) {
      const std::string body = pick(2) ? "(" + middle + ")" : middle;
      return before[pick(std::size(before))] + body + after[pick(std::size(after))];
    };
    const std::string pattern = wrapped(word) + "|" + wrapped(piece);
    SCOPED_TRACE("pattern «" + pattern + "»");
    int error = -1;
    RegexPtr regex(regex_compile(pattern.c_str(), 0, &error));
    ASSERT_NE(regex, nullptr) << error;
    ++compiled_;
    for (int i = 0; i < 3; ++i) {
      std::string text;
      for (std::size_t n = pick(4); n > 0; --n) text += "abc _"[pick(5)];
      text += word;
      for (std::size_t n = pick(4); n > 0; --n) text += "abc _"[pick(5)];
      texts_check(regex.get(), regex.get(), text);
      if (::testing::Test::HasFailure()) return;
      // The earliest end of any start, against the end of the match found.
      const char* t = text.c_str();
      int first_end = INT_MAX;
      for (int s = 0; s <= static_cast<int>(text.size()); ++s) {
        const int l = regex_match(regex.get(), REGEX_SHORTEST, t, s, nullptr);
        if (l >= 0) first_end = std::min(first_end, s + l);
      }
      int start = 0, length = 0;
      if (regex_search(regex.get(), REGEX_SHORTEST, t, 0, &start, &length, nullptr) &&
          start + length > first_end)
        ++late_;
    }
  }

  int late() const { return late_; }

  // A random piece repeated inside a group and followed by another, over
  // a text some tens of characters long between the two ends: matches
  // that run through many turns of a loop, where the replay stays on a
  // loop while it leads on and the captures depend on where it leaves.
  void loop_round() {
    // Any byte but the end's may go round the loop too, so that most texts
    // match all through; or a loop of one state before the pieces, which
    // the replay stays on while it leads and no later edge is preferred.
    const std::string first = patterns_.pattern();
    const std::string second = patterns_.pattern();
    const std::string pattern = random_() % 2 ? "x(" + first + "|[^y])*(" + second + ")?y"
                                              : "x([^y]*)(" + first + ")*(" + second + ")?y";
    RegexPtr regex(regex_compile(pattern.c_str(), 0, &error_));
    if (!regex || program_has_backref(regex_program_of(regex.get()))) return;
    ++compiled_;
    std::string text = "x";
    while (text.size() < 40) text += patterns_.text();
    text += "y";
    SCOPED_TRACE("pattern «" + pattern + "» text «" + text + "»");
    ++texts_;
    if (!reference_walk_affordable(regex.get(), text.c_str(), work_)) return;
    ++matched_;
    if (regex_match(regex.get(), 0, text.c_str(), 0, nullptr) == static_cast<int>(text.size()))
      ++long_matches_;
    for (int flags = 0; flags < 4; ++flags)
      for (const int offset : {0, 1})
        ASSERT_EQ(interface_difference(regex.get(), flags, text.c_str(), offset), "")
            << "flags " << flags << " from " << offset;
  }

  int compiled() const { return compiled_; }
  int with_backrefs() const { return with_backrefs_; }
  int texts() const { return texts_; }
  int matched() const { return matched_; }
  int long_matches() const { return long_matches_; }

 private:
  // The reference's walks run on its own program, dead states and all.
  void texts_check(const Regex* regex, const Regex* reference, const std::string& text) {
    SCOPED_TRACE("text «" + text + "»");
    ++texts_;
    if (!reference_walk_affordable(reference, text.c_str(), work_)) return;
    ++matched_;
    const char* t = text.c_str();
    const int length = static_cast<int>(text.size());
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE("match flags " + std::to_string(flags));
      for (int offset = 0; offset <= length; ++offset) {
        ASSERT_EQ(interface_difference(regex, reference, flags, t, offset), "")
            << "from " << offset;
        ASSERT_EQ(bounded_difference(regex, flags, t, offset), "") << "from " << offset;
        // A limit short of the text's end, straight on the programs.
        const int limit = offset + static_cast<int>(random_() % (length - offset + 1));
        ASSERT_EQ(limited_run_difference(regex, flags, t, offset, limit), "")
            << "run from " << offset << " limit " << limit;
      }
    }
  }

  std::mt19937 random_;
  PatternGenerator patterns_;
  long long work_ = 200000;  // the most a text may cost the reference
  int error_ = 0;
  int compiled_ = 0;
  int with_backrefs_ = 0;
  int texts_ = 0;
  int matched_ = 0;
  int late_ = 0;
  int long_matches_ = 0;  // loop rounds whose text matched all through
};

// Rounds over one mix of patterns; most patterns must compile and most
// texts be matched, or the matching side would go untested.
void differential_run(std::uint32_t fallback_seed, std::size_t extra_backrefs,
                      std::size_t longest_text) {
  const auto seed = static_cast<std::uint32_t>(setting("REGEX_DIFF_SEED", fallback_seed));
  const unsigned long rounds = setting("REGEX_DIFF_ROUNDS", 700);
  SCOPED_TRACE("REGEX_DIFF_SEED=" + std::to_string(seed));
  Differential differential(seed, extra_backrefs, longest_text);
  for (unsigned long i = 0; i < rounds; ++i) {
    differential.round();
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(differential.compiled(), static_cast<int>(rounds / 2));
  EXPECT_GT(differential.matched(), differential.texts() * 9 / 10);
  if (extra_backrefs > 0) {
    EXPECT_GT(differential.with_backrefs(), differential.compiled() / 3);
  }
}

TEST(DifferentialTest, FastPathsGiveWhatTheReferenceGives) {
  differential_run(20261222, 0, 8);
}

// Patterns rich in back-references, against longer texts, so that the
// memory of walked configurations is shared by many paths.
TEST(DifferentialTest, BackReferenceWalkGivesWhatTheReferenceGives) {
  differential_run(20270105, 4, 12);
}

TEST(DifferentialTest, RepeatedZeroWidthPiecesGiveWhatTheReferenceGives) {
  const auto seed = static_cast<std::uint32_t>(setting("REGEX_DIFF_SEED", 20261225));
  const unsigned long rounds = setting("REGEX_DIFF_ROUNDS", 300);
  SCOPED_TRACE("REGEX_DIFF_SEED=" + std::to_string(seed));
  Differential differential(seed, 0, 4);
  for (unsigned long i = 0; i < rounds; ++i) {
    differential.repetition_round();
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(differential.compiled(), static_cast<int>(rounds / 2));
  EXPECT_GT(differential.matched(), differential.texts() * 9 / 10);
}

TEST(DifferentialTest, LoopsOverLongerTextsGiveWhatTheReferenceGives) {
  const auto seed = static_cast<std::uint32_t>(setting("REGEX_DIFF_SEED", 20261225));
  const unsigned long rounds = setting("REGEX_DIFF_ROUNDS", 700);
  SCOPED_TRACE("REGEX_DIFF_SEED=" + std::to_string(seed));
  Differential differential(seed, 0, 8);
  for (unsigned long i = 0; i < rounds; ++i) {
    differential.loop_round();
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(differential.long_matches(), static_cast<int>(rounds / 6));
}

// The automaton on texts long enough for its cache to fill and start over,
// with the zero-width tests it answers itself and programs far beyond 64
// states: search, match and last-match search against the reference from
// offsets spread over the text.
TEST(DifferentialTest, AutomatonOnLongTextsGivesWhatTheReferenceGives) {
  static const char* const patterns[] = {
      "a.{15}\\y(q|$)",
      "\\<a[ab]{10}b\\>",
      "^(ab|ba)+|b_a$",
      "\\Ba.{12}x",
      "(alpha|bravo|charlie|delta|echo|foxtrot|golf|hotel|india|juliet|kilo|lima|mike)x",
      "\\`a*b|x\\'",
      "(\\<(ab|b)+\\> )+x",
      "a.{15}(x|$)",
  };
  std::mt19937 random(20261225);
  const char alphabet[] = "aabbb _x";
  int resets = 0;
  for (const char* pattern : patterns) {
    int error = 0;
    RegexPtr regex(regex_compile(pattern, 0, &error));
    ASSERT_NE(regex, nullptr) << pattern;
    for (const std::size_t size : {300u, 20000u}) {
      std::string text;
      for (std::size_t i = 0; i < size; ++i) text += alphabet[random() % (sizeof alphabet - 1)];
      SCOPED_TRACE(std::string("pattern «") + pattern + "», text of " + std::to_string(size));
      const char* t = text.c_str();
      const int length = static_cast<int>(size);
      for (int flags = 0; flags < 4; ++flags)
        for (const int offset : {0, 1, 2, length / 3, length - 20, length - 1, length}) {
          SCOPED_TRACE("flags " + std::to_string(flags) + " offset " + std::to_string(offset));
          ASSERT_EQ(interface_difference(regex.get(), flags, t, offset), "");
          ASSERT_EQ(engines_difference(regex.get(), flags, t, offset), "");
        }
    }
    ASSERT_TRUE(regex->scratch && regex->scratch->automata) << "the automaton was never made";
    resets += regex->scratch->automata->dfa.resets() + regex->scratch->automata->searching.resets();
  }
  EXPECT_GT(resets, 0) << "no cache filled: the starting over went untested";
}

TEST(DifferentialTest, StartsBeforeTheFirstEndsStartGiveWhatTheReferenceGives) {
  const auto seed = static_cast<std::uint32_t>(setting("REGEX_DIFF_SEED", 20261227));
  const unsigned long rounds = setting("REGEX_DIFF_ROUNDS", 700) / 2;
  SCOPED_TRACE("REGEX_DIFF_SEED=" + std::to_string(seed));
  Differential differential(seed, 0, 8);
  for (unsigned long i = 0; i < rounds; ++i) {
    differential.late_start_round();
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(differential.matched(), differential.texts() * 9 / 10);
  EXPECT_GT(differential.late(), static_cast<int>(rounds / 8))
      << "few texts had a match that starts before the first end's start and ends later";
}

// Iteration over texts of a few hundred characters, each search from just
// past the last match, and the search for the last match below many
// lengths.
TEST(DifferentialTest, IterationAndLastMatchesGiveWhatTheReferenceGives) {
  const auto seed = static_cast<std::uint32_t>(setting("REGEX_DIFF_SEED", 20261225));
  const unsigned long rounds = setting("REGEX_DIFF_ROUNDS", 700) / 2;
  SCOPED_TRACE("REGEX_DIFF_SEED=" + std::to_string(seed));
  Differential differential(seed, 0, 8);
  for (unsigned long i = 0; i < rounds; ++i) {
    differential.iteration_round();
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(differential.matched(), static_cast<int>(rounds / 4));
}

// Matches longer than the rows the replay keeps for one block, with
// captures, against the reference: patterns whose exhaustive walk stays
// linear (every path that leaves the match dies within a step or two),
// with strings, word tests, anchors, nested groups and alternatives that
// overlap, on texts of about 100,000 characters, from a few offsets under
// every flag. The replay's sets of live states then fill their cache and
// start over too.
TEST(DifferentialTest, LongMatchesWithCapturesGiveWhatTheReferenceGives) {
  // Each text: its first piece, then random ones of the rest, then its
  // last, so that the match runs over all of it.
  struct Case {
    const char* pattern;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"x([ab ]*)y", {"x", "a", "b", " ", "y"}},
      {"x((ab|b)*)(a|b)?y", {"x", "ab", "b", "ab", "ay"}},
      {"x(([ab]*)c)*y", {"x", "a", "b", "b", "c", "cy"}},
      {"x(a|bcd|bce)*(f)?y", {"x", "a", "bcd", "bce", "fy"}},
      {"\\<(\\w+)\\>( (\\w+))*", {"a", "b", "_", "ab", " a", " b_", "b"}},
      {"^x((a|b)(\\B|c))*y$", {"x", "a", "b", "ac", "bc", "y"}},
      {"x([^y]*)(y)", {"x", "a", " ", "c", "y"}},
  };
  std::mt19937 random(20261225);
  for (const Case& c : cases) {
    int error = 0;
    RegexPtr regex(regex_compile(c.pattern, 0, &error));
    ASSERT_NE(regex, nullptr) << c.pattern;
    const std::size_t inner = c.pieces.size() - 2;
    std::string text = c.pieces.front();
    while (text.size() < 100000) text += c.pieces[1 + random() % inner];
    text += c.pieces.back();
    SCOPED_TRACE(std::string("pattern «") + c.pattern + "»");
    const char* t = text.c_str();
    for (int flags = 0; flags < 4; ++flags)
      for (const int offset : {0, 1, 2}) {
        SCOPED_TRACE("flags " + std::to_string(flags) + " offset " + std::to_string(offset));
        RegexCaptures a = poisoned();
        RegexCaptures b = poisoned();
        const int end = regex_match(regex.get(), flags, t, offset, &a);
        const int other = regex_match_reference(regex.get(), flags, t, offset, &b);
        ASSERT_EQ(outcome_text(end, 0, 0, a, end >= 0), outcome_text(other, 0, 0, b, other >= 0));
        if (flags == 0 && offset == 0) {
          EXPECT_GT(end, 65536) << "the match keeps no blocks";
        }
        int sa = -5, la = -5, sb = -5, lb = -5;
        a = poisoned();
        b = poisoned();
        const int found = regex_search(regex.get(), flags, t, offset, &sa, &la, &a);
        const int found_too = regex_search_reference(regex.get(), flags, t, offset, &sb, &lb, &b);
        ASSERT_EQ(outcome_text(found, sa, la, a, found),
                  outcome_text(found_too, sb, lb, b, found_too));
      }
  }
}

// Texts of a megabyte, too long for the reference: every match found by
// iterating must be what the anchored run gives from its start, no start
// between two matches may have one, and the last match must be the one a
// run from every start says, and the search told the text's length must
// be the search. Patterns whose automata fill their caches and start over
// many times are among them, and ones whose first start's match ends after
// the first end.
// One test per pattern, so that they run side by side.
class MegabyteTest : public ::testing::TestWithParam<const char*> {};

TEST_P(MegabyteTest, TextsAgreeWithAnchoredRuns) {
  std::mt19937 random(20261226);
  std::string text;
  text.reserve(1 << 20);
  while (text.size() < (1u << 20)) text += "ab"[random() % 2];
  for (std::size_t i = 0; i < text.size(); i += 1 + random() % 5000) text[i] = "xyc "[random() % 4];
  const char* t = text.c_str();
  const int length = static_cast<int>(text.size());
  {
    const char* pattern = GetParam();
    SCOPED_TRACE(pattern);
    int error = 0;
    RegexPtr regex(regex_compile(pattern, 0, &error));
    ASSERT_NE(regex, nullptr);
    for (const int flags : {0, REGEX_SHORTEST, REGEX_STOP_AT_ACCEPT}) {
      SCOPED_TRACE("flags " + std::to_string(flags));
      int from = 0;
      for (;;) {
        int start = -1, found_length = -1;
        RegexCaptures c = poisoned();
        const int found = regex_search(regex.get(), flags, t, from, &start, &found_length, &c);
        int start_too = -1, length_too = -1;
        ASSERT_EQ(regex_search_length(regex.get(), flags, t, length, from, &start_too, &length_too,
                                      nullptr),
                  found)
            << "from " << from;
        if (found) {
          ASSERT_EQ(start_too, start) << "from " << from;
          ASSERT_EQ(length_too, found_length) << "from " << from;
        }
        const int stop = found ? start : length + 1;
        for (int s = from; s < stop; ++s)
          ASSERT_EQ(regex_match(regex.get(), flags, t, s, nullptr), -1) << "start " << s;
        if (!found) break;
        RegexCaptures d = poisoned();
        ASSERT_EQ(regex_match(regex.get(), flags, t, start, &d), found_length) << "start " << start;
        ASSERT_EQ(captures_text(c, true), captures_text(d, true)) << "start " << start;
        from = start + std::max(found_length, 1);
        if (from > length) break;
      }
      // The last match: the furthest end, the earliest start of it
      // (without REGEX_SHORTEST) or the latest.
      int best_start = -1, best_end = -1;
      for (int s = 0; s <= length; ++s) {
        const int l = regex_match(regex.get(), flags, t, s, nullptr);
        if (l < 0) continue;
        if (s + l > best_end || (s + l == best_end && (flags & REGEX_SHORTEST))) {
          best_start = s;
          best_end = s + l;
        }
      }
      int start = -1, found_length = -1;
      const int found =
          regex_search_last(regex.get(), flags, t, length, &start, &found_length, nullptr);
      ASSERT_EQ(found, best_end >= 0 ? 1 : 0);
      if (found) {
        EXPECT_EQ(start, best_start);
        EXPECT_EQ(start + found_length, best_end);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, MegabyteTest,
                         ::testing::Values("a.{9}x", "a.{9}b", "x[ab]*y", "x([ab]*)(c|y)",
                                           "b{3,}|ab*x", "c(a|b)?", "x[ab]*y|b",
                                           "b[ab]{13}a[ab]{0,20}c", "(a|\\<b)[ab]{0,30}$"));

TEST(DifferentialTest, DeepPatternsCompileAsTheDefinitionSays) {
  const auto seed = static_cast<std::uint32_t>(setting("REGEX_DIFF_SEED", 20261222));
  const unsigned long rounds = setting("REGEX_DIFF_DEEP_ROUNDS", 60);
  SCOPED_TRACE("REGEX_DIFF_SEED=" + std::to_string(seed));
  Differential differential(seed, 0, 8);
  for (unsigned long i = 0; i < rounds; ++i) {
    differential.deep_round();
    if (HasFatalFailure()) return;
  }
  // Some must get through the construction, or only the front was compared.
  EXPECT_GT(differential.compiled(), 0);
}

}  // namespace
