// The reference compilation: the shared compile steps with the recursive
// stages and the exhaustive elimination.
#include "regex/reference/compile.h"

#include "regex/compiled.h"
#include "regex/reference/epsilon.h"
#include "regex/reference/recursive.h"

Regex* regex_compile_reference(const char* pattern, int flags, int* error) {
  // The recursive parse allocates every node itself.
  static constexpr auto parse = [](const char* pattern, const char** end, int flags, int* error,
                                   NodePool*) {
    return regex_parse_recursive(pattern, end, flags, error);
  };
  static constexpr CompileStages stages{parse,
                                        regex_node_group_count_recursive,
                                        regex_node_min_length_recursive,
                                        program_build_recursive,
                                        program_epsilon_eliminate,
                                        false};
  return regex_compile_with(pattern, flags, error, stages);
}

const RegexProgram& regex_program_of(const Regex* regex) {
  return *regex->program;
}

int regex_start_of(const Regex* regex) {
  return regex->start;
}
