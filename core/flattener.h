// Turns folded files into plain text on standard output, following the
// settings of the run: shows or hides fold contents, writes fold lines,
// indents, colours, and expands virtual folds by flattening the files they
// name in their place.
#pragma once

#include <cstdio>
#include <span>

#include "base/line_reader.h"
#include "base/options.h"
#include "core/file_list.h"
#include "core/folded_line.h"
#include "core/output.h"
#include "core/output_file.h"
#include "languages/languages.h"

// What a flattening takes from its run: the settings, where the text goes,
// and the languages that nested files are given.
struct FlattenRun {
  const FlattenOptions& options;
  Output& output;
  LanguageTable& languages;
  const OutputFile* output_file = nullptr;  // inputs that are it are refused
  FileList* files_read = nullptr;           // told of every nested file opened (-M)
  // Of each file's reader; tests make it small, so that lines and reserved
  // comments are cut between blocks everywhere.
  std::size_t block_size = LineReader::default_block_size;
};

// The first word of a virtual fold's title: leading white space skipped, up
// to a blank or tab; a single quote makes the next character part of the
// word, whatever it is. Gives true when a blank or tab ended the word, false
// when the title's end did.
bool title_word_copy(const char* title, std::span<char, title_limit + 1> word);

// Flattens `stream` from where it stands to its end. `name` is the file's
// name ("" for standard input) and the place nested names are relative to;
// `base` is the indentation of the whole file. Every failure ends the run.
void file_flatten(const FlattenRun& run, const char* name, std::FILE* stream, int base,
                  const Language& language);
