// A plain recursive transcription of the matcher's walk, used by tests to
// check that the heap-stack matcher gives the same ends and captures. Only
// for short texts: it recurses once per step.
#ifndef FLATTEN_TESTS_REGEX_RECURSIVE_WALK_H
#define FLATTEN_TESTS_REGEX_RECURSIVE_WALK_H

#include <cctype>
#include <vector>

#include "regex/program.h"
#include "regex/regex.h"

// Tries every path from a state by recursion and keeps the best accepting position. The program,
// text and captures are not copied and must outlive the object, and the text must end in NUL.
class RecursiveWalk {
 public:
  RecursiveWalk(const RegexProgram& program, int flags, const char* text, int limit,
                RegexCaptures* captures)
      : program_(program),
        flags_(flags),
        text_(reinterpret_cast<const unsigned char*>(text)),
        limit_(limit),
        captures_(captures),
        marks_(program.edge_count, -1) {}

  // Returns the position where the best match ends, or -1 if there is none. best_ is not reset, so
  // use a new object for each run.
  int run(int start, int state) {
    Frame root{};
    frame_ = &root;
    root_ = &root;
    walk(start, state);
    return best_;
  }

 private:
  // The captures of one nesting level. count is the number of groups closed so far, and
  // pairs[count] belongs to the group now open; groups past the ninth are counted but not stored.
  struct Frame {
    int count = 0;
    RegexCapturePair pairs[9]{};
    Frame* parent = nullptr;
  };

  static bool word(unsigned char c) { return std::isalpha(c) || std::isdigit(c) || c == '_'; }
  // Position 0 counts as having no word character before it, and text_[p - 1] is not read there.
  bool word_start(int p) const { return word(text_[p]) && (p == 0 || !word(text_[p - 1])); }
  bool word_end(int p) const { return p > 0 && word(text_[p - 1]) && !word(text_[p]); }

  void walk(int p, int s) {
    const unsigned char c = text_[p];
    if (program_.state_flags[s] & RS_ACCEPT) {
      bool shortest = flags_ & REGEX_SHORTEST;
      // Ends past limit_ are not taken. Of equal ends, the longest mode keeps the first one found
      // and the shortest mode the last, since p <= best_ also holds for a tie; this decides whose
      // captures are reported.
      if (p <= limit_ && (best_ < 0 || (!shortest && p > best_) || (shortest && p <= best_))) {
        best_ = p;
        if (captures_) {
          captures_->count = root_->count < 9 ? root_->count : 9;
          for (int i = 0; i < captures_->count; ++i) captures_->pairs[i] = root_->pairs[i];
        }
      }
      // Ends this path only; branches still open further up the recursion are tried and may
      // improve best_.
      if (flags_ & REGEX_STOP_AT_ACCEPT) return;
    }
    for (int e = program_.edge_heads[s]; e != -1; e = program_.edges[e].next) {
      const RegexEdge& edge = program_.edges[e];
      const int t = edge.target;
      switch (edge.kind) {
        case RE_CHAR:
          if (c == edge.operand.character) walk(p + 1, t);
          break;
        case RE_NOT_CHAR:
          // c is 0 at the text's end, and the test for it keeps a negated edge from stepping over
          // the terminator.
          if (c && c != edge.operand.character) walk(p + 1, t);
          break;
        case RE_STRING: {
          int n = edge.operand.string[0], i = 0;
          while (i < n && text_[p + i] == edge.operand.string[i + 1]) ++i;
          if (i == n) walk(p + n, t);
          break;
        }
        case RE_ANY:
          if (c) walk(p + 1, t);
          break;
        case RE_SET:
          if (regex_set_has(*edge.operand.set, c)) walk(p + 1, t);
          break;
        case RE_WORD:
          if (c && word(c)) walk(p + 1, t);
          break;
        case RE_NOT_WORD:
          if (c && !word(c)) walk(p + 1, t);
          break;
        case RE_DIGIT:
          if (c && std::isdigit(c)) walk(p + 1, t);
          break;
        case RE_NOT_DIGIT:
          if (c && !std::isdigit(c)) walk(p + 1, t);
          break;
        case RE_SPACE:
          if (c && std::isspace(c)) walk(p + 1, t);
          break;
        case RE_NOT_SPACE:
          if (c && !std::isspace(c)) walk(p + 1, t);
          break;
        // Not followed: the walk expects a program whose epsilon edges were eliminated.
        case RE_EPSILON:
          break;
        case RE_TEXT_START:
          if (p == 0) follow(p, e);
          break;
        case RE_TEXT_END:
          if (!c) follow(p, e);
          break;
        case RE_WORD_START:
          if (word_start(p)) follow(p, e);
          break;
        case RE_WORD_END:
          if (word_end(p)) follow(p, e);
          break;
        case RE_NOT_BOUNDARY:
          if (p > 0 && word(text_[p - 1]) && word(c)) follow(p, e);
          break;
        case RE_BOUNDARY:
          if (word_start(p) || word_end(p)) follow(p, e);
          break;
        case RE_GROUP_OPEN: {
          Frame* outer = frame_;
          if (outer->count <= 8) outer->pairs[outer->count].start = p;
          // A nested group captures into a frame of its own, which lives in this call. frame_ must
          // be set back to outer before the call returns.
          Frame inner{};
          inner.parent = outer;
          frame_ = &inner;
          follow(p, e);
          frame_ = outer;
          break;
        }
        case RE_GROUP_CLOSE: {
          Frame* inner = frame_;
          Frame* outer = inner->parent;
          frame_ = outer;
          if (outer->count <= 8)
            outer->pairs[outer->count].length = p - outer->pairs[outer->count].start;
          // The pair counts only once its length is known: opened at 4 and closed at 5, it has
          // length 1. Both count and frame_ are restored afterwards, so the state's next edge sees
          // the captures unchanged.
          ++outer->count;
          follow(p, e);
          --outer->count;
          frame_ = inner;
          break;
        }
        case RE_BACKREF: {
          int g = edge.operand.group;
          if (g >= frame_->count) break;
          const RegexCapturePair& pair = frame_->pairs[g];
          int i = 0;
          while (i < pair.length && text_[p + i] == text_[pair.start + i]) ++i;
          // Goes through follow because an empty capture consumes nothing and could loop for ever.
          if (i == pair.length) follow(p + pair.length, e);
          break;
        }
      }
    }
  }

  // Takes an edge that may leave the position unchanged. If this path already followed e to the
  // same p, another round would repeat without end, so it stops. The old mark is put back so that
  // other paths can use the edge.
  void follow(int p, int e) {
    if (marks_[e] == p) return;
    int saved = marks_[e];
    marks_[e] = p;
    walk(p, program_.edges[e].target);
    marks_[e] = saved;
  }

  const RegexProgram& program_;
  int flags_;
  const unsigned char* text_;
  int limit_;
  RegexCaptures* captures_;
  // For each edge, the position at which the current path last followed it, or -1.
  std::vector<int> marks_;
  Frame* frame_ = nullptr;
  Frame* root_ = nullptr;
  int best_ = -1;
};

#endif  // FLATTEN_TESTS_REGEX_RECURSIVE_WALK_H
