#include "core/file_list.h"

void FileList::add(std::string_view name) {
  if (!seen_.emplace(name).second) return;
  output_.write(name);
  output_.put('\n');
}
