// Standard output of the flattener, buffered here and written in large
// blocks: the flattener writes millions of short pieces, and going through
// the C library's stream for each of them costs more than the copying.
// Every write is checked; a failure ends the run through output_fail.
#pragma once

#include <cstddef>
#include <string_view>

void output_write(std::string_view text);
void output_char(char c);
void output_repeat(char c, std::size_t count);

// Writes out everything buffered. Must be called before anything else writes
// to standard output (the C library's stream), so that the order holds.
void output_flush();

// Makes the process exit flush the buffer as well.
void output_flush_at_exit();
