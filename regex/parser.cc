// Recursive-descent parser from tokens to a left-deep syntax tree. Every
// failure stores one error code and frees the partial tree (owners are
// NodePtr). Trees deeper than REGEX_MAX_DEPTH are refused with error 18.
#include <cctype>
#include <utility>

#include "regex/node.h"
#include "regex/regex.h"
#include "regex/token.h"

namespace {

constexpr int kTooComplex = 18;
constexpr int kNotRepetition = 255;

struct Parser {
  int flags;
  int* error;
  int level;  // group nesting of the position being parsed

  unsigned char fold(unsigned char c) const {
    return (flags & REGEX_LOWERCASE) ? static_cast<unsigned char>(std::tolower(c)) : c;
  }
  NodePtr fail(int code) {
    *error = code;
    return nullptr;
  }
  // Heights are tracked so that no walker recurses deeper than the limit.
  bool too_deep(int height) {
    if (height <= REGEX_MAX_DEPTH) return false;
    *error = kTooComplex;
    return true;
  }

  NodePtr alternation(const char* p, const char** end, int* height);
  NodePtr concatenation(const char* p, const char** end, int* height);
  NodePtr repetition(const char* p, const char** end, int* height);
  NodePtr atom(const char* p, const char** end, int* height);
  NodePtr group(const char* p, const char** end, int* height);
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

NodePtr Parser::alternation(const char* p, const char** end, int* height) {
  NodePtr tree = concatenation(p, &p, height);
  if (!tree) return nullptr;
  while (regex_token_peek(p) == RT_ALT) {
    int h = 0;
    NodePtr right = concatenation(regex_token_skip(p), &p, &h);
    if (!right) return nullptr;
    *height = std::max(*height, h) + 1;
    if (too_deep(*height)) return nullptr;
    tree = binary(RN_ALT, std::move(tree), std::move(right));
  }
  *end = p;
  return tree;
}

NodePtr Parser::concatenation(const char* p, const char** end, int* height) {
  NodePtr tree = repetition(p, &p, height);
  if (!tree) return nullptr;
  for (int t = regex_token_peek(p); t != RT_END && t != RT_GROUP_CLOSE && t != RT_ALT;
       t = regex_token_peek(p)) {
    int h = 0;
    NodePtr right = repetition(p, &p, &h);
    if (!right) return nullptr;
    *height = std::max(*height, h) + 1;
    if (too_deep(*height)) return nullptr;
    tree = binary(RN_CONCAT, std::move(tree), std::move(right));
  }
  *end = p;
  return tree;
}

NodePtr Parser::repetition(const char* p, const char** end, int* height) {
  NodePtr tree = atom(p, &p, height);
  if (!tree) return nullptr;
  for (int kind = regex_repetition_kind(regex_token_peek(p)); kind != kNotRepetition;
       kind = regex_repetition_kind(regex_token_peek(p))) {
    if (too_deep(++*height)) return nullptr;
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
  if (!p || min > 0x7FFFFFFF) return fail(13);
  std::uint64_t max = min;
  if (*p == ',') {
    ++p;
    if (*p == '}') {
      max = REGEX_NO_MAXIMUM;
    } else {
      p = regex_number_read(p, &max);
      if (!p || max > 0x7FFFFFFF) return fail(14);
    }
  }
  if (*p != '}') return fail(15);
  ++p;
  if (min > max) return fail(16);
  NodePtr node = regex_node_new();
  node->kind = RN_COUNTED;
  node->min = static_cast<std::uint32_t>(min);
  node->max = static_cast<std::uint32_t>(max);
  node->child = std::move(operand);
  *end = p;
  return node;
}

NodePtr Parser::group(const char* p, const char** end, int* height) {
  if (++level > REGEX_MAX_DEPTH) return fail(kTooComplex);
  NodePtr contents = alternation(regex_token_skip(p), &p, height);
  --level;
  if (!contents) return nullptr;
  if (!regex_node_has_backref(contents.get()))
    contents = regex_node_strip_groups(std::move(contents));
  if (regex_token_peek(p) != RT_GROUP_CLOSE) return fail(2);
  if (too_deep(++*height)) return nullptr;
  NodePtr node = regex_node_new();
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

NodePtr Parser::atom(const char* p, const char** end, int* height) {
  int t = regex_token_peek(p);
  *height = 1;
  switch (t) {
    case RT_SET_CLOSE:
      return fail(6);
    case RT_OPTIONAL:
      return fail(8);
    case RT_PLUS:
      return fail(9);
    case RT_STAR:
      return fail(10);
    case RT_COUNT_OPEN:
      return fail(11);
    case RT_COUNT_CLOSE:
      return fail(12);
    case RT_END:
    case RT_ALT:
    case RT_GROUP_CLOSE:
      *height = 0;
      *end = p;
      return NodePtr(&regex_empty_node);
    case RT_GROUP_OPEN:
      return group(p, end, height);
    default:
      break;
  }
  NodePtr node = regex_node_new();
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
    node->string = std::make_unique<unsigned char[]>(n + 1);
    node->string[0] = static_cast<unsigned char>(n);
    for (int i = 0; i < n; ++i) node->string[i + 1] = fold(static_cast<unsigned char>(p[i]));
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

NodePtr regex_parse_alternation(const char* position, const char** end, int flags, int* error) {
  Parser parser{flags, error, 0};
  int height = 0;
  return parser.alternation(position, end, &height);
}
