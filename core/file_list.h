// The names of the files a run reads, for -M: each name once, in the order
// the files were first opened, one per line.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "core/output.h"

class FileList {
 public:
  explicit FileList(Output& output) : output_(output) {}

  // Writes `name` unless it was written before, and delivers it at once;
  // standard input is "-".
  void add(std::string_view name);

 private:
  Output& output_;
  std::unordered_set<std::string> seen_;
};
