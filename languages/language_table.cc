/*
 * Writes the language table to a stream as text: a heading, one row per entry in table order, then
 * the count and the default language's name.
 */
#include <cstdio>

#include "languages/language_list.h"
#include "languages/languages.h"

void language_table_write(const LanguageTable& table, const FlattenOptions& options,
                          std::FILE* stream) {
  std::fputs("\nName         Cmt.Start    Cmt.End      Regular Expression\n", stream);
  std::fputs("----         ---------    -------      ------------------\n", stream);
  for (const Language& language : table.entries) {
    // A field longer than 12 characters is not cut, but pushes the rest right.
    std::fprintf(stream, "%-12s %-12s %-12s %s\n", language.name(), language.comment_start(),
                 language.comment_end(), language.pattern());
  }
  std::fprintf(stream, "\n%d languages, default language is \"%s\"\n",
               static_cast<int>(table.entries.size()), options.default_language);
}
