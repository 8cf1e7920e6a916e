// Two rules of the DOS-family flavours. The wildcard rule of the start-up
// expansion, '*' for any run and '?' for any one character, against the C
// library's fnmatch. The Windows command-line split as a round trip:
// arguments quoted the way the C library's start-up reads them, joined and
// split again, come back as they were, marked quoted where they were put in
// quotation marks; and any line, split, quoted and split again, gives the
// same words.
//
// Input: byte 0 holds the flags (bit 0: letters compared without regard to
// case; bits 1 to 7: which of the first seven arguments are put in quotation
// marks even where they need none); then a wildcard pattern, a NUL and a
// name, a NUL, and the arguments, each ended by a NUL; the first argument
// is the program's name.
#include <fnmatch.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "files/dos_arguments.h"
#include "files/windows_command_line.h"

namespace {

// The pattern with every '[' made a set of itself: the wildcard rule has no
// sets.
std::string fnmatch_pattern(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    if (c == '[') {
      out += "[[]";
    } else {
      out += c;
    }
  }
  return out;
}

bool blank_holds(std::string_view text) {
  return text.find_first_of(" \t") != std::string_view::npos;
}

// An argument written so that the start-up gives it back: backslashes are
// doubled where a quotation mark follows them, and marks are escaped.
std::string argument_quote(std::string_view text, bool wrap) {
  std::string out = wrap ? "\"" : "";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(2 * backslashes + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  out.append(wrap ? 2 * backslashes : backslashes, '\\');
  if (wrap) out += '"';
  return out;
}

struct Word {
  std::string text;
  bool wrap;
};

// The line for `words`, the first the program's name: that one knows no
// escapes and can't hold a quotation mark.
std::string line_make(const std::vector<Word>& words) {
  std::string line;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      line = words[0].wrap ? "\"" + words[0].text + "\"" : words[0].text;
    } else {
      line += ' ';
      line += argument_quote(words[i].text, words[i].wrap);
    }
  }
  return line;
}

// Whether splitting `line` gives `words`, each marked quoted as it was
// wrapped.
void round_trip_check(const std::vector<Word>& words, const char* what) {
  const std::string line = line_make(words);
  const std::vector<CommandWord> split = command_line_split(line);
  bool same = split.size() == words.size();
  for (std::size_t i = 0; same && i < words.size(); ++i) {
    same = split[i].text == words[i].text && split[i].quoted == words[i].wrap;
  }
  if (same) return;
  std::fprintf(stderr, "%s: the line [%s] splits into %zu words, not %zu:\n", what, line.c_str(),
               split.size(), words.size());
  for (std::size_t i = 0; i < split.size() || i < words.size(); ++i) {
    std::fprintf(stderr, "  [%s]%s  [%s]%s\n", i < split.size() ? split[i].text.c_str() : "",
                 i < split.size() && split[i].quoted ? " quoted" : "",
                 i < words.size() ? words[i].text.c_str() : "",
                 i < words.size() && words[i].wrap ? " quoted" : "");
  }
  std::abort();
}

std::string_view field_take(std::string_view& rest) {
  const std::size_t end = rest.find('\0');
  const std::string_view field = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool case_blind = flags & 1;

  const std::string pattern(field_take(rest));
  const std::string name(field_take(rest));
  const bool ours = dos_wildcard_match(pattern, name, case_blind);
  const bool theirs = fnmatch(fnmatch_pattern(pattern).c_str(), name.c_str(),
                              FNM_NOESCAPE | (case_blind ? FNM_CASEFOLD : 0)) == 0;
  if (ours != theirs) {
    std::fprintf(stderr, "wildcard \"%s\" against \"%s\"%s: %d, fnmatch %d\n", pattern.c_str(),
                 name.c_str(), case_blind ? " case-blind" : "", ours, theirs);
    std::abort();
  }

  const std::string_view line = rest;
  std::vector<Word> words;
  while (!rest.empty()) {
    const std::string text(field_take(rest));
    const std::size_t i = words.size();
    const bool asked = i < 7 && ((flags >> (i + 1)) & 1);
    if (i == 0) {
      if (text.find('"') != std::string::npos) return 0;  // no program name holds one
      words.push_back({text, asked || text.empty() || blank_holds(text)});
    } else {
      words.push_back({text, asked || text.empty() || blank_holds(text)});
    }
  }
  if (words.empty()) words.push_back({"prog", false});
  round_trip_check(words, "arguments");

  // Any line: the words it splits into, quoted again, split the same.
  std::vector<Word> again;
  for (const CommandWord& word : command_line_split(line)) {
    again.push_back({word.text, word.text.empty() || blank_holds(word.text)});
  }
  if (again.front().text.find('"') == std::string::npos) round_trip_check(again, "a line");
  return 0;
}
