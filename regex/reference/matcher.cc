// Reference matcher: exhaustive depth-first backtracking over the matching
// program. Pending work lives on a heap stack, so deep walks cannot overflow
// the call stack; the order of every step and side effect is that of the
// recursive walk. Guard marks and capture frames belong to the run.
#include "regex/reference/matcher.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "regex/edge_check.h"

namespace {

// The captures of one group nesting level. Pair storage is taken only when
// a pair is written, which only groups nested inside groups need.
struct Frame {
  int count;
  int parent;  // -1 for the root
  int block;   // index into Run::blocks, -1 while unused
};

enum Task : std::uint8_t { kEdges, kRestoreMark, kOpenDone, kCloseDone };

// One pending step. kEdges: the next edge of a state's list to try at pos.
// The others undo a guarded step: restore the edge's mark to pos and, for
// group edges, put back the frame (a) and the count (b) as they were.
struct Work {
  Task task;
  std::int16_t edge;
  int a;
  int b;
  int pos;
};

struct Run {
  const RegexProgram& program;
  int flags;
  const unsigned char* text;
  int limit;
  int best = -1;
  RegexCaptures* captures;
  std::vector<Work> stack;
  std::vector<int> marks;  // per edge: the position it is being followed at, -1 for none
  std::vector<Frame> frames;
  std::vector<std::array<RegexCapturePair, 9>> blocks;
  std::vector<int> free_blocks;
  int current = 0;

  Run(const RegexProgram& p, int f, const char* t, int l, RegexCaptures* c)
      : program(p),
        flags(f),
        text(reinterpret_cast<const unsigned char*>(t)),
        limit(l),
        captures(c),
        marks(static_cast<std::size_t>(p.edge_count), -1) {
    frames.push_back(Frame{0, -1, block_take()});
  }

  int block_take() {
    if (!free_blocks.empty()) {
      int b = free_blocks.back();
      free_blocks.pop_back();
      return b;
    }
    blocks.emplace_back();
    return static_cast<int>(blocks.size()) - 1;
  }
  RegexCapturePair& pair(int frame, int index) {
    if (frames[frame].block < 0) frames[frame].block = block_take();
    return blocks[frames[frame].block][index];
  }

  void record(int p) {
    const bool shortest = (flags & REGEX_SHORTEST) != 0;
    if (p > limit) return;
    if (best >= 0 && (shortest ? p > best : p <= best)) return;
    best = p;
    if (!captures) return;
    const Frame& root = frames[0];
    captures->count = std::min(root.count, REGEX_MAX_CAPTURES);
    for (int i = 0; i < captures->count; ++i) captures->pairs[i] = blocks[root.block][i];
  }

  void walk(int p, int s) {
    if (program.state_flags[s] & RS_ACCEPT) {
      record(p);
      if (flags & REGEX_STOP_AT_ACCEPT) return;
    }
    if (program.edge_heads[s] != -1)
      stack.push_back(Work{kEdges, static_cast<std::int16_t>(program.edge_heads[s]), 0, 0, p});
  }

  // Follows a guarded edge at p unless it is already being followed there.
  void follow(int p, int e) {
    if (marks[e] == p) return;
    marks[e] = p;
    walk(p, program.edges[e].target);
  }

  int backref_length(int p, int group) {
    if (group >= frames[current].count) return -1;
    const RegexCapturePair& capture = pair(current, group);
    for (int i = 0; i < capture.length; ++i)
      if (text[p + i] != text[capture.start + i]) return -1;  // the NUL never equals
    return capture.length;
  }

  void edge_try(int p, int e);
  void group_open(int p, int e);
  void group_close(int p, int e);
  void execute(int start, int start_state);
};

void Run::edge_try(int p, int e) {
  const RegexEdge& edge = program.edges[e];
  if (regex_edge_consuming(edge.kind)) {
    const int taken = regex_edge_consumed(edge, text, p);
    if (taken >= 0) walk(p + taken, edge.target);
    return;
  }
  switch (edge.kind) {
    case RE_EPSILON:
      return;
    case RE_GROUP_OPEN:
      group_open(p, e);
      return;
    case RE_GROUP_CLOSE:
      group_close(p, e);
      return;
    case RE_BACKREF: {
      const int length = backref_length(p, edge.operand.group);
      if (length < 0) return;
      stack.push_back(Work{kRestoreMark, static_cast<std::int16_t>(e), 0, 0, marks[e]});
      follow(p + length, e);
      return;
    }
    default:
      break;
  }
  if (!regex_guard_holds(edge.kind, text, p)) return;
  stack.push_back(Work{kRestoreMark, static_cast<std::int16_t>(e), 0, 0, marks[e]});
  follow(p, e);
}

void Run::group_open(int p, int e) {
  const int outer = current;
  if (frames[outer].count <= 8) pair(outer, frames[outer].count).start = p;
  frames.push_back(Frame{0, outer, -1});
  current = static_cast<int>(frames.size()) - 1;
  stack.push_back(Work{kOpenDone, static_cast<std::int16_t>(e), outer, 0, marks[e]});
  follow(p, e);
}

void Run::group_close(int p, int e) {
  const int inner = current;
  const int outer = frames[inner].parent;
  if (outer < 0) return;  // cannot happen: groups are built properly nested
  current = outer;
  Frame& f = frames[outer];
  if (f.count <= 8) {
    RegexCapturePair& open = pair(outer, f.count);
    open.length = p - open.start;
  }
  ++f.count;
  stack.push_back(Work{kCloseDone, static_cast<std::int16_t>(e), outer, inner, marks[e]});
  follow(p, e);
}

void Run::execute(int start, int start_state) {
  walk(start, start_state);
  while (!stack.empty()) {
    Work& w = stack.back();
    switch (w.task) {
      case kEdges: {
        const int e = w.edge;
        const int p = w.pos;
        const int next = program.edges[e].next;
        // The last edge of a list needs no entry left behind it.
        if (next == -1)
          stack.pop_back();
        else
          w.edge = static_cast<std::int16_t>(next);
        edge_try(p, e);
        break;
      }
      case kRestoreMark:
        marks[w.edge] = w.pos;
        stack.pop_back();
        break;
      case kOpenDone: {
        marks[w.edge] = w.pos;
        current = w.a;
        const Frame& inner = frames.back();
        if (inner.block >= 0) free_blocks.push_back(inner.block);
        frames.pop_back();
        stack.pop_back();
        break;
      }
      case kCloseDone:
        marks[w.edge] = w.pos;
        --frames[w.a].count;
        current = w.b;
        stack.pop_back();
        break;
    }
  }
}

}  // namespace

std::ptrdiff_t program_run(const RegexProgram& program, int flags, const char* text,
                           std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                           RegexCaptures* captures) {
  Run run(program, flags, text, static_cast<int>(limit), captures);
  run.execute(static_cast<int>(start), start_state);
  return run.best;
}
