// The plan's answer to whether every match ends at the text's end, which
// sends a search told the text's length to read from that end: a wrong
// "yes" would miss every match that ends earlier.
#include "regex/engine_plan.h"

#include <gtest/gtest.h>

#include <string>

#include "regex/compiled.h"
#include "regex/reference/compile.h"
#include "regex/reference/exhaustive.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"

namespace {

TEST(EnginePlanTest, EveryMatchEndsAtTheTextsEndOnlyAfterADollarOnEveryPath) {
  const struct {
    const char* pattern;
    bool from_end;
  } cases[] = {
      {"alphax$", true},  {"(a|bc)+$", true}, {"a\\>$", true},      {"x\\'", true},
      {"(a$|b$)", true},  {"^$", true},       {"a$b", true},        {"a$|b", false},
      {"a($)?", false},   {"a$*", false},     {"x[a-z ]*y", false}, {"$a|b", false},
      {"(a)\\1$", false},  // the walk answers back-references
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    int error = 0;
    RegexPtr regex(regex_compile(c.pattern, 0, &error));
    ASSERT_NE(regex, nullptr) << error;
    EXPECT_EQ(engine_plan_from_end(regex->engines, *regex->program, regex->start), c.from_end);
    // Worked out once, then kept.
    EXPECT_EQ(engine_plan_from_end(regex->engines, *regex->program, regex->start), c.from_end);
  }
}

// Where every match ends at the end, the search told the length finds the
// start from there, also when the offset lies past earlier candidates.
TEST(EnginePlanTest, SearchesFromTheEndGiveTheFirstStart) {
  int error = 0;
  RegexPtr regex(regex_compile("(a|\\<b)[ab]*$", 0, &error));
  ASSERT_NE(regex, nullptr);
  const char* text = "b ab aab";
  for (int offset = 0; offset <= 8; ++offset) {
    SCOPED_TRACE(offset);
    int start = -1, length = -1, start_too = -1, length_too = -1;
    const int found = regex_search(regex.get(), 0, text, offset, &start, &length, nullptr);
    EXPECT_EQ(
        regex_search_length(regex.get(), 0, text, 8, offset, &start_too, &length_too, nullptr),
        found);
    EXPECT_EQ(start_too, start);
    EXPECT_EQ(length_too, length);
  }
}

// Forty long literals make more automaton states than its tables take: the
// passes answer every call, as the walk does.
TEST(EnginePlanTest, PatternsTooLargeForTheAutomatonGoToThePasses) {
  std::string pattern = "(x?)(";
  for (int i = 0; i < 40; ++i) {
    if (i > 0) pattern += '|';
    pattern += std::string(250, static_cast<char>('a' + i % 26)) + static_cast<char>('0' + i / 26);
  }
  pattern += ")+";
  int error = 0;
  RegexPtr regex(regex_compile(pattern.c_str(), 0, &error));
  ASSERT_NE(regex, nullptr) << error;
  ASSERT_EQ(regex->engines.ends, EnginePlan::kPasses);
  RegexPtr reference(regex_compile_reference(pattern.c_str(), 0, &error));
  ASSERT_NE(reference, nullptr) << error;
  const std::string c0(250, 'c');
  const std::string texts[] = {"z" + c0 + "0" + c0 + "0z", "xx" + c0 + "1" + c0 + "0",
                               c0 + c0 + "0", "none"};
  for (const std::string& text : texts) {
    const char* t = text.c_str();
    const int length = static_cast<int>(text.size());
    for (int flags = 0; flags < 4; ++flags) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << ", text of " << length);
      for (int offset : {0, 1, 2}) {
        RegexCaptures got{}, want{};
        EXPECT_EQ(regex_match(regex.get(), flags, t, offset, &got),
                  regex_match_reference(reference.get(), flags, t, offset, &want));
        int start = -1, size = -1, start_want = -1, size_want = -1;
        EXPECT_EQ(regex_search(regex.get(), flags, t, offset, &start, &size, &got),
                  regex_search_reference(reference.get(), flags, t, offset, &start_want, &size_want,
                                         &want));
        EXPECT_EQ(start, start_want);
        EXPECT_EQ(size, size_want);
        EXPECT_EQ(got.count, want.count);
        for (int g = 0; g < want.count; ++g) {
          EXPECT_EQ(got.pairs[g].start, want.pairs[g].start) << g;
          EXPECT_EQ(got.pairs[g].length, want.pairs[g].length) << g;
        }
      }
      int start = -1, size = -1, start_want = -1, size_want = -1;
      EXPECT_EQ(regex_search_last(regex.get(), flags, t, length, &start, &size, nullptr),
                regex_search_last_reference(reference.get(), flags, t, length, &start_want,
                                            &size_want, nullptr));
      EXPECT_EQ(start, start_want);
      EXPECT_EQ(size, size_want);
    }
  }
}

}  // namespace
