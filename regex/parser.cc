// Parser from tokens to a left-deep syntax tree. The grammar is recursive
// (groups hold alternations), but the parse keeps one record per open group
// on the heap, so a pattern may nest as deeply as its length allows. Every
// failure stores one error code and frees the partial tree (owners are
// NodePtr).
#include <cctype>
#include <utility>
#include <vector>

#include "regex/error.h"
#include "regex/node.h"
#include "regex/regex.h"
#include "regex/token.h"

namespace {

constexpr int kNotRepetition = 255;

// What one open group (or the whole pattern) has built so far.
struct Level {
  NodePtr alternation;    // the alternatives before the last "|", or null
  NodePtr concatenation;  // the current alternative, or null before its first item
};

struct Parser {
  int flags;
  int* error;
  NodePool* pool;

  unsigned char fold(unsigned char c) const {
    return (flags & REGEX_LOWERCASE) ? static_cast<unsigned char>(std::tolower(c)) : c;
  }
  NodePtr fail(RegexError code) {
    *error = code;
    return nullptr;
  }

  NodePtr parse(const char* p, const char** end);
  NodePtr atom(int t, const char* p, const char** end);
  NodePtr postfixes(NodePtr operand, const char* p, const char** end, int* next);
  NodePtr counted(NodePtr operand, const char* p, const char** end);
  NodePtr group_close(NodePtr contents, const char* p, const char** end);
};

NodePtr binary(NodePool* pool, RegexNodeKind kind, NodePtr left, NodePtr right) {
  NodePtr node = regex_node_new(pool);
  node->kind = kind;
  node->left = std::move(left);
  node->right = std::move(right);
  return node;
}

// Appends to a left-deep chain: the first operand stands alone.
void chain(NodePool* pool, NodePtr& tree, RegexNodeKind kind, NodePtr operand) {
  tree = tree ? binary(pool, kind, std::move(tree), std::move(operand)) : std::move(operand);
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

bool concatenation_ends(int token) {
  return token == RT_END || token == RT_GROUP_CLOSE || token == RT_ALT;
}

// One pass per repetition: its atom, or the opening of a group whose
// contents come first; then, once an operand is complete, its postfix
// operators, and every alternation that the next token finishes.
NodePtr Parser::parse(const char* p, const char** end) {
  std::vector<Level> levels(1);
  for (;;) {
    int t = regex_token_peek(p);
    if (t == RT_GROUP_OPEN) {
      levels.emplace_back();
      p = regex_token_skip(p);
      continue;
    }
    NodePtr operand = atom(t, p, &p);
    for (;;) {
      if (!operand) return nullptr;
      operand = postfixes(std::move(operand), p, &p, &t);
      if (!operand) return nullptr;
      Level& level = levels.back();
      chain(pool, level.concatenation, RN_CONCAT, std::move(operand));
      if (!concatenation_ends(t)) break;
      chain(pool, level.alternation, RN_ALT, std::move(level.concatenation));
      if (t == RT_ALT) {
        p = regex_token_skip(p);
        break;
      }
      // The end of the pattern or a ")": this level's alternation is done.
      NodePtr contents = std::move(level.alternation);
      if (levels.size() == 1) {
        *end = p;
        return contents;
      }
      levels.pop_back();
      operand = group_close(std::move(contents), p, &p);
    }
  }
}

// *next is the token after the operators.
NodePtr Parser::postfixes(NodePtr tree, const char* p, const char** end, int* next) {
  for (int kind = regex_repetition_kind(*next = regex_token_peek(p)); kind != kNotRepetition;
       kind = regex_repetition_kind(*next = regex_token_peek(p))) {
    p = regex_token_skip(p);
    if (kind == RN_COUNTED) {
      tree = counted(std::move(tree), p, &p);
      if (!tree) return nullptr;
    } else {
      NodePtr node = regex_node_new(pool);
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
  if (min > max) return fail(REGEX_ERR_BAD_COUNT);
  NodePtr node = regex_node_new(pool);
  node->kind = RN_COUNTED;
  node->min = static_cast<std::uint32_t>(min);
  node->max = static_cast<std::uint32_t>(max);
  node->child = std::move(operand);
  *end = p;
  return node;
}

// The contents are complete: every group inside is final, so stripping
// here looks only at this group's own level.
NodePtr Parser::group_close(NodePtr contents, const char* p, const char** end) {
  if (!regex_node_has_backref(contents.get()))
    contents = regex_node_strip_groups(std::move(contents));
  if (regex_token_peek(p) != RT_GROUP_CLOSE) return fail(REGEX_ERR_UNFINISHED_GROUP);
  NodePtr node = regex_node_new(pool);
  node->kind = RN_GROUP;
  node->child = std::move(contents);
  *end = regex_token_skip(p);
  return node;
}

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

// Any atom but a group, which the parse loop opens itself; t is the token at p.
NodePtr Parser::atom(int t, const char* p, const char** end) {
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
      return NodePtr(&regex_empty_node);
    default:
      break;
  }
  NodePtr node = regex_node_new(pool);
  if (t == RT_SET_OPEN) {
    node->kind = RN_SET;
    node->set = regex_set_parse(p + 1, end, flags, error);
    if (!node->set) return nullptr;
    return node;
  }
  if (regex_token_is_not_char(t)) {
    node->kind = RN_NOT_CHAR;
    node->character = fold(static_cast<unsigned char>(t - RT_NOT_CHAR_BASE));
  } else if (regex_token_is_string(t)) {
    const int n = t - RT_STRING_BASE;
    node->kind = RN_STRING;
    unsigned char* string = regex_node_string_new(node.get(), n, pool);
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

NodePtr regex_parse_alternation(const char* position, const char** end, int flags, int* error,
                                NodePool* pool) {
  Parser parser{flags, error, pool};
  return parser.parse(position, end);
}
