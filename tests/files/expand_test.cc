/*
 * Checks filename_expand, which replaces $(NAME) references with environment values in a buffer of
 * filename_limit characters. Each test sets its variables first, then compares the text that
 * expanded returns. A piece that does not fit is dropped whole and ends the expansion, which the
 * helper marks with "(cut)".
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files/files.h"
#include "tests/files/layer_results.h"

namespace {

// The expansion, with "(cut)" after it when the expansion did not fit.
std::string expanded(const std::string& text) {
  // The extra element holds the terminating null, so a result of exactly 500 characters still
  // counts as whole.
  char output[filename_limit + 1];
  // Without the fill, a buffer that was never written could pass for an empty or short result.
  std::fill(std::begin(output), std::end(output), '#');
  const bool whole = filename_expand(text.c_str(), output);
  return std::string(output) + (whole ? "" : "(cut)");
}

TEST(FilenameExpand, Table) {
  EnvironmentSetting home("HOME", "/home/ann");
  EnvironmentSetting nope("NOPE", std::nullopt);
  // A name runs to the first ')', so x$(A$(B))y looks up "A$(B", finds it unset and goes on with
  // ")y".
  EnvironmentSetting odd("A$(B", std::nullopt);
  EnvironmentSetting nested("INNER", "$(HOME)");
  EnvironmentSetting empty("EMPTY", "");
  const std::string plain_499(499, 'p');
  const std::string plain_500(500, 'p');
  // HOME adds 9 characters: after 491 it ends at exactly 500 and fits, after 499 it would reach
  // 508 and is dropped.
  struct Case {
    std::string text;
    std::string result;
  } cases[] = {
      {"$(HOME)/inc/x.h", "/home/ann/inc/x.h"},
      {"a$(NOPE)b", "ab"},
      {"a$b", "a$b"},
      {"$", "$"},
      {"$(HOME", "$(HOME"},
      {"x$(HOME", "x$(HOME"},
      {"x$(A$(B))y", "x)y"},
      {"$()", ""},
      {"$(EMPTY)z", "z"},
      {"$(INNER)", "$(HOME)"},  // values are not expanded again
      {"$(HOME)$(HOME)", "/home/ann/home/ann"},
      {"(HOME)", "(HOME)"},
      {"", ""},
      {plain_499 + "$(HOME)", plain_499 + "(cut)"},
      {plain_499 + "$(HOME)x", plain_499 + "(cut)"},  // nothing after a dropped piece
      {plain_499 + "$(EMPTY)x", plain_499 + "x"},
      {plain_500, plain_500},
      {plain_500 + "x", plain_500 + "(cut)"},
      {std::string(491, 'p') + "$(HOME)", std::string(491, 'p') + "/home/ann"},
      {std::string(498, 'p') + "$(HOM", std::string(498, 'p') + "(cut)"},  // unterminated piece
  };
  for (const Case& c : cases) EXPECT_EQ(expanded(c.text), c.result) << c.text;
}

TEST(FilenameExpand, LongValueIsDroppedWhole) {
  EnvironmentSetting big("BIG", std::string(501, 'v'));
  EXPECT_EQ(expanded("a$(BIG)b"), "a(cut)");
  // One 'a' and 499 'v' fill all 500 places, so the 'b' is what gets cut.
  EnvironmentSetting fits("BIG", std::string(499, 'v'));
  EXPECT_EQ(expanded("a$(BIG)b"), "a" + std::string(499, 'v') + "(cut)");  // no room for b
  EXPECT_EQ(expanded("a$(BIG)"), "a" + std::string(499, 'v'));
}

TEST(FilenameExpand, VariableNameCase) {
  EnvironmentSetting upper("FLATTEN_PATHX", "UP");
#if defined(FLATTEN_TARGET_WINDOWS)
  // Windows names its variables without regard to case; the unterminated
  // reference still keeps its own.
  EXPECT_EQ(expanded("$(flatten_pathx)"), "UP");
  EXPECT_EQ(expanded("$(Flatten_PathX)/a"), "UP/a");
  EXPECT_EQ(expanded("$(flatten_pathx"), "$(flatten_pathx");
#else
  // With both spellings set to different values, the result shows which name was looked up: "UP"
  // means the name was put in upper case first, "low" that it was used as written.
  EnvironmentSetting lower("flatten_pathx", "low");
#if defined(FLATTEN_TARGET_OS2)
  EXPECT_EQ(expanded("$(flatten_pathx)"), "UP");
  EXPECT_EQ(expanded("$(Flatten_PathX)/a"), "UP/a");
  EXPECT_EQ(expanded("$(flatten_pathx"), "$(flatten_pathx");
#else
  EXPECT_EQ(expanded("$(flatten_pathx)"), "low");
  EXPECT_EQ(expanded("$(FLATTEN_PATHX)"), "UP");
  EXPECT_EQ(expanded("$(Flatten_PathX)"), "");
#endif
#endif
}

}  // namespace
