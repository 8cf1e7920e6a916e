// The initialisation-file reader on arbitrary bytes. The input is read as a
// whole file into an empty language table, and what the table then holds,
// or the first message the reader gave up with, is compared with a model of
// the file's rules written out on its own.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "languages/ini_file.h"
#include "languages/language_list.h"
#include "languages/languages.h"

namespace {

using Fields = std::array<std::string, 4>;

// On a failure both members count: `languages` then holds the entries completed before the bad
// line, and the comparison covers them too.
struct Outcome {
  std::vector<Fields> languages;
  std::string message;  // empty when the whole file was read
};

// Indexed by the position of the string that failed, in the order of `Fields`. The texts are
// compared whole with the reader's, so each must match it letter for letter.
constexpr std::array<const char*, 4> field_messages = {
    "bad language name in initalisation file",
    "bad reserved Cmt.Start in initalisation file",
    "bad reserved Cmt.End in initalisation file",
    "bad regular expression in initalisation file",
};

bool space_check(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view spaces_drop(std::string_view text) {
  while (!text.empty() && space_check(text.front())) text.remove_prefix(1);
  return text;
}

// One quoted string at the start of `text`; false when malformed.
bool model_string_read(std::string_view& text, std::string& field) {
  if (text.empty() || text.front() != '"') return false;
  field.clear();
  for (std::size_t at = 1; at < text.size(); ++at) {
    char c = text[at];
    if (c == '"') {
      // `text` moves on only when a string is complete, to just behind its closing quote, so
      // `"a""b"` gives two fields with no space between them.
      text.remove_prefix(at + 1);
      return true;
    }
    // A backslash makes the next character plain text, so `"a\"b"` gives a"b; one that ends the
    // line leaves the string malformed.
    if (c == '\\') {
      if (++at == text.size()) return false;
      c = text[at];
    }
    // Tested before appending: a field of exactly `language_field_limit` characters passes, and
    // one more makes the string malformed. An escaped pair counts as one.
    if (field.size() == language_field_limit) return false;
    field += c;
  }
  return false;
}

Outcome model_read(std::string_view file, const std::string& name) {
  Outcome outcome;
  constexpr std::string_view keyword = "language_create";
  long line_number = 0;
  while (!file.empty()) {
    // Comments and ignored lines count as well, since messages give the line's place in the file.
    ++line_number;
    const std::size_t newline = file.find('\n');
    std::string_view line = file.substr(0, newline);
    file.remove_prefix(newline == std::string_view::npos ? file.size() : newline + 1);
    if (line.starts_with(';')) continue;
    line = spaces_drop(line.substr(0, line.find('\0')));
    if (!line.starts_with(keyword)) continue;
    line.remove_prefix(keyword.size());
    // The keyword alone, or run on into a longer word, makes the line an ignored one and no error.
    if (line.empty() || !space_check(line.front())) continue;
    Fields fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      line = spaces_drop(line);
      if (!model_string_read(line, fields[i])) {
        outcome.message = name + ":" + std::to_string(line_number) + ": " + field_messages[i];
        return outcome;
      }
    }
    // Whatever follows the fourth string on the line is ignored.
    outcome.languages.push_back(fields);
  }
  return outcome;
}

Outcome table_read(LanguageTable& table, int descriptor) {
  Outcome outcome;
  // Opening this path gives a new file description that starts at offset 0, so every input is read
  // from its beginning. The path also heads the reader's messages, so the model must be given the
  // same one.
  const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
  try {
    if (language_file_read(table, path.c_str()) != 1) std::abort();  // the file is there
  } catch (const FatalError& error) {
    outcome.message = error.message;
  }
  for (const Language& language : table.entries) {
    outcome.languages.push_back(
        {language.name(), language.comment_start(), language.comment_end(), language.pattern()});
  }
  return outcome;
}

[[noreturn]] void mismatch(const Outcome& got, const Outcome& expected) {
  std::fprintf(stderr, "read %zu languages and \"%s\", expected %zu and \"%s\"\n",
               got.languages.size(), got.message.c_str(), expected.languages.size(),
               expected.message.c_str());
  std::abort();
}

int file_descriptor = -1;
std::FILE* null_stream = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  file_descriptor = memfd_create("ini", 0);
  null_stream = std::fopen("/dev/null", "w");
  if (file_descriptor < 0 || null_stream == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The one memory file serves all inputs; without emptying it first, a shorter input would keep
  // the tail of a longer one before it.
  if (ftruncate(file_descriptor, 0) != 0 ||
      pwrite(file_descriptor, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  LanguageTable table;
  const Outcome got = table_read(table, file_descriptor);
  const Outcome expected = model_read(std::string_view(reinterpret_cast<const char*>(data), size),
                                      "/proc/self/fd/" + std::to_string(file_descriptor));
  if (got.message != expected.message || got.languages != expected.languages) {
    mismatch(got, expected);
  }
  // The listing pads and writes every field, however long.
  language_table_write(table, FlattenOptions{}, null_stream);
  return 0;
}
