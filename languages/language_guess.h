// Testing one language against a file name.
#pragma once

#include "languages/languages.h"

// 1 when the language's pattern matches the whole of `name`, taken as it
// stands, else 0; a pattern that does not compile matches nothing, silently.
int language_match(const char* name, const Language& language);
