// The languages of a run: read once from the initialisation file into a
// language table, in file order, and chosen for each file by its name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/options.h"
#include "languages/guess_memory.h"
#include "languages/language.h"
#include "regex/last_bytes.h"
#include "regex/regex_ptr.h"

// A language's pattern, compiled when a guess first needs it and kept for
// the rest of the run; a pattern that does not compile stays null. What its
// matches can end with is read first, so that a name that it cannot match
// wholly does not make it compile.
struct CompiledPattern {
  RegexLastBytes ends;
  bool tried = false;
  RegexPtr regex;
};

// The definitions in the order of the file, with what the guesses of the run
// learnt: compiled[i] belongs to entries[i] (it may be shorter, never longer).
struct LanguageTable {
  std::vector<Language> entries;
  std::vector<CompiledPattern> compiled;
  // Called before a warning is written, so that the output written so far
  // comes before it; may be empty.
  std::function<void()> before_warning;
  GuessMemory guesses;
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
// warning. A name is decided once while the table remembers it: guessed
// again, it is given the same language without matching or warning.
// `place`, when given, is where the name was met ("file:line"), and begins
// the messages.
const Language& language_guess(LanguageTable& table, const FlattenOptions& options,
                               const char* name, const std::string& place = {});
