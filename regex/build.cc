// Thompson construction of the first program from a syntax tree. The order
// of state creation and edge emission is fixed: it decides state numbers and
// each list's order, and so which of equal matches is reported. Trees are as
// deep as patterns are long, so the nodes whose operands are still being
// built wait on a heap stack, not the call stack.
#include "regex/node.h"
#include "regex/program.h"
#include "regex/small_stack.h"

namespace {

RegexEdgeKind leaf_edge(RegexNodeKind kind) {
  switch (kind) {
    case RN_CHAR:
      return RE_CHAR;
    case RN_NOT_CHAR:
      return RE_NOT_CHAR;
    case RN_STRING:
      return RE_STRING;
    case RN_SET:
      return RE_SET;
    case RN_WORD:
      return RE_WORD;
    case RN_NOT_WORD:
      return RE_NOT_WORD;
    case RN_DIGIT:
      return RE_DIGIT;
    case RN_NOT_DIGIT:
      return RE_NOT_DIGIT;
    case RN_SPACE:
      return RE_SPACE;
    case RN_NOT_SPACE:
      return RE_NOT_SPACE;
    case RN_ANY:
      return RE_ANY;
    case RN_TEXT_START:
      return RE_TEXT_START;
    case RN_TEXT_END:
      return RE_TEXT_END;
    case RN_WORD_START:
      return RE_WORD_START;
    case RN_WORD_END:
      return RE_WORD_END;
    case RN_NOT_BOUNDARY:
      return RE_NOT_BOUNDARY;
    case RN_BOUNDARY:
      return RE_BOUNDARY;
    case RN_BACKREF:
      return RE_BACKREF;
    default:
      return RE_EPSILON;  // RN_EMPTY
  }
}

RegexOperand leaf_operand(const RegexNode* node) {
  RegexOperand operand = regex_operand_none();
  switch (node->kind) {
    case RN_CHAR:
    case RN_NOT_CHAR:
      operand.character = node->character;
      break;
    case RN_STRING:
      operand.string = node->string;
      break;
    case RN_SET:
      operand.set = node->set.get();
      break;
    case RN_BACKREF:
      operand.group = node->group;
      break;
    default:
      break;
  }
  return operand;
}

// A node whose fragment is under way. Binary nodes keep their left
// fragment; a counted node its states, the end of its chain and the copies
// made so far.
struct Task {
  enum Phase : std::uint8_t { kFirst, kSecond, kCompulsory, kOptional, kUnbounded, kDone };
  const RegexNode* node;
  Phase phase;
  int a;
  int b;
  int cur;
  int copies;
};

class Builder {
 public:
  explicit Builder(RegexProgram* program) : program_(program) {}

  bool build(const RegexNode* root, int* start, int* end) {
    const RegexNode* next = root;
    for (;;) {
      if (next && !descend(next)) return false;
      if (tasks_.empty()) break;
      next = nullptr;
      if (!resume(&next)) return false;
    }
    *start = start_, *end = end_;
    return true;
  }

 private:
  bool state(int* s) {
    *s = program_state_new(program_);
    return *s >= 0;
  }
  bool epsilon(int from, int to) {
    return program_edge_emit(program_, from, to, RE_EPSILON, regex_operand_none()) != 0;
  }
  void done(int start, int end) {
    tasks_.pop();
    start_ = start, end_ = end;
  }

  // Goes down the first operands from node, leaving a task for each node
  // passed, and builds the leaf at the bottom, or a counted node that
  // needs no copy.
  bool descend(const RegexNode* node) {
    for (;;) {
      switch (node->kind) {
        case RN_OPTIONAL:
        case RN_PLUS:
        case RN_STAR:
        case RN_GROUP:
          tasks_.push(Task{node, Task::kFirst, 0, 0, 0, 0});
          node = node->child.get();
          break;
        case RN_ALT:
        case RN_CONCAT:
          tasks_.push(Task{node, Task::kFirst, 0, 0, 0, 0});
          node = node->left.get();
          break;
        case RN_COUNTED: {
          int a, b;
          if (!state(&a) || !state(&b)) return false;
          tasks_.push(Task{node, Task::kCompulsory, a, b, a, 0});
          const RegexNode* copy = nullptr;
          if (!counted_next(&copy)) return false;
          if (!copy) return true;
          node = copy;
          break;
        }
        default: {  // leaves, assertions and back-references
          int a, b;
          if (!state(&a) || !state(&b)) return false;
          if (!program_edge_emit(program_, a, b, leaf_edge(node->kind), leaf_operand(node)))
            return false;
          start_ = a, end_ = b;
          return true;
        }
      }
    }
  }

  // The fragment of the top task's pending operand is start_, end_: goes
  // on with that task, and sets *next when another operand is to be built.
  bool resume(const RegexNode** next) {
    Task& task = tasks_.back();
    const RegexNode* node = task.node;
    const int cs = start_, ce = end_;
    int a, b;
    switch (node->kind) {
      case RN_OPTIONAL:
        if (!state(&a) || !state(&b)) return false;
        if (!epsilon(a, b) || !epsilon(a, cs) || !epsilon(ce, b)) return false;
        done(a, b);
        return true;
      case RN_PLUS:
        if (!epsilon(ce, cs)) return false;
        done(cs, ce);
        return true;
      case RN_STAR:
        if (!state(&a) || !epsilon(a, cs) || !epsilon(ce, a)) return false;
        done(a, a);
        return true;
      case RN_GROUP:
        if (!state(&a) || !state(&b)) return false;
        if (!program_edge_emit(program_, a, cs, RE_GROUP_OPEN, regex_operand_none()) ||
            !program_edge_emit(program_, ce, b, RE_GROUP_CLOSE, regex_operand_none()))
          return false;
        done(a, b);
        return true;
      case RN_ALT:
      case RN_CONCAT:
        if (task.phase == Task::kFirst) {
          task.phase = Task::kSecond;
          task.a = cs, task.b = ce;
          *next = node->right.get();
          return true;
        }
        if (node->kind == RN_CONCAT) {
          if (!epsilon(task.b, cs)) return false;
          done(task.a, ce);
          return true;
        }
        if (!state(&a) || !state(&b)) return false;
        if (!epsilon(a, task.a) || !epsilon(a, cs) || !epsilon(task.b, b) || !epsilon(ce, b))
          return false;
        done(a, b);
        return true;
      default:  // RN_COUNTED: one copy is built
        switch (task.phase) {
          case Task::kCompulsory:
            if (!epsilon(task.cur, cs)) return false;
            task.cur = ce;
            break;
          case Task::kOptional:
            if (!epsilon(task.cur, cs) || !epsilon(ce, task.b)) return false;
            task.cur = ce;
            break;
          default:  // kUnbounded
            if (!epsilon(task.cur, cs) || !epsilon(ce, task.b) || !epsilon(ce, cs)) return false;
            task.phase = Task::kDone;
            break;
        }
        ++task.copies;
        return counted_next(next);
    }
  }

  // The top task is a counted node between copies: `min` compulsory copies
  // chained from a, then either `max` - `min` optional ones, each of which
  // may leave for b, or one that may be skipped and repeated. Sets *next to
  // the operand when another copy is due, else finishes the node.
  bool counted_next(const RegexNode** next) {
    Task& task = tasks_.back();
    const RegexNode* node = task.node;
    // Signed counters: the parser keeps both counts within a signed 32-bit int.
    const int min = static_cast<int>(node->min);
    if (task.phase == Task::kCompulsory) {
      if (task.copies < min) {
        *next = node->child.get();
        return true;
      }
      if (!epsilon(task.cur, task.b)) return false;
      task.phase = node->max == REGEX_NO_MAXIMUM ? Task::kUnbounded : Task::kOptional;
    }
    if (task.phase == Task::kUnbounded ||
        (task.phase == Task::kOptional && task.copies < static_cast<int>(node->max))) {
      *next = node->child.get();
      return true;
    }
    done(task.a, task.b);
    return true;
  }

  RegexProgram* program_;
  SmallStack<Task> tasks_;
  int start_ = 0;  // the fragment completed last
  int end_ = 0;
};

}  // namespace

int program_build(const RegexNode* node, RegexProgram* program, int* start, int* end) {
  Builder builder(program);
  return builder.build(node, start, end) ? 1 : 0;
}
