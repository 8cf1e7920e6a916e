#include <cstdio>

#include "cli/options.h"
#include "languages/language_list.h"
#include "languages/languages.h"

LanguageTable language_table;

void language_table_write(std::FILE* stream) {
  std::fputs("\nName         Cmt.Start    Cmt.End      Regular Expression\n", stream);
  std::fputs("----         ---------    -------      ------------------\n", stream);
  for (const auto& language : language_table.entries) {
    std::fprintf(stream, "%-12s %-12s %-12s %s\n", language->name, language->comment_start,
                 language->comment_end, language->pattern);
  }
  std::fprintf(stream, "\n%d languages, default language is \"%s\"\n", language_table.count,
               flatten_options.default_language);
}

void language_table_list() {
  language_table_write(stdout);
}
