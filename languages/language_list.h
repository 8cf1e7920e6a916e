// The -r listing of the language table.
#pragma once

#include <cstdio>

#include "base/options.h"
#include "languages/languages.h"

void language_table_write(const LanguageTable& table, const FlattenOptions& options,
                          std::FILE* stream);
