// Reading an initialisation file into the language table: definitions are
// the keyword language_create and four double-quoted strings, and every
// other line (comment lines, which start with ';', among them) is ignored.
#pragma once

#include <string_view>

#include "languages/ini_line.h"
#include "languages/languages.h"

// Adds the definition on `line` to the table, ignores a line that is none,
// and ends the run through fatal when the definition is malformed.
void language_line_parse(LanguageTable& table, std::string_view line);

// Reads every line of the file into the table, streaming: however long a
// line, no more of it is held than its strings. Gives 0, adding nothing,
// when the file cannot be opened or cannot be read to its end; else 1.
int language_file_read(LanguageTable& table, const char* name);
