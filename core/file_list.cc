#include "core/file_list.h"

void FileList::add(std::string_view name) {
  if (!seen_.emplace(name).second) return;
  output_.write(name);
  output_.put('\n');
  // The flattening flushes only the text it discards.
  if (deliver_each_) output_.flush();
}
