// Every edge turned round, strings spelled backwards, and one new start
// state with group edges (the zero-width kind the automaton takes as
// always holding) to each accepting state.
#include "regex/reverse_program.h"

#include <string>
#include <vector>

BitAutomaton bit_automaton_reversed(const RegexProgram& program, int start_state, bool stop) {
  // Read backwards, a test of the text's ends or of word edges would have to
  // look at the other side of the position: such programs are not turned.
  for (int e = 0; e < program.edge_count; ++e) {
    const RegexEdgeKind kind = program.edges[e].kind;
    if (kind >= RE_TEXT_START && kind <= RE_BOUNDARY) return BitAutomaton{};
  }
  int error = 0;
  ProgramPtr reversed = program_new(&error);
  if (!reversed || program.state_count >= REGEX_MAX_STATES) return BitAutomaton{};
  const int start = program.state_count;
  reversed->state_count = program.state_count + 1;
  // The reversed strings' operands point here; the automaton copies what
  // it needs, so they live as long as this call.
  std::vector<std::string> strings;
  strings.reserve(static_cast<std::size_t>(program.edge_count));
  auto add = [&](int from, const RegexEdge& edge) {
    return program_edge_append(reversed.get(), from, edge) == 1;
  };
  for (int u = 0; u < program.state_count; ++u) {
    const bool accepting = (program.state_flags[u] & RS_ACCEPT) != 0;
    if (accepting && !add(start, RegexEdge{RE_GROUP_OPEN, regex_operand_none(), u, -1}))
      return BitAutomaton{};
    if (stop && accepting) continue;
    for (int e = program.edge_heads[u]; e != -1; e = program.edges[e].next) {
      RegexEdge edge = program.edges[e];
      const int target = edge.target;
      edge.target = u;
      if (edge.kind == RE_STRING) {
        const unsigned char* s = edge.operand.string;
        std::string& spelled = strings.emplace_back(1, static_cast<char>(s[0]));
        for (int i = s[0]; i >= 1; --i) spelled += static_cast<char>(s[i]);
        edge.operand.string = reinterpret_cast<const unsigned char*>(spelled.data());
      }
      if (!add(target, edge)) return BitAutomaton{};
    }
  }
  reversed->state_flags[start_state] = RS_ACCEPT;
  return bit_automaton_make(*reversed, start);
}
