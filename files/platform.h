// What the program's start and its colour decision need from the platform,
// one implementation per flavour, so that nothing above the file layer tests
// which flavour it is built for.
#pragma once

// The Unix rule for a standard output that is (or is not) a terminal of the
// type `term` (null when TERM is unset).
bool colour_terminal_check(bool is_terminal, const char* term);

// The flavour's automatic colour decision for this process's standard
// output: the Unix rule above, on OS/2 whether standard output is a
// character device, on Windows whether it is a console that shows escapes.
bool colour_device_check();

// Called once when colour is on, before the first escape is written; a
// flavour whose terminal needs to be told about the escapes does it here.
void colour_output_prepare();

// Called first at start-up: a flavour whose C library translates line ends
// puts standard input, output and error in binary mode, so that every byte
// passes as it is.
void standard_streams_binary();

// The start-up expansion of wildcards in the arguments, for flavours whose
// shell leaves it to the program; elsewhere the arguments stay as they are.
void arguments_expand(int& argc, char**& argv);
