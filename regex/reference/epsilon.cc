// Reference epsilon elimination: marks accepting and entry states, copies
// each entry state's own edges, then every non-empty edge its empty closure
// reaches. Walks are guarded only by RS_ON_PATH (clear again on return), so
// each distinct empty path is walked; the duplicate rule keeps lists small.
#include "regex/reference/epsilon.h"

namespace {

void accepting_states_mark(RegexProgram* first, RegexProgram* second, int end) {
  first->state_flags[end] |= RS_ACCEPT;
  second->state_flags[end] |= RS_ACCEPT;
  for (int i = 0; i < first->state_count; ++i)
    if (epsilon_accept_check(first, i)) second->state_flags[i] |= RS_ACCEPT;
}

void entry_states_mark(const RegexProgram* first, RegexProgram* second, int start) {
  second->state_flags[start] |= RS_ENTRY;
  for (int i = 0; i < first->edge_count; ++i)
    if (first->edges[i].kind != RE_EPSILON) second->state_flags[first->edges[i].target] |= RS_ENTRY;
}

// At most one edge per non-empty first-program edge, so this cannot fill the table.
void entry_edges_copy(const RegexProgram* first, RegexProgram* second) {
  for (int i = 0; i < first->state_count; ++i) {
    if (!(second->state_flags[i] & RS_ENTRY)) continue;
    for (int e = first->edge_heads[i]; e != -1; e = first->edges[e].next)
      if (first->edges[e].kind != RE_EPSILON) program_edge_add(second, i, first->edges[e]);
  }
}

int closures_copy(RegexProgram* first, RegexProgram* second) {
  for (int i = 0; i < first->state_count; ++i)
    if ((second->state_flags[i] & RS_ENTRY) && !state_closure_copy(first, second, i, i)) return 0;
  return 1;
}

}  // namespace

int epsilon_accept_check(RegexProgram* first, int s) {
  if (first->state_flags[s] & RS_ON_PATH) return 0;
  if (first->state_flags[s] & RS_ACCEPT) return 1;
  for (int e = first->edge_heads[s]; e != -1; e = first->edges[e].next) {
    if (first->edges[e].kind != RE_EPSILON) continue;
    first->state_flags[s] |= RS_ON_PATH;
    int found = epsilon_accept_check(first, first->edges[e].target);
    first->state_flags[s] &= static_cast<unsigned char>(~RS_ON_PATH);
    if (found) return 1;
  }
  return 0;
}

int state_closure_copy(RegexProgram* first, RegexProgram* second, int source, int s) {
  if (first->state_flags[s] & RS_ON_PATH) return 1;
  for (int e = first->edge_heads[s]; e != -1; e = first->edges[e].next) {
    const RegexEdge& edge = first->edges[e];
    if (edge.kind != RE_EPSILON) {
      if (!program_edge_add(second, source, edge)) return 0;
      continue;
    }
    first->state_flags[s] |= RS_ON_PATH;
    int ok = state_closure_copy(first, second, source, edge.target);
    first->state_flags[s] &= static_cast<unsigned char>(~RS_ON_PATH);
    if (!ok) return 0;
  }
  return 1;
}

int program_epsilon_eliminate(int start, int end, RegexProgram* first, RegexProgram* second) {
  second->state_count = first->state_count;
  accepting_states_mark(first, second, end);
  entry_states_mark(first, second, start);
  entry_edges_copy(first, second);
  return closures_copy(first, second);
}
