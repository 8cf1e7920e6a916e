// Test helpers: build programs from patterns through the internal stages and
// render each state's edge list, in list order, as text.
#ifndef FLATTEN_TESTS_REGEX_PROGRAM_TEXT_H
#define FLATTEN_TESTS_REGEX_PROGRAM_TEXT_H

#include <string>
#include <vector>

#include "regex/node.h"
#include "regex/program.h"
#include "regex/reference/epsilon.h"

// Writes an edge as its label, a > and the target state, such as x>2 for the character x leading
// to state 2. Every set reads as [], so edges over different sets look alike here and their
// operands have to be compared directly.
inline std::string edge_text(const RegexEdge& e) {
  std::string label;
  switch (e.kind) {
    case RE_CHAR:
      label = std::string(1, static_cast<char>(e.operand.character));
      break;
    case RE_NOT_CHAR:
      label = "~" + std::string(1, static_cast<char>(e.operand.character));
      break;
    case RE_STRING:
      // The first byte is the length and the text starts behind it, so {2, 'a', 'b'} reads as ab
      // in quotes.
      label =
          "\"" +
          std::string(reinterpret_cast<const char*>(e.operand.string + 1), e.operand.string[0]) +
          "\"";
      break;
    case RE_ANY:
      label = ".";
      break;
    case RE_SET:
      label = "[]";
      break;
    case RE_WORD:
      label = "\\w";
      break;
    case RE_NOT_WORD:
      label = "\\W";
      break;
    case RE_DIGIT:
      label = "\\d";
      break;
    case RE_NOT_DIGIT:
      label = "\\D";
      break;
    case RE_SPACE:
      label = "\\s";
      break;
    case RE_NOT_SPACE:
      label = "\\S";
      break;
    case RE_EPSILON:
      label = "e";
      break;
    case RE_TEXT_START:
      label = "^";
      break;
    case RE_TEXT_END:
      label = "$";
      break;
    case RE_WORD_START:
      label = "\\<";
      break;
    case RE_WORD_END:
      label = "\\>";
      break;
    case RE_NOT_BOUNDARY:
      label = "\\B";
      break;
    case RE_BOUNDARY:
      label = "\\y";
      break;
    case RE_GROUP_OPEN:
      label = "(";
      break;
    case RE_GROUP_CLOSE:
      label = ")";
      break;
    case RE_BACKREF:
      // Operands count groups from 0 and patterns from 1: group 0 reads as \1.
      label = "\\" + std::to_string(e.operand.group + 1);
      break;
  }
  return label + ">" + std::to_string(e.target);
}

// One string per state: its edges from the front of the list, space-separated.
inline std::vector<std::string> program_text(const RegexProgram& program) {
  std::vector<std::string> states;
  // A state without edges still adds an empty string, so that an index in the result is the
  // state's number.
  for (int s = 0; s < program.state_count; ++s) {
    std::string list;
    for (int e = program.edge_heads[s]; e != -1; e = program.edges[e].next) {
      if (!list.empty()) list += " ";
      list += edge_text(program.edges[e]);
    }
    states.push_back(list);
  }
  return states;
}

// Keeps the stages of one pattern together, because operands of the programs may point into the
// tree. The tree has to live as long as first and second are in use.
struct Built {
  NodePtr tree;
  ProgramPtr first;
  ProgramPtr second;  // null when only built, or when elimination failed
  // Valid in both programs: it can be passed along with second as well as with first.
  int start = -1;
  int end = -1;
  int build_ok = 0;
  int eliminate_ok = 0;
};

// Parses and constructs; with `eliminate`, also derives the matching program.
inline Built program_from(const std::string& pattern, bool eliminate, int flags = 0) {
  Built b;
  int error = 0;
  const char* rest = nullptr;
  b.tree = regex_parse_alternation(pattern.c_str(), &rest, flags, &error);
  if (!b.tree) return b;
  b.first = program_new(&error);
  b.build_ok = program_build(b.tree.get(), b.first.get(), &b.start, &b.end);
  // An early return leaves the later members at their defaults, so check tree, build_ok and
  // eliminate_ok in that order. Without eliminate, eliminate_ok stays 0 although nothing failed.
  if (!b.build_ok || !eliminate) return b;
  b.second = program_new(&error);
  b.eliminate_ok = program_epsilon_eliminate(b.start, b.end, b.first.get(), b.second.get());
  return b;
}

#endif  // FLATTEN_TESTS_REGEX_PROGRAM_TEXT_H
