// The -r listing of the language table.
#pragma once

#include <cstdio>

// Writes the listing that language_table_list writes to standard output.
void language_table_write(std::FILE* stream);
