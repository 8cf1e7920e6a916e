// Matching in polynomial time for programs without back-references. Each
// operation gives exactly what the exhaustive walk of program_run gives
// (ends, and the captures of the path that walk would report), under every
// match flag, limit and offset.
#ifndef FLATTEN_REGEX_MATCHER_FAST_H
#define FLATTEN_REGEX_MATCHER_FAST_H

#include <cstddef>
#include <vector>

#include "regex/program.h"
#include "regex/regex.h"

// Whether the fast operations below may run this program.
bool program_has_backref(const RegexProgram& program);

// What the fast matcher needs beyond the program's lists: the zero-width
// edges into each state, each edge's source, and how far one consuming step
// reaches. Worked out once per compiled pattern.
struct ProgramShape {
  std::vector<int> source;      // per edge
  std::vector<int> into_start;  // per state, into into_edge; one more at the end
  std::vector<int> into_edge;
  int window = 2;  // positions one pass keeps: the longest step plus one
};
ProgramShape program_shape_make(const RegexProgram& program);

// As program_run.
std::ptrdiff_t program_run_fast(const RegexProgram& program, int flags, const char* text,
                                std::ptrdiff_t start, std::ptrdiff_t limit, int start_state,
                                RegexCaptures* captures);
std::ptrdiff_t program_run_fast(const RegexProgram& program, const ProgramShape& shape, int flags,
                                const char* text, std::ptrdiff_t start, std::ptrdiff_t limit,
                                int start_state, RegexCaptures* captures);

// As running program_run from each start position first, first + 1, ...,
// last with the given limit until one gives an end: 1 with that start and
// end (captures as that run left them), or 0 with nothing changed.
int program_search_fast(const RegexProgram& program, const ProgramShape& shape, int flags,
                        const char* text, int first, int last, int limit, int start_state,
                        int* match_start, int* match_end, RegexCaptures* captures);

// As running program_run from every start position 0 to last with the given
// limit and keeping the end that lies furthest on; a later start replaces
// an equal end only with REGEX_SHORTEST. 1 with that start and end and its
// run's captures, or 0 with nothing changed.
int program_search_last_fast(const RegexProgram& program, const ProgramShape& shape, int flags,
                             const char* text, int last, int limit, int start_state,
                             int* match_start, int* match_end, RegexCaptures* captures);

#endif  // FLATTEN_REGEX_MATCHER_FAST_H
