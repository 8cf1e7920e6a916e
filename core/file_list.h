// The names of the files a run reads, for -M: each name once, in the order
// the files were first opened, one per line.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "core/output.h"

class FileList {
 public:
  // With `deliver_each`, each name is delivered as soon as it is written,
  // for a reader that must see it while the next open or read waits.
  FileList(Output& output, bool deliver_each) : output_(output), deliver_each_(deliver_each) {}

  // Writes `name` unless it was written before; standard input is "-".
  void add(std::string_view name);

 private:
  Output& output_;
  const bool deliver_each_;
  std::unordered_set<std::string> seen_;
};
