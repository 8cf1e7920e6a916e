// Recursive-descent parser from tokens to a left-deep syntax tree, one
// function per grammar level, and the recursive tree walkers it and the
// compilation use. Every failure stores one error code and frees the
// partial tree (owners are NodePtr).
#include <algorithm>
#include <cctype>
#include <utility>

#include "regex/error.h"
#include "regex/reference/recursive.h"
#include "regex/regex.h"
#include "regex/token.h"

namespace {

// regex_repetition_kind returns an int so that this value can stand beside the four repetition
// node kinds; it must differ from them, since it is what ends the loop in Parser::repetition.
constexpr int kNotRepetition = 255;

// The grammar levels share one contract: a method reads from p and, on success, stores in *end the
// position after what it read; a null result means *error is set and *end must not be relied on.
// Callers pass p and &p together, which works because p is copied before the callee stores the new
// position.
struct Parser {
  int flags;
  int* error;

  // Literals are lowered while the tree is built, so later stages see only the folded character.
  // The unsigned char parameter keeps the argument within the range std::tolower accepts.
  unsigned char fold(unsigned char c) const {
    return (flags & REGEX_LOWERCASE) ? static_cast<unsigned char>(std::tolower(c)) : c;
  }
  NodePtr fail(RegexError code) {
    *error = code;
    return nullptr;
  }

  NodePtr alternation(const char* p, const char** end);
  NodePtr concatenation(const char* p, const char** end);
  NodePtr repetition(const char* p, const char** end);
  NodePtr atom(const char* p, const char** end);
  NodePtr group(const char* p, const char** end);
  NodePtr counted(NodePtr node, const char* p, const char** end);
};

NodePtr binary(RegexNodeKind kind, NodePtr left, NodePtr right) {
  NodePtr node = regex_node_new();
  node->kind = kind;
  node->left = std::move(left);
  node->right = std::move(right);
  return node;
}

int regex_repetition_kind(int token) {
  switch (token) {
    case RT_OPTIONAL:
      return RN_OPTIONAL;
    case RT_PLUS:
      return RN_PLUS;
    case RT_STAR:
      return RN_STAR;
    case RT_COUNT_OPEN:
      return RN_COUNTED;
    default:
      return kNotRepetition;
  }
}

// Builds to the left: "a|b|c" becomes ALT(ALT(a, b), c). The loop can stop only at the pattern's
// end or at a ")", and which of the two is right is for the caller to judge: group() needs the
// ")", the compilation refuses it.
NodePtr Parser::alternation(const char* p, const char** end) {
  NodePtr tree = concatenation(p, &p);
  if (!tree) return nullptr;
  while (regex_token_peek(p) == RT_ALT) {
    NodePtr right = concatenation(regex_token_skip(p), &p);
    if (!right) return nullptr;
    tree = binary(RN_ALT, std::move(tree), std::move(right));
  }
  *end = p;
  return tree;
}

// The first operand is read without looking at the token, so an empty branch, as in "a|", still
// yields a tree: atom() answers it with the empty node.
NodePtr Parser::concatenation(const char* p, const char** end) {
  NodePtr tree = repetition(p, &p);
  if (!tree) return nullptr;
  for (int t = regex_token_peek(p); t != RT_END && t != RT_GROUP_CLOSE && t != RT_ALT;
       t = regex_token_peek(p)) {
    NodePtr right = repetition(p, &p);
    if (!right) return nullptr;
    tree = binary(RN_CONCAT, std::move(tree), std::move(right));
  }
  *end = p;
  return tree;
}

// Operators are applied in reading order, each wrapping the tree so far: "a+?" becomes
// OPTIONAL(PLUS(a)).
NodePtr Parser::repetition(const char* p, const char** end) {
  NodePtr tree = atom(p, &p);
  if (!tree) return nullptr;
  for (int kind = regex_repetition_kind(regex_token_peek(p)); kind != kNotRepetition;
       kind = regex_repetition_kind(regex_token_peek(p))) {
    p = regex_token_skip(p);
    if (kind == RN_COUNTED) {
      tree = counted(std::move(tree), p, &p);
      if (!tree) return nullptr;
    } else {
      NodePtr node = regex_node_new();
      node->kind = static_cast<RegexNodeKind>(kind);
      node->child = std::move(tree);
      tree = std::move(node);
    }
  }
  *end = p;
  return tree;
}

// Reads "m}", "m,}" or "m,n}" just after the "{"; nothing may stand between.
NodePtr Parser::counted(NodePtr operand, const char* p, const char** end) {
  std::uint64_t min = 0;
  p = regex_number_read(p, &min);
  // Counts beyond a signed 32-bit int are refused: the construction counts
  // copies in signed 32-bit arithmetic.
  if (!p || min > 0x7FFFFFFF) return fail(REGEX_ERR_BAD_MINIMUM);
  // With min as the default, "{3}" gives 3 and 3, "{3,}" gives 3 and REGEX_NO_MAXIMUM, and "{3,5}"
  // gives 3 and 5.
  std::uint64_t max = min;
  if (*p == ',') {
    ++p;
    if (*p == '}') {
      max = REGEX_NO_MAXIMUM;
    } else {
      p = regex_number_read(p, &max);
      if (!p || max > 0x7FFFFFFF) return fail(REGEX_ERR_BAD_MAXIMUM);
    }
  }
  if (*p != '}') return fail(REGEX_ERR_UNFINISHED_COUNT);
  ++p;
  // Reached by a well-formed but reversed count such as "{5,3}"; equal bounds pass.
  if (min > max) return fail(REGEX_ERR_BAD_COUNT);
  NodePtr node = regex_node_new();
  node->kind = RN_COUNTED;
  node->min = static_cast<std::uint32_t>(min);
  node->max = static_cast<std::uint32_t>(max);
  node->child = std::move(operand);
  *end = p;
  return node;
}

NodePtr Parser::group(const char* p, const char** end) {
  NodePtr contents = alternation(regex_token_skip(p), &p);
  if (!contents) return nullptr;
  // A back-reference reads the captures of its own nesting level, so nested groups matter only
  // when these contents hold one: "((a)b)" loses its inner group, "((a)\1)" keeps it. Groups
  // outside every other group never come through here as contents, and so stay to supply the
  // reported captures.
  if (!regex_node_has_backref_recursive(contents.get()))
    contents = regex_node_strip_groups_recursive(std::move(contents));
  if (regex_token_peek(p) != RT_GROUP_CLOSE) return fail(REGEX_ERR_UNFINISHED_GROUP);
  NodePtr node = regex_node_new();
  node->kind = RN_GROUP;
  node->child = std::move(contents);
  *end = regex_token_skip(p);
  return node;
}

// RN_EMPTY here means "not a simple token"; atom() then takes the token as a plain character.
RegexNodeKind simple_kind(int t) {
  switch (t) {
    case RT_TEXT_START:
      return RN_TEXT_START;
    case RT_TEXT_END:
      return RN_TEXT_END;
    case RT_WORD_START:
      return RN_WORD_START;
    case RT_WORD_END:
      return RN_WORD_END;
    case RT_NOT_BOUNDARY:
      return RN_NOT_BOUNDARY;
    case RT_BOUNDARY:
      return RN_BOUNDARY;
    case RT_ANY:
      return RN_ANY;
    case RT_WORD:
      return RN_WORD;
    case RT_NOT_WORD:
      return RN_NOT_WORD;
    case RT_DIGIT:
      return RN_DIGIT;
    case RT_NOT_DIGIT:
      return RN_NOT_DIGIT;
    case RT_SPACE:
      return RN_SPACE;
    case RT_NOT_SPACE:
      return RN_NOT_SPACE;
    default:
      return RN_EMPTY;
  }
}

NodePtr Parser::atom(const char* p, const char** end) {
  int t = regex_token_peek(p);
  switch (t) {
    case RT_SET_CLOSE:
      return fail(REGEX_ERR_UNEXPECTED_SET_CLOSE);
    case RT_OPTIONAL:
      return fail(REGEX_ERR_UNEXPECTED_OPTIONAL);
    case RT_PLUS:
      return fail(REGEX_ERR_UNEXPECTED_PLUS);
    case RT_STAR:
      return fail(REGEX_ERR_UNEXPECTED_STAR);
    case RT_COUNT_OPEN:
      return fail(REGEX_ERR_UNEXPECTED_COUNT_OPEN);
    case RT_COUNT_CLOSE:
      return fail(REGEX_ERR_UNEXPECTED_COUNT_CLOSE);
    case RT_END:
    case RT_ALT:
    case RT_GROUP_CLOSE:
      *end = p;
      // One shared node serves each empty operand, as in "()" or "a||b". It is not allocated here,
      // so releasing a NodePtr must not free it, and nothing may modify it through the tree. The
      // token is left unread for the caller.
      return NodePtr(&regex_empty_node);
    case RT_GROUP_OPEN:
      return group(p, end);
    default:
      break;
  }
  NodePtr node = regex_node_new();
  if (t == RT_SET_OPEN) {
    node->kind = RN_SET;
    // The set parser gets the position after the "[" and stores *end and the error itself, hence
    // the returns ahead of the common token skip below.
    node->set = regex_set_parse(p + 1, end, flags, error);
    if (!node->set) return nullptr;
    return node;
  }
  if (regex_token_is_not_char(t)) {
    node->kind = RN_NOT_CHAR;
    node->character = fold(static_cast<unsigned char>(t - RT_NOT_CHAR_BASE));
  } else if (regex_token_is_string(t)) {
    // The token carries the length: RT_STRING_BASE + 3 stands for the three bytes at p. They go in
    // from index 1, because string[0] holds the length that the minimum-length walker reads.
    const int n = t - RT_STRING_BASE;
    node->kind = RN_STRING;
    unsigned char* string = regex_node_string_new(node.get(), n);
    for (int i = 0; i < n; ++i) string[i + 1] = fold(static_cast<unsigned char>(p[i]));
  } else if (regex_token_is_backref(t)) {
    node->kind = RN_BACKREF;
    node->group = t - RT_BACKREF_BASE;
  } else if (RegexNodeKind kind = simple_kind(t); kind != RN_EMPTY) {
    node->kind = kind;
  } else {
    node->kind = RN_CHAR;
    node->character = fold(static_cast<unsigned char>(t));
  }
  *end = regex_token_skip(p);
  return node;
}

}  // namespace

NodePtr regex_parse_recursive(const char* position, const char** end, int flags, int* error) {
  Parser parser{flags, error};
  return parser.alternation(position, end);
}

// The searches try no start later than the text length less this value, so it must never exceed
// the shortest match. "a{3}b?" gives 3 * 1 + 0 = 3. The unsigned arithmetic wraps, which can only
// lower the result: 65536 * 65536 gives 0.
std::uint32_t regex_node_min_length_recursive(const RegexNode* node) {
  switch (node->kind) {
    case RN_CHAR:
    case RN_NOT_CHAR:
    case RN_SET:
    case RN_WORD:
    case RN_NOT_WORD:
    case RN_DIGIT:
    case RN_NOT_DIGIT:
    case RN_SPACE:
    case RN_NOT_SPACE:
    case RN_ANY:
      return 1;
    case RN_STRING:
      return node->string[0];
    case RN_PLUS:
    case RN_GROUP:
      return regex_node_min_length_recursive(node->child.get());
    case RN_COUNTED:
      return node->min * regex_node_min_length_recursive(node->child.get());
    case RN_ALT:
      return std::min(regex_node_min_length_recursive(node->left.get()),
                      regex_node_min_length_recursive(node->right.get()));
    case RN_CONCAT:
      return regex_node_min_length_recursive(node->left.get()) +
             regex_node_min_length_recursive(node->right.get());
    default:
      return 0;  // empty, optional, star, anchors, back-references
  }
}

// Counts group nodes in the tree, after group() has stripped the unneeded ones; a repeated group
// counts once, so "(a){3}" gives 1. The compilation compares the sum with REGEX_MAX_GROUPS.
int regex_node_group_count_recursive(const RegexNode* node) {
  switch (node->kind) {
    case RN_GROUP:
      return 1 + regex_node_group_count_recursive(node->child.get());
    case RN_OPTIONAL:
    case RN_PLUS:
    case RN_STAR:
    case RN_COUNTED:
      return regex_node_group_count_recursive(node->child.get());
    case RN_ALT:
    case RN_CONCAT:
      return regex_node_group_count_recursive(node->left.get()) +
             regex_node_group_count_recursive(node->right.get());
    default:
      return 0;
  }
}

// Looks through repetitions, alternatives and concatenations but not into groups, so the contents
// "a((b)\1)" give false.
bool regex_node_has_backref_recursive(const RegexNode* node) {
  switch (node->kind) {
    case RN_BACKREF:
      return true;
    case RN_OPTIONAL:
    case RN_PLUS:
    case RN_STAR:
    case RN_COUNTED:
      return regex_node_has_backref_recursive(node->child.get());
    case RN_ALT:
    case RN_CONCAT:
      return regex_node_has_backref_recursive(node->left.get()) ||
             regex_node_has_backref_recursive(node->right.get());
    default:
      return false;  // a nested group's own back-references do not count
  }
}

// Takes the tree over and returns its new root, which differs from the old one when that was a
// group; callers must store the result. Descent stops at the first group on each path, because
// group() already dealt with that group's contents when it built it.
NodePtr regex_node_strip_groups_recursive(NodePtr node) {
  switch (node->kind) {
    case RN_GROUP:
      return std::move(node->child);  // the group node goes, its child stays whole
    case RN_OPTIONAL:
    case RN_PLUS:
    case RN_STAR:
    case RN_COUNTED:
      node->child = regex_node_strip_groups_recursive(std::move(node->child));
      break;
    case RN_ALT:
    case RN_CONCAT:
      node->left = regex_node_strip_groups_recursive(std::move(node->left));
      node->right = regex_node_strip_groups_recursive(std::move(node->right));
      break;
    default:
      break;
  }
  return node;
}
