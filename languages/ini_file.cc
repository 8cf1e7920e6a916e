#include "languages/ini_file.h"

#include <cstdio>
#include <memory>

#include "base/diagnostics.h"
#include "base/file_ptr.h"
#include "base/line_reader.h"
#include "base/text_scan.h"
#include "languages/languages.h"

namespace {

constexpr std::string_view keyword = "language_create";

void language_add(LanguageTable& table, std::unique_ptr<Language> language) {
  table.entries.push_back(std::move(language));
  table.count = static_cast<int>(table.entries.size());
}

// Drops the entries beyond the first `count`, with their compiled patterns.
void language_table_cut(LanguageTable& table, std::size_t count) {
  table.entries.resize(count);
  if (table.compiled.size() > count) table.compiled.resize(count);
  table.count = static_cast<int>(count);
}

}  // namespace

std::optional<std::string_view> string_read(std::string_view text,
                                            char (&field)[language_field_limit + 1]) {
  if (text.empty() || text.front() != '"') return std::nullopt;
  std::size_t length = 0;
  for (std::size_t at = 1; at < text.size(); ++at) {
    char c = text[at];
    if (c == '"') {
      field[length] = '\0';
      return text.substr(at + 1);
    }
    if (c == '\\') {
      if (++at == text.size()) return std::nullopt;
      c = text[at];
    }
    if (length == language_field_limit) return std::nullopt;
    field[length++] = c;
  }
  return std::nullopt;
}

void language_line_parse(LanguageTable& table, std::string_view line) {
  // The text of a line ends at a NUL byte.
  line = line.substr(0, line.find('\0'));
  std::string_view rest = space_skip(line);
  if (!rest.starts_with(keyword)) return;
  rest.remove_prefix(keyword.size());
  const std::string_view after_keyword = space_skip(rest);
  if (after_keyword.size() == rest.size()) return;  // no white space after the keyword
  rest = after_keyword;

  auto language = std::make_unique<Language>();
  // "initalisation" is spelt so in these four messages on purpose: users'
  // scripts match the messages as they have always read.
  struct Field {
    char (&text)[language_field_limit + 1];
    const char* message;
  } const fields[] = {
      {language->name, "bad language name in initalisation file"},
      {language->comment_start, "bad reserved Cmt.Start in initalisation file"},
      {language->comment_end, "bad reserved Cmt.End in initalisation file"},
      {language->pattern, "bad regular expression in initalisation file"},
  };
  for (const Field& field : fields) {
    const auto after = string_read(space_skip(rest), field.text);
    if (!after) fatal("%s", field.message);
    rest = *after;
  }
  language_add(table, std::move(language));
}

int language_file_read(LanguageTable& table, const char* name) {
  const FilePtr file(std::fopen(name, "rb"));
  if (!file) return 0;
  const std::size_t count_before = table.entries.size();
  LineReader reader(file.get());
  std::string_view line;
  for (;;) {
    switch (reader.line_next(line)) {
      case LineReader::Status::line:
        if (!line.starts_with(';')) language_line_parse(table, line);
        break;
      case LineReader::Status::end:
        return 1;
      case LineReader::Status::error:
        // A file that cannot be read to its end counts as one that cannot be
        // opened; what it gave so far must not mix with the next file's.
        language_table_cut(table, count_before);
        return 0;
    }
  }
}
