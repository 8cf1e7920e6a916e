/*
 * Checks the functions that walk a parsed tree: minimum match length, group count, back-reference
 * test and group stripping. Their answers depend on the parser as well, since it already drops
 * some nested groups before these functions see the tree.
 */
#include <gtest/gtest.h>

#include <string>

#include "regex/node.h"

namespace {

NodePtr parse(const std::string& pattern) {
  const char* end = nullptr;
  int error = 0;
  NodePtr tree = regex_parse_alternation(pattern.c_str(), &end, 0, &error);
  EXPECT_TRUE(tree) << pattern;
  return tree;
}

// An alternation counts its shorter side, so a|bcd gives 1. A back-reference counts 0, and sets,
// ~c, the dot and \w count one character each, which makes [ab]~c.\w 4.
TEST(NodeTest, MinimumLength) {
  struct Case {
    const char* pattern;
    std::uint32_t length;
  } cases[] = {
      {"", 0},           {"a{3}b", 4},    {"a|bcd", 1}, {"bcd|a", 1},        {"(ab)*c", 1},
      {"x+", 1},         {"\\1", 0},      {"^$", 0},    {"x?", 0},           {"abcdef", 6},
      {"[ab]~c.\\w", 4}, {"(ab){2,}", 4}, {"a{0}", 0},  {"\\<\\>\\y\\B", 0},
  };
  for (const auto& c : cases) {
    NodePtr tree = parse(c.pattern);
    ASSERT_TRUE(tree);
    EXPECT_EQ(regex_node_min_length(tree.get()), c.length) << c.pattern;
  }
}

// A group directly inside another survives only beside a back-reference: ((a)b) counts 1, ((a)\1)
// counts 2.
TEST(NodeTest, GroupCountAfterStripping) {
  struct Case {
    const char* pattern;
    int groups;
  } cases[] = {
      {"", 0},       {"((a)b)", 1},     {"((a)\\1)", 2}, {"(a)(b(c))", 2},   {"(x((a)b))", 1},
      {"(a)(b)", 2}, {"((a)|(b))*", 1}, {"(a){3}", 1},   {"((a)(b)\\2)", 3},
  };
  for (const auto& c : cases) {
    NodePtr tree = parse(c.pattern);
    ASSERT_TRUE(tree);
    EXPECT_EQ(regex_node_group_count(tree.get()), c.groups) << c.pattern;
  }
}

TEST(NodeTest, BackrefTestIgnoresNestedGroups) {
  struct Case {
    const char* pattern;
    bool has;
  } cases[] = {{"\\1", true}, {"a\\1*", true}, {"a|\\2", true}, {"(\\1)", false}, {"a", false}};
  for (const auto& c : cases) {
    NodePtr tree = parse(c.pattern);
    ASSERT_TRUE(tree);
    EXPECT_EQ(regex_node_has_backref(tree.get()), c.has) << c.pattern;
  }
}

TEST(NodeTest, StripReplacesOnlyTheOutermostGroups) {
  NodePtr tree = parse("((a)\\1)|(b)*");  // top-level groups are kept by the parser
  ASSERT_TRUE(tree);
  // Stripping takes ownership of the tree, so only the returned pointer may be used afterwards.
  NodePtr stripped = regex_node_strip_groups(std::move(tree));
  // ALT(G(CAT(G(a),\1)), STAR(G(b))) loses its two outermost groups only.
  ASSERT_EQ(stripped->kind, RN_ALT);
  EXPECT_EQ(stripped->left->kind, RN_CONCAT);
  EXPECT_EQ(stripped->left->left->kind, RN_GROUP);
  EXPECT_EQ(stripped->right->kind, RN_STAR);
  EXPECT_EQ(stripped->right->child->kind, RN_CHAR);
}

// Both trees point at the one static empty node, so releasing them must leave it intact for later
// parses.
TEST(NodeTest, EmptyNodeIsSharedAndNeverFreed) {
  NodePtr a = parse("");
  NodePtr b = parse("a|");
  EXPECT_EQ(a.get(), &regex_empty_node);
  EXPECT_EQ(b->right.get(), &regex_empty_node);
  a.reset();
  b.reset();
  EXPECT_EQ(regex_empty_node.kind, RN_EMPTY);
}

}  // namespace
