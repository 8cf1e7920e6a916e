/*
 * Rebuilds the argument vector with wildcards replaced by sorted file names. The caller's function
 * lists the files for each argument; the splitting and matching here do not touch the file system
 * and are not called by the expansion itself.
 */
#include "files/dos_arguments.h"

#include "files/case_blind.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace {

bool same_character(char a, char b, bool case_blind) {
  return case_blind ? case_blind_equal(a, b) : a == b;
}

}  // namespace

std::optional<DosArgumentParts> dos_argument_split(std::string_view argument, bool drive_letters) {
  std::size_t cut = argument.find_last_of("/\\");
  // A separator takes precedence over the drive colon: "c:x*" splits into "c:" and "x*", but
  // "c:/x*" into "c:/" and "x*".
  if (drive_letters && cut == std::string_view::npos && argument.size() >= 2 && argument[1] == ':')
    cut = 1;
  const std::string_view directory =
      cut == std::string_view::npos ? std::string_view() : argument.substr(0, cut + 1);
  if (directory.find_first_of("*?") != std::string_view::npos) return std::nullopt;
  return DosArgumentParts{directory, argument.substr(directory.size())};
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name, bool case_blind) {
  // Iterative, with one back-up point for the last '*'.
  std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == '?' ||
         (pattern[p] != '*' && same_character(pattern[p], name[n], case_blind)))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // The last '*' takes one more character and matching restarts behind it. For "*ab" on "aab",
      // 'b' fails on the second 'a', so the star takes the first 'a' and "ab" then matches the
      // rest.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

void dos_arguments_expand(int& argc, char**& argv, DosMatchesFind matches_find,
                          const std::vector<bool>* quoted) {
  // The names and vectors stay for the rest of the process, as the C
  // library's own start-up keeps them.
  static std::deque<std::string> names;
  static std::deque<std::vector<char*>> vectors;
  std::vector<char*>& expanded = vectors.emplace_back();
  for (int i = 0; i < argc; ++i) {
    char* argument = argv[i];
    const bool left_alone = argument[0] == '"' || (quoted != nullptr && (*quoted)[i]);
    const bool wild = i > 0 && !left_alone && std::strpbrk(argument, "*?") != nullptr;
    std::vector<std::string> found;
    if (wild) found = matches_find(argument);
    // The original pointer is kept here, so the old argument strings must outlive the new vector.
    if (found.empty()) {
      expanded.push_back(argument);
      continue;
    }
    std::sort(found.begin(), found.end());
    // A deque leaves its elements in place as it grows at the end, so pointers into earlier names,
    // even short ones stored inside the string object, stay valid.
    for (std::string& name : found) expanded.push_back(names.emplace_back(std::move(name)).data());
  }
  // Counted before the closing null goes in, while data() is taken after it, since that push may
  // move the array.
  argc = static_cast<int>(expanded.size());
  expanded.push_back(nullptr);
  argv = expanded.data();
}
