// The start-up expansion of wildcards in the arguments, as the DOS-family
// systems do it (the OS/2 C library's start-up, and the Windows flavour's
// own): the rule is written once here, each flavour lists the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whether `name` matches `pattern` with '*' (any run) and '?' (any one
// character); `case_blind` compares letters without regard to case.
bool dos_wildcard_match(std::string_view pattern, std::string_view name, bool case_blind);

// An argument cut after its last separator (or, with `drive_letters`, after
// the drive of "c:x*"): the directory part, separator kept, and the pattern
// of names in it. None when the directory part holds a wildcard: only names
// are matched.
struct DosArgumentParts {
  std::string_view directory;
  std::string_view pattern;
};
std::optional<DosArgumentParts> dos_argument_split(std::string_view argument, bool drive_letters);

// The names that one argument stands for: the regular, visible files that
// match it, each written with the argument's directory part, in any order;
// empty when none matches.
using DosMatchesFind = std::vector<std::string> (*)(std::string_view argument);

// Replaces every argument after the first that holds '*' or '?' by its
// matches in ascending byte order; one that begins with '"', that `quoted`
// marks (when given, one flag per argument), or that matches nothing stays
// as it is. The new vector and its names live until the process ends.
void dos_arguments_expand(int& argc, char**& argv, DosMatchesFind matches_find,
                          const std::vector<bool>* quoted = nullptr);
