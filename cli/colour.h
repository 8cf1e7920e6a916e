// Whether fold lines get colour when neither -a nor -A was given.
#pragma once

// The Unix rule for a standard output that is (or is not) a terminal of the
// type `term` (null when TERM is unset).
bool colour_terminal_check(bool is_terminal, const char* term);

// The flavour's rule applied to this process's standard output: the Unix
// rule above, or on OS/2 whether standard output is a character device.
bool colour_detect();
