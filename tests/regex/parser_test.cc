/*
 * Checks regex_parse_alternation: the tree it builds, the error it reports and the place where it
 * stops. Trees are compared as text through tree_text, against literal strings for short patterns
 * and against regex_parse_recursive for patterns nested thousands deep. Further tests compare
 * trees allocated from a NodePool with heap trees, and parse about a megabyte of nesting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/error.h"
#include "regex/node.h"
#include "regex/reference/recursive.h"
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
  // The end pointer starts as null and is read only after a successful parse, because a
  // std::string cannot be built from a null pointer.
  if (out.tree) out.rest = end;
  return out;
}

// Concatenation and alternation nest to the left, and a postfix binds to the last character alone,
// so abc* is the string ab followed by a starred c. The last character of a plain run also stays
// apart: abc gives "ab" and c. Groups inside a group vanish unless a back-reference stands beside
// them, so in (((a)\1)) the middle group goes while the one around a stays.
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
    // An empty rest shows that the parser consumed the whole pattern, which the tree alone would
    // not reveal.
    EXPECT_EQ(p.rest, "") << c.pattern;
  }
}

// Folding reaches the character after ~ as well, but not escapes such as \W, where changing the
// case would turn the class into its opposite.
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

// This is a success, not an error: the tree covers what came before the parenthesis, and only the
// end pointer tells the caller that ")b" was left unread.
TEST(ParserTest, StopsBeforeAStrayCloseParenthesis) {
  Parsed p = parse("a)b");
  ASSERT_TRUE(p.tree);
  EXPECT_EQ(tree_text(p.tree.get()), "a");
  EXPECT_EQ(p.rest, ")b");
}

// Counts take no spaces and need a minimum, so a{ 2} and a{,2} both fail on the minimum, while a{2
// } fails as unfinished because neither a comma nor a brace follows the digits. The largest count
// is 2147483647, which TreeShapes accepts; one more is refused, as are values too long for 64
// bits.
TEST(ParserTest, Errors) {
  struct Case {
    std::string pattern;
    int error;
  } cases[] = {
      {"*a", REGEX_ERR_UNEXPECTED_STAR},
      {"a|*b", REGEX_ERR_UNEXPECTED_STAR},
      {"(*a)", REGEX_ERR_UNEXPECTED_STAR},
      {"?", REGEX_ERR_UNEXPECTED_OPTIONAL},
      {"+", REGEX_ERR_UNEXPECTED_PLUS},
      {"{2}", REGEX_ERR_UNEXPECTED_COUNT_OPEN},
      {"a}", REGEX_ERR_UNEXPECTED_COUNT_CLOSE},
      {"a]", REGEX_ERR_UNEXPECTED_SET_CLOSE},
      {"a{5,2}", REGEX_ERR_BAD_COUNT},
      {"a{,2}", REGEX_ERR_BAD_MINIMUM},
      {"a{}", REGEX_ERR_BAD_MINIMUM},
      {"a{ 2}", REGEX_ERR_BAD_MINIMUM},
      {"a{2,x}", REGEX_ERR_BAD_MAXIMUM},
      {"a{2, 3}", REGEX_ERR_BAD_MAXIMUM},
      {"a{2", REGEX_ERR_UNFINISHED_COUNT},
      {"a{2,3", REGEX_ERR_UNFINISHED_COUNT},
      {"a{2 }", REGEX_ERR_UNFINISHED_COUNT},
      {"(a", REGEX_ERR_UNFINISHED_GROUP},
      {"((a)", REGEX_ERR_UNFINISHED_GROUP},
      {"(", REGEX_ERR_UNFINISHED_GROUP},
      {"[a", REGEX_ERR_UNFINISHED_SET},
      {"a[b-]", REGEX_ERR_UNFINISHED_RANGE},
      {"x[[:foo:]]", REGEX_ERR_BAD_CLASS},
      // Counts beyond a signed 32-bit int.
      {"a{2147483648}", REGEX_ERR_BAD_MINIMUM},
      {"a{4294967295}", REGEX_ERR_BAD_MINIMUM},
      {"a{99999999999999999999}", REGEX_ERR_BAD_MINIMUM},
      {"a{1,2147483648}", REGEX_ERR_BAD_MAXIMUM},
      {"a{0,4294967295}", REGEX_ERR_BAD_MAXIMUM},
      {"a{1,99999999999999999999}", REGEX_ERR_BAD_MAXIMUM},
  };
  for (const auto& c : cases) {
    Parsed p = parse(c.pattern);
    EXPECT_FALSE(p.tree) << c.pattern;
    EXPECT_EQ(p.error, c.error) << c.pattern;
  }
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Nesting and chains thousands deep parse to the tree and the error that the
// recursive definition gives, with the parse stopping at the same place.
TEST(ParserTest, DeepTreesAsTheRecursiveDefinitionBuildsThem) {
  // Each case is about n levels deep, past what a fixed limit would allow
  // but within what the recursive definition's call stack takes.
  const int n = 2500;
  // Some cases parse fully, some stop early and some fail, so all outcomes are compared at depth.
  // In the fourth-from-first family, (\1( repeated 625 times opens 1250 groups and n / 2 closes
  // exactly those. By contrast ((b)\1|( repeated 833 times leaves two groups open each time, but
  // only 833 are closed, so that pattern ends unfinished.
  const std::string cases[] = {
      "a" + std::string(n, '+'),
      std::string(n, '(') + "a" + std::string(n, ')'),
      std::string(n, '(') + std::string(n, ')'),
      repeat("(a|", n / 2) + std::string(n / 2, ')'),
      repeat("(a", n / 2) + "\\1" + std::string(n / 2, ')'),
      repeat("(\\1(", n / 4) + std::string(n / 2, ')'),
      repeat("((b)\\1|(", n / 3) + std::string(n / 3, ')') + "x",
      repeat("(a)", n) + ")",
      "a" + repeat("|b", n) + ")",
      repeat("x.", n) + "[",
      std::string(n, '(') + "a",
      std::string(n, '|'),
      "a" + repeat("*?{0,1}+", n / 4),
      "a" + repeat("{1}{2,}", n / 2) + "{",
      repeat("(a*", n / 2) + "|" + std::string(n / 2, ')') + "?",
      repeat("((((a)))b", n / 4),
  };
  for (const std::string& pattern : cases) {
    // The patterns run to thousands of characters, so a failure names just the first 24 and the
    // total size.
    SCOPED_TRACE(pattern.substr(0, 24) + "... of " + std::to_string(pattern.size()));
    Parsed parsed = parse(pattern);
    int error = 0;
    const char* end = nullptr;
    NodePtr defined = regex_parse_recursive(pattern.c_str(), &end, 0, &error);
    EXPECT_EQ(parsed.error, error);
    ASSERT_EQ(parsed.tree == nullptr, defined == nullptr);
    // When both parsers fail there is no tree to compare, and the error codes have already been
    // checked.
    if (!defined) continue;
    EXPECT_EQ(parsed.rest, std::string(end));
    EXPECT_EQ(tree_text(parsed.tree.get()), tree_text(defined.get()));
  }
}

// Megabyte trees are parsed and released without a deep call stack.
// A pooled parse gives the tree a heap parse gives, also when its nodes and
// strings fill the pool's inline room and spill into blocks; the pool frees
// them all, links between blocks included (which the sanitizers watch).
TEST(ParserTest, PooledTreesAreTheHeapTrees) {
  // 200 repetitions of a starred group exercise the number of nodes, while long_strings below
  // exercises string storage with 40 runs of 60 characters each. Its trailing bar adds an empty
  // last alternative.
  std::string many_nodes;
  for (int i = 0; i < 200; ++i) many_nodes += "(a|bc)*";
  std::string long_strings;
  for (int i = 0; i < 40; ++i)
    long_strings += std::string(60, static_cast<char>('a' + i % 26)) + "|";
  for (const std::string& pattern : {std::string(".*\\.(cc|h)"), many_nodes, long_strings}) {
    const Parsed heap = parse(pattern);
    ASSERT_TRUE(heap.tree) << pattern;
    // Must be declared before the pooled tree: locals are destroyed in reverse order, so the tree
    // goes first, while the pool that holds its nodes still exists.
    NodePool pool;
    int error = 0;
    const char* end = nullptr;
    const NodePtr pooled = regex_parse_alternation(pattern.c_str(), &end, 0, &error, &pool);
    ASSERT_TRUE(pooled) << pattern;
    // Shows that the root really came from the pool; equal tree text alone would also pass if the
    // parser had ignored it.
    EXPECT_TRUE(pooled->pooled);
    EXPECT_EQ(tree_text(pooled.get()), tree_text(heap.tree.get())) << pattern.substr(0, 40);
  }
}

TEST(ParserTest, MegabyteNesting) {
  // 524288 levels, so the first pattern is 1048577 characters long with its single a in the
  // middle.
  const int half = 1 << 19;
  Parsed stripped = parse(std::string(half, '(') + "a" + std::string(half, ')'));
  ASSERT_TRUE(stripped.tree);
  // Without back-references, all the nested groups but the outermost are dropped.
  EXPECT_EQ(tree_text(stripped.tree.get()), "G(a)");
  // Here each group directly holds a \1, so none can be dropped and the tree really is 262144
  // groups deep. Counting them and releasing the tree must cope with that depth too.
  Parsed kept = parse(repeat("(\\1", half / 2) + std::string(half / 2, ')'));
  ASSERT_TRUE(kept.tree);
  EXPECT_EQ(regex_node_group_count(kept.tree.get()), half / 2);
  // 1048576 groups are still open when the pattern ends, so the parser has to report the error
  // from its deepest state.
  Parsed unfinished = parse(std::string(2 * half, '('));
  EXPECT_FALSE(unfinished.tree);
  EXPECT_EQ(unfinished.error, REGEX_ERR_UNFINISHED_GROUP);
}

}  // namespace
