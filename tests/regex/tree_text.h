// Renders a syntax tree as text, for comparing tree shapes in tests.
#ifndef FLATTEN_TESTS_REGEX_TREE_TEXT_H
#define FLATTEN_TESTS_REGEX_TREE_TEXT_H

#include <string>

#include "regex/node.h"

// Recurses through the children, so nesting shows how operators were grouped: CAT(CAT(a,b),c)
// differs from CAT(a,CAT(b,c)). Child pointers are followed unchecked and must be set for the
// kinds that use them.
inline std::string tree_text(const RegexNode* n) {
  // Characters outside 33 to 126 appear as "#" and their decimal code, a space as "#32".
  auto ch = [](unsigned char c) {
    return (c > 32 && c < 127) ? std::string(1, static_cast<char>(c)) : "#" + std::to_string(c);
  };
  switch (n->kind) {
    case RN_EMPTY:
      // Compares addresses, so an empty node other than the shared one shows up as "E?".
      return n == &regex_empty_node ? "E" : "E?";
    case RN_CHAR:
      return ch(n->character);
    case RN_NOT_CHAR:
      return "~" + ch(n->character);
    case RN_STRING:
      // The first byte holds the length and the text follows it, so no terminator is needed.
      return "\"" + std::string(reinterpret_cast<const char*>(n->string + 1), n->string[0]) + "\"";
    case RN_SET:
      // Members are not shown; trees differing only in them give equal text.
      return "[]";
    case RN_WORD:
      return "\\w";
    case RN_NOT_WORD:
      return "\\W";
    case RN_DIGIT:
      return "\\d";
    case RN_NOT_DIGIT:
      return "\\D";
    case RN_SPACE:
      return "\\s";
    case RN_NOT_SPACE:
      return "\\S";
    case RN_ANY:
      return ".";
    case RN_OPTIONAL:
      return "OPT(" + tree_text(n->child.get()) + ")";
    case RN_PLUS:
      return "PLUS(" + tree_text(n->child.get()) + ")";
    case RN_STAR:
      return "STAR(" + tree_text(n->child.get()) + ")";
    case RN_COUNTED:
      return "COUNT" + std::to_string(n->min) + "," +
             (n->max == REGEX_NO_MAXIMUM ? std::string("inf") : std::to_string(n->max)) + "(" +
             tree_text(n->child.get()) + ")";
    case RN_ALT:
      return "ALT(" + tree_text(n->left.get()) + "," + tree_text(n->right.get()) + ")";
    case RN_CONCAT:
      return "CAT(" + tree_text(n->left.get()) + "," + tree_text(n->right.get()) + ")";
    case RN_GROUP:
      return "G(" + tree_text(n->child.get()) + ")";
    case RN_TEXT_START:
      return "^";
    case RN_TEXT_END:
      return "$";
    case RN_WORD_START:
      return "\\<";
    case RN_WORD_END:
      return "\\>";
    case RN_NOT_BOUNDARY:
      return "\\B";
    case RN_BOUNDARY:
      return "\\y";
    case RN_BACKREF:
      // Groups are stored from 0 but written from 1: group 0 prints as "\1".
      return "\\" + std::to_string(n->group + 1);
  }
  return "?";
}

#endif  // FLATTEN_TESTS_REGEX_TREE_TEXT_H
