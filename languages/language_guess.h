// Testing one language against a file name.
#pragma once

#include "languages/languages.h"
#include "regex/regex.h"

// 1 when the language's pattern matches the whole of `name`, taken as it
// stands, else 0; a pattern that does not compile matches nothing, silently.
int language_match(const char* name, const Language& language);

// The same test with the pattern already compiled (null matches nothing).
// `gave_up`, when given, tells whether the match was cut short by its work
// bound (it then does not match).
int pattern_match(const char* name, const Regex* regex, bool* gave_up = nullptr);
