// Whether fold lines get colour when neither -a nor -A was given.
#pragma once

// The rule for a standard output that is (or is not) a terminal of the type
// `term` (null when TERM is unset).
bool colour_terminal_check(bool is_terminal, const char* term);

// The rule applied to this process's standard output and environment.
bool colour_detect();
