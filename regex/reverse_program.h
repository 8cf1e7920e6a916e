// The program read backwards, as a bit-set automaton for the lazy DFA: run
// from a match's end towards its start, it finds where matches that end
// there begin. Its start reaches every accepting state of the program; it
// accepts in the program's start state.
#ifndef FLATTEN_REGEX_REVERSE_PROGRAM_H
#define FLATTEN_REGEX_REVERSE_PROGRAM_H

#include "regex/lazy_dfa.h"
#include "regex/program.h"

// With `stop`, the paths of REGEX_STOP_AT_ACCEPT only: none leaves an
// accepting state. Not usable where the forward automaton would not be,
// where the program tests the text's ends or word edges (they would need
// turning round too), or where the added start does not fit.
BitAutomaton bit_automaton_reversed(const RegexProgram& program, int start_state, bool stop);

#endif  // FLATTEN_REGEX_REVERSE_PROGRAM_H
