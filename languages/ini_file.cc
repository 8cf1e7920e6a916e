#include "languages/ini_file.h"

#include <cstdio>

#include "base/file_ptr.h"
#include "base/line_reader.h"
#include "languages/ini_line.h"
#include "languages/languages.h"

namespace {

// Drops the entries beyond the first `count`, with their compiled patterns.
void language_table_cut(LanguageTable& table, std::size_t count) {
  table.entries.erase(table.entries.begin() + static_cast<std::ptrdiff_t>(count),
                      table.entries.end());
  if (table.compiled.size() > count) table.compiled.resize(count);
}

// Hands the lines of a block, which may end inside a line, to the parser.
void block_parse(IniLineParser& parser, std::string_view block) {
  for (;;) {
    const std::size_t newline = block.find('\n');
    if (newline == std::string_view::npos) {
      parser.feed(block);
      return;
    }
    parser.feed(block.substr(0, newline));
    parser.line_end();
    block.remove_prefix(newline + 1);
  }
}

}  // namespace

void language_line_parse(LanguageTable& table, std::string_view line) {
  IniLineParser parser(table);
  parser.feed(line);
  parser.line_end();
}

int language_file_read(LanguageTable& table, const char* name) {
  const FilePtr file(std::fopen(name, "rb"));
  if (!file) return 0;
  const std::size_t count_before = table.entries.size();
  LineReader reader(file.get());
  IniLineParser parser(table, name);
  std::string_view block;
  for (;;) {
    switch (reader.block_next(block)) {
      case LineReader::Status::line:
        block_parse(parser, block);
        break;
      case LineReader::Status::end:
        table.entries.shrink_to_fit();
        return 1;
      case LineReader::Status::error:
        // A file that cannot be read to its end counts as one that cannot be
        // opened; what it gave so far must not mix with the next file's.
        language_table_cut(table, count_before);
        return 0;
    }
  }
}
