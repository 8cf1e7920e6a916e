// The settings of one run, made from the command line before anything else
// runs and passed, read-only, to whatever needs them.
#pragma once

struct FlattenOptions {
  int colour = 0;                        // colour escapes around fold lines
  int show_open_folds = 0;               // -f
  int show_all_folds = 0;                // -F
  int show_open_virtual_folds = 0;       // -v
  int show_all_virtual_folds = 0;        // -V
  int no_fold_lines = 0;                 // -l
  int list_files = 0;                    // -M: the names of the files read, not their text
  int line_markers = 0;                  // -L: markers of the source of each run of lines
  const char* ini_file_name = nullptr;   // -i, as typed
  const char* default_language = "top";  // -d
};
