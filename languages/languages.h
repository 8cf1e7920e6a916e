// The languages of a run: read once from the initialisation file into a
// language table, in file order, and chosen for each file by its name.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/options.h"
#include "regex/regex_ptr.h"

// One language definition; each text holds at most 500 characters.
struct Language {
  char name[501];
  char comment_start[501];  // opens every reserved comment of its files
  char comment_end[501];    // listed only
  char pattern[501];        // a whole file name must match it
};

// A language's pattern, compiled when a guess first needs it and kept for
// the rest of the run; a pattern that does not compile stays null.
struct CompiledPattern {
  bool tried = false;
  RegexPtr regex;
};

// The definitions in the order of the file, with their compiled patterns:
// compiled[i] belongs to entries[i] (it may be shorter, never longer).
struct LanguageTable {
  int count = 0;
  std::vector<std::unique_ptr<Language>> entries;
  std::vector<CompiledPattern> compiled;
  // Called before a warning is written, so that the output written so far
  // comes before it; may be empty.
  std::function<void()> before_warning;
  // The entries and names whose match gave up, each warned about once.
  std::set<std::pair<std::size_t, std::string>> gave_up;
};

// Finds and reads the initialisation file for the program started under
// `invocation_name` (or the -i file of `options`) into `table`; ends the run
// through fatal when none can be read.
void language_table_load(LanguageTable& table, const FlattenOptions& options,
                         const char* invocation_name);

// The language for a file name: the first whose pattern matches the whole
// normalised name, else the default language; ends the run through fatal
// when that is needed and missing. A pattern whose match gives up (a
// back-reference pattern too complex for the name) does not match, with a
// warning the first time for that language and name.
const Language& language_guess(LanguageTable& table, const FlattenOptions& options,
                               const char* name);
