// Turns folded files into plain text on standard output, following the
// settings of the run: shows or hides fold contents, writes fold lines,
// indents, colours, and expands virtual folds by flattening the files they
// name in their place.
#pragma once

#include <cstdio>
#include <span>

#include "cli/folded_line.h"

struct Language;

// The first word of a virtual fold's title: leading white space skipped, up
// to a blank or tab; a single quote makes the next character part of the
// word, whatever it is.
void title_word_copy(const char* title, std::span<char, title_limit + 1> word);

// Flattens `stream` from where it stands to its end. `name` is the file's
// name ("" for standard input) and the place nested names are relative to;
// `base` is the indentation of the whole file. Every failure ends the run.
void file_flatten(const char* name, std::FILE* stream, int base, const Language& language);
