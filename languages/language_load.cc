#include <string>

#include "base/diagnostics.h"
#include "files/files.h"
#include "languages/ini_file.h"
#include "languages/languages.h"

void language_table_load(LanguageTable& table, const FlattenOptions& options,
                         const char* invocation_name) {
  if (const char* typed = options.ini_file_name) {
    const char* normalised = filename_normalise(typed);
    if (normalised == nullptr) fatal("bad user initialisation filename %s", typed);
    // Kept aside: the name area belongs to the file layer.
    const std::string name = normalised;
    if (language_file_read(table, name.c_str())) return;
    if (table.before_warning) table.before_warning();
    warn("can't find user initialisation file %s", name.c_str());
  }
  // The default file of the program's own name, then the folding editor's.
  for (const char* base : {invocation_name, "zo"}) {
    const char* name = ini_filename_find(base);
    if (name != nullptr && language_file_read(table, name)) return;
  }
  fatal("can't find default or ZO's initialisation file");
}
