// The languages of a run: read once from the initialisation file into the
// language table, in file order, and chosen for each file by its name.
#pragma once

#include <memory>
#include <vector>

// One language definition; each text holds at most 500 characters.
struct Language {
  char name[501];
  char comment_start[501];  // opens every reserved comment of its files
  char comment_end[501];    // listed only
  char pattern[501];        // a whole file name must match it
};

// The definitions in the order of the file. The table grows as needed.
struct LanguageTable {
  int count = 0;
  std::vector<std::unique_ptr<Language>> entries;
};

// The one process-wide table, filled while the initialisation file is read
// and read-only afterwards.
extern LanguageTable language_table;

// Finds and reads the initialisation file for the program started under
// `invocation_name`; ends the run through fatal when none can be read.
void language_table_load(const char* invocation_name);

// Writes the -r listing to standard output.
void language_table_list();

// The language for a file name: the first whose pattern matches the whole
// normalised name, else the default language; ends the run through fatal
// when that is needed and missing.
const Language& language_guess(const char* name);
