// The plan's answer to whether every match ends at the text's end, which
// sends a search told the text's length to read from that end: a wrong
// "yes" would miss every match that ends earlier.
#include "regex/engine_plan.h"

#include <gtest/gtest.h>

#include "regex/compiled.h"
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

}  // namespace
