// Differential test: the fast compilation and matching paths against the
// exhaustive reference, over random patterns covering the whole syntax and
// random texts. Every error code, matching program, end, start and capture
// must be identical, under every flag combination, offset and limit.
// REGEX_DIFF_SEED and REGEX_DIFF_ROUNDS override the fixed CI settings.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "regex/matcher.h"
#include "regex/matcher_fast.h"
#include "regex/reference.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"
#include "tests/regex/pattern_generator.h"
#include "tests/regex/program_compare.h"

namespace {

unsigned long setting(const char* name, unsigned long fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoul(value, nullptr, 10) : fallback;
}

class Differential {
 public:
  explicit Differential(std::uint32_t seed) : random_(seed), patterns_(random_) {}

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
    ASSERT_EQ(program_difference(regex_program_of(fast.get()), regex_program_of(reference.get())),
              "");
    ASSERT_EQ(regex_start_of(fast.get()), regex_start_of(reference.get()));
    if (!reference_walk_affordable(regex_program_of(fast.get()))) return;
    ++matched_;
    for (int i = 0; i < 3; ++i) texts_check(fast.get(), patterns_.text());
  }

  int compiled() const { return compiled_; }
  int matched() const { return matched_; }

 private:
  void texts_check(const Regex* regex, const std::string& text) {
    SCOPED_TRACE("text «" + text + "»");
    const char* t = text.c_str();
    const int length = static_cast<int>(text.size());
    const RegexProgram& program = regex_program_of(regex);
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE("match flags " + std::to_string(flags));
      for (int offset = 0; offset <= length; ++offset) {
        ASSERT_EQ(interface_difference(regex, flags, t, offset), "") << "from " << offset;
        // A limit short of the text's end, straight on the programs; the
        // fast matcher does not take back-references.
        if (program_has_backref(program)) continue;
        const int limit = offset + static_cast<int>(random_() % (length - offset + 1));
        ASSERT_EQ(run_difference(regex, flags, t, offset, limit), "")
            << "run from " << offset << " limit " << limit;
      }
    }
  }

  std::mt19937 random_;
  PatternGenerator patterns_;
  int compiled_ = 0;
  int matched_ = 0;
};

TEST(DifferentialTest, FastPathsGiveWhatTheReferenceGives) {
  const auto seed = static_cast<std::uint32_t>(setting("REGEX_DIFF_SEED", 20261222));
  const unsigned long rounds = setting("REGEX_DIFF_ROUNDS", 700);
  SCOPED_TRACE("REGEX_DIFF_SEED=" + std::to_string(seed));
  Differential differential(seed);
  for (unsigned long i = 0; i < rounds; ++i) {
    differential.round();
    if (HasFatalFailure()) return;
  }
  // Most patterns must compile and be matched, or the matching side would
  // go untested.
  EXPECT_GT(differential.compiled(), static_cast<int>(rounds / 2));
  EXPECT_GT(differential.matched(), differential.compiled() * 9 / 10);
}

}  // namespace
