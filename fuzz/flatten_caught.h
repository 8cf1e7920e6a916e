// One flattening of a file by the fuzz targets that check the flattener.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/diagnostics.h"
#include "base/file_ptr.h"
#include "core/flattener.h"
#include "core/output.h"

// Flattens the file at `path` from its start in `language` as `run` says
// and flushes the output; gives the message of the fatal error that ended
// the run, empty when none did.
inline std::string flatten_caught(const FlattenRun& run, const std::string& path,
                                  const Language& language) {
  const FilePtr top(std::fopen(path.c_str(), "r"));
  if (!top) std::abort();
  std::string message;
  try {
    file_flatten(run, path.c_str(), top.get(), 0, language);
  } catch (const FatalError& error) {
    message = error.message;
  }
  run.output.flush();
  return message;
}
