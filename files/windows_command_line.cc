#include "files/windows_command_line.h"

namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::vector<CommandWord> command_line_split(std::string_view line) {
  std::vector<CommandWord> words;
  std::size_t at = 0;
  // The program's name ends at the next blank outside quotation marks; it
  // knows no backslash escapes.
  CommandWord& program = words.emplace_back();
  for (bool inside = false; at < line.size() && (inside || !blank(line[at])); ++at) {
    if (line[at] == '"') {
      inside = !inside;
      program.quoted = true;
    } else {
      program.text += line[at];
    }
  }
  for (;;) {
    while (at < line.size() && blank(line[at])) ++at;
    if (at == line.size()) break;
    CommandWord& word = words.emplace_back();
    bool inside = false;
    while (at < line.size() && (inside || !blank(line[at]))) {
      if (line[at] == '\\') {
        // 2n backslashes and a quotation mark: n of them and the mark's
        // meaning; 2n + 1: n and a plain mark; before anything else, all.
        std::size_t run = 0;
        while (at < line.size() && line[at] == '\\') ++run, ++at;
        const bool mark = at < line.size() && line[at] == '"';
        word.text.append(mark ? run / 2 : run, '\\');
        if (mark && run % 2 == 1) {
          word.text += '"';
          ++at;
        }
      } else if (line[at] == '"') {
        word.quoted = true;
        // Two marks inside quotation marks stand for one.
        if (inside && at + 1 < line.size() && line[at + 1] == '"') {
          word.text += '"';
          at += 2;
        } else {
          inside = !inside;
          ++at;
        }
      } else {
        word.text += line[at++];
      }
    }
  }
  return words;
}
