// Pieces that both flavours' initialisation-file searches share: joining a
// name into one of the layer's fixed areas, and searching a list of
// directories such as the value of PATH.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string_view>

// Joins the parts into `area` (filename_limit characters and the NUL); false,
// leaving the area as it was, when they exceed the limit.
bool area_join(char* area, std::initializer_list<std::string_view> parts);

// Tries `name` in each directory of `list` (split at `list_separator`, empty
// entries skipped), joined with `directory_separator` unless the directory
// already ends in it. Returns `candidate_area` holding the first candidate
// that `readable` accepts, or null. A candidate over the limit is passed over.
const char* path_list_search(const char* name, std::string_view list, char list_separator,
                             char directory_separator, int (*readable)(const char*),
                             char* candidate_area);

// The search of both flavours' path_search: `name` itself when `readable`
// accepts it, else the first candidate along the list in the environment
// variable `variable_name`, or null.
const char* path_variable_search(const char* name, const char* variable_name, char list_separator,
                                 char directory_separator, int (*readable)(const char*),
                                 char* candidate_area);

// Closes a stream opened to test a name; 1 when there was one, else 0.
int opened_check(std::FILE* stream);
