// Reading an initialisation file into the language table: comment lines
// start with ';', definitions are the keyword language_create and four
// double-quoted strings, and every other line is ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "languages/languages.h"

// The longest text a Language field holds.
inline constexpr std::size_t language_field_limit = 500;

// Reads one quoted string at the start of `text` into `field`. Gives the text
// after the closing quote, or nothing when the string is malformed: no
// opening quote, no closing quote, a backslash at the very end, or more than
// language_field_limit characters.
std::optional<std::string_view> string_read(std::string_view text,
                                            char (&field)[language_field_limit + 1]);

// Adds the definition on `line` to the table, ignores a line that is none,
// and ends the run through fatal when the definition is malformed.
void language_line_parse(LanguageTable& table, std::string_view line);

// Reads every line of the file into the table. Gives 0, adding nothing, when
// the file cannot be opened or cannot be read to its end; else 1.
int language_file_read(LanguageTable& table, const char* name);
