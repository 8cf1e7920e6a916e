// What one edge of a matching program does at a text position: how many
// characters a consuming edge takes, and whether a zero-width test holds.
// Shared by the matchers so that they agree on every edge.
#ifndef FLATTEN_REGEX_EDGE_CHECK_H
#define FLATTEN_REGEX_EDGE_CHECK_H

#include <cctype>

#include "regex/program.h"
#include "regex/set.h"

inline bool regex_is_word(unsigned char c) {
  return std::isalpha(c) || std::isdigit(c) || c == '_';
}

// Kinds 0 to 10 move the position forward by at least one character.
inline bool regex_edge_consuming(RegexEdgeKind kind) {
  return kind <= RE_NOT_SPACE;
}

// Characters the consuming edge takes at p, or -1 when it does not match
// there. Never reads past the text's NUL.
[[gnu::always_inline]] inline int regex_edge_consumed(const RegexEdge& edge,
                                                      const unsigned char* text, int p) {
  const unsigned char c = text[p];
  switch (edge.kind) {
    case RE_CHAR:
      return c == edge.operand.character ? 1 : -1;
    case RE_NOT_CHAR:
      return c != 0 && c != edge.operand.character ? 1 : -1;
    case RE_STRING: {
      const unsigned char* s = edge.operand.string;
      for (int i = 0; i < s[0]; ++i)
        if (text[p + i] != s[i + 1]) return -1;  // stops at the NUL
      return s[0];
    }
    case RE_ANY:
      return c != 0 ? 1 : -1;
    case RE_SET:
      return regex_set_has(*edge.operand.set, c) ? 1 : -1;
    case RE_WORD:
      return c != 0 && regex_is_word(c) ? 1 : -1;
    case RE_NOT_WORD:
      return c != 0 && !regex_is_word(c) ? 1 : -1;
    case RE_DIGIT:
      return c != 0 && std::isdigit(c) ? 1 : -1;
    case RE_NOT_DIGIT:
      return c != 0 && !std::isdigit(c) ? 1 : -1;
    case RE_SPACE:
      return c != 0 && std::isspace(c) ? 1 : -1;
    case RE_NOT_SPACE:
      return c != 0 && !std::isspace(c) ? 1 : -1;
    default:
      return -1;
  }
}

inline bool regex_word_start(const unsigned char* text, int p) {
  return regex_is_word(text[p]) && (p == 0 || !regex_is_word(text[p - 1]));
}
inline bool regex_word_end(const unsigned char* text, int p) {
  return p > 0 && regex_is_word(text[p - 1]) && !regex_is_word(text[p]);
}

// Whether a zero-width edge (kinds 12 to 19) may be taken at p; group edges
// always may. Back-references and empty edges are not zero-width tests.
inline bool regex_guard_holds(RegexEdgeKind kind, const unsigned char* text, int p) {
  switch (kind) {
    case RE_TEXT_START:
      return p == 0;
    case RE_TEXT_END:
      return text[p] == 0;
    case RE_WORD_START:
      return regex_word_start(text, p);
    case RE_WORD_END:
      return regex_word_end(text, p);
    case RE_NOT_BOUNDARY:
      return p > 0 && regex_is_word(text[p - 1]) && regex_is_word(text[p]);
    case RE_BOUNDARY:
      return regex_word_start(text, p) || regex_word_end(text, p);
    case RE_GROUP_OPEN:
    case RE_GROUP_CLOSE:
      return true;
    default:
      return false;
  }
}

#endif  // FLATTEN_REGEX_EDGE_CHECK_H
