#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/node.h"
#include "regex/regex.h"
#include "tests/regex/tree_text.h"

namespace {

struct Parsed {
  NodePtr tree;
  int error = 0;
  std::string rest;  // the pattern from where the parse stopped
};

Parsed parse(const std::string& pattern, int flags = 0) {
  Parsed out;
  const char* end = nullptr;
  out.tree = regex_parse_alternation(pattern.c_str(), &end, flags, &out.error);
  if (out.tree) out.rest = end;
  return out;
}

TEST(ParserTest, TreeShapes) {
  struct Case {
    std::string pattern;
    std::string tree;
  } cases[] = {
      {"", "E"},
      {"a|", "ALT(a,E)"},
      {"|", "ALT(E,E)"},
      {"|a", "ALT(E,a)"},
      {"a||b", "ALT(ALT(a,E),b)"},
      {"a|b|c", "ALT(ALT(a,b),c)"},
      {"()", "G(E)"},
      {"abc", "CAT(\"ab\",c)"},
      {"abc*", "CAT(\"ab\",STAR(c))"},
      {"a.b", "CAT(CAT(a,.),b)"},
      {"a**", "STAR(STAR(a))"},
      {"a*?", "OPT(STAR(a))"},
      {"a+", "PLUS(a)"},
      {"^*", "STAR(^)"},
      {"a{2}", "COUNT2,2(a)"},
      {"a{2,}", "COUNT2,inf(a)"},
      {"a{2,5}", "COUNT2,5(a)"},
      {"a{0}", "COUNT0,0(a)"},
      {"a{2}{3}", "COUNT3,3(COUNT2,2(a))"},
      {"a{2147483647}", "COUNT2147483647,2147483647(a)"},
      {"a{0,2147483647}", "COUNT0,2147483647(a)"},
      {"((a)b)", "G(CAT(a,b))"},
      {"((a)\\1)", "G(CAT(G(a),\\1))"},
      {"(x((a)b))", "G(CAT(x,CAT(a,b)))"},
      {"(a)(b(c))", "CAT(G(a),G(CAT(b,c)))"},
      {"((a)*|(b))", "G(ALT(STAR(a),b))"},
      {"(((a)\\1))", "G(CAT(G(a),\\1))"},
      {"[ab]\\w\\W\\d\\D\\s\\S", "CAT(CAT(CAT(CAT(CAT(CAT([],\\w),\\W),\\d),\\D),\\s),\\S)"},
      {"^\\<\\>\\B\\y$", "CAT(CAT(CAT(CAT(CAT(^,\\<),\\>),\\B),\\y),$)"},
      {"~a\\9", "CAT(~a,\\9)"},
      {"a~\\", "CAT(a,~#0)"},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.pattern);
    ASSERT_TRUE(p.tree) << c.pattern << " error " << p.error;
    EXPECT_EQ(tree_text(p.tree.get()), c.tree) << c.pattern;
    EXPECT_EQ(p.rest, "") << c.pattern;
  }
}

TEST(ParserTest, LowercaseFlagFoldsLiteralsOnly) {
  Parsed p = parse("ABC~D", REGEX_LOWERCASE);
  ASSERT_TRUE(p.tree);
  EXPECT_EQ(tree_text(p.tree.get()), "CAT(CAT(\"ab\",c),~d)");
  p = parse("\\B\\W\\D\\S", REGEX_LOWERCASE);
  ASSERT_TRUE(p.tree);
  EXPECT_EQ(tree_text(p.tree.get()), "CAT(CAT(CAT(\\B,\\W),\\D),\\S)");
  p = parse("ABC~D");
  EXPECT_EQ(tree_text(p.tree.get()), "CAT(CAT(\"AB\",C),~D)");
}

TEST(ParserTest, StopsBeforeAStrayCloseParenthesis) {
  Parsed p = parse("a)b");
  ASSERT_TRUE(p.tree);
  EXPECT_EQ(tree_text(p.tree.get()), "a");
  EXPECT_EQ(p.rest, ")b");
}

TEST(ParserTest, Errors) {
  struct Case {
    std::string pattern;
    int error;
  } cases[] = {
      {"*a", 10},
      {"a|*b", 10},
      {"(*a)", 10},
      {"?", 8},
      {"+", 9},
      {"{2}", 11},
      {"a}", 12},
      {"a]", 6},
      {"a{5,2}", 16},
      {"a{,2}", 13},
      {"a{}", 13},
      {"a{ 2}", 13},
      {"a{2,x}", 14},
      {"a{2, 3}", 14},
      {"a{2", 15},
      {"a{2,3", 15},
      {"a{2 }", 15},
      {"(a", 2},
      {"((a)", 2},
      {"(", 2},
      {"[a", 5},
      {"a[b-]", 4},
      {"x[[:foo:]]", 21},
      // Counts beyond a signed 32-bit int.
      {"a{2147483648}", 13},
      {"a{4294967295}", 13},
      {"a{99999999999999999999}", 13},
      {"a{1,2147483648}", 14},
      {"a{0,4294967295}", 14},
      {"a{1,99999999999999999999}", 14},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.pattern);
    EXPECT_FALSE(p.tree) << c.pattern;
    EXPECT_EQ(p.error, c.error) << c.pattern;
  }
}

TEST(ParserTest, DepthLimit) {
  struct Case {
    std::string pattern;
    bool accepted;
  } cases[] = {
      {std::string(1000, '(') + std::string(1000, ')'), true},
      {std::string(1001, '(') + std::string(1001, ')'), false},
      {std::string(999, '(') + "a" + std::string(999, ')'), true},
      {std::string(1000, '(') + "a" + std::string(1000, ')'), false},
      {"a" + std::string(999, '+'), true},
      {"a" + std::string(1000, '+'), false},
      {std::string(1001, '('), false},
      {std::string(100000, '('), false},
      {std::string(1000, 'a') + "b", true},  // strings keep the tree shallow
      {std::string(2000, '.'), false},
      {std::string(1001, '|'), false},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.pattern);
    EXPECT_EQ(p.tree != nullptr, c.accepted)
        << c.pattern.substr(0, 20) << " of " << c.pattern.size();
    if (!c.accepted) {
      EXPECT_EQ(p.error, 18);
    }
  }
}

}  // namespace
