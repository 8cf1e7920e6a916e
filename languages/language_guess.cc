#include "languages/language_guess.h"

#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "base/diagnostics.h"
#include "files/files.h"
#include "regex/error.h"
#include "regex/last_bytes.h"

namespace {

// A pattern that does not compile matches nothing. Running out of memory
// says nothing about the pattern: taking it for no match would give the file
// another language, so the run ends as for any other want of memory.
RegexPtr pattern_compile(const char* pattern) {
  int error = 0;
  RegexPtr regex(regex_compile(pattern, 0, &error));
  if (error == REGEX_ERR_NO_MEMORY) throw std::bad_alloc();
  return regex;
}

// Null when the pattern does not compile, or cannot match the whole name.
const Regex* table_pattern(LanguageTable& table, std::size_t index, const std::string& name) {
  if (table.compiled.size() <= index) table.compiled.resize(table.entries.size());
  CompiledPattern& slot = table.compiled[index];
  // Read for every name until the pattern is compiled, at a small part of a
  // compile's cost; after that, only what the readings learnt rules out.
  if (slot.tried ? slot.ends.refused(name.data(), name.size())
                 : !slot.ends.allow(table.entries[index].pattern(), 0, name.data(), name.size()))
    return nullptr;
  if (!slot.tried) {
    slot.regex = pattern_compile(table.entries[index].pattern());
    slot.tried = true;
  }
  return slot.regex.get();
}

// The default language's entry: the first of its name.
std::size_t default_find(const LanguageTable& table, const FlattenOptions& options,
                         const std::string& place) {
  for (std::size_t index = 0; index < table.entries.size(); ++index) {
    if (std::strcmp(table.entries[index].name(), options.default_language) == 0) return index;
  }
  if (place.empty()) fatal("cannot find default language \"%s\"", options.default_language);
  fatal_at(place, "cannot find default language \"%s\"", options.default_language);
}

}  // namespace

int pattern_match(const char* name, const Regex* regex, bool* gave_up) {
  if (gave_up != nullptr) *gave_up = false;
  if (regex == nullptr) return 0;
  // Bounded, so that no pattern can hold the run up on one name.
  int status = REGEX_COMPLETE;
  const int length = regex_match_bounded(regex, REGEX_STOP_AT_ACCEPT, name, 0, nullptr, &status);
  if (status == REGEX_GAVE_UP) {
    if (gave_up != nullptr) *gave_up = true;
    return 0;
  }
  return length >= 0 && static_cast<std::size_t>(length) == std::strlen(name) ? 1 : 0;
}

int language_match(const char* name, const Language& language) {
  if (!regex_last_bytes_allow(language.pattern(), 0, name, std::strlen(name))) return 0;
  const RegexPtr regex = pattern_compile(language.pattern());
  return pattern_match(name, regex.get());
}

namespace {

// The entry for a normalised name, found by matching, or no_match; warns of
// each pattern that gives up on it.
std::size_t name_match(LanguageTable& table, const std::string& name, const std::string& place) {
  for (std::size_t index = 0; index < table.entries.size(); ++index) {
    bool gave_up = false;
    if (pattern_match(name.c_str(), table_pattern(table, index, name), &gave_up)) return index;
    if (gave_up) {
      if (table.before_warning) table.before_warning();
      const char* language = table.entries[index].name();
      if (place.empty()) {
        warn("pattern of language %s too complex for %s", language, name.c_str());
      } else {
        warn_at(place, "pattern of language %s too complex for %s", language, name.c_str());
      }
    }
  }
  return GuessMemory::no_match;
}

}  // namespace

const Language& language_guess(LanguageTable& table, const FlattenOptions& options,
                               const char* name, const std::string& place) {
  // A name that normalisation refuses matches no pattern.
  if (const char* normalised = filename_normalise(name)) {
    const std::string kept = normalised;
    std::optional<std::size_t> decided = table.guesses.find(kept);
    if (!decided) {
      decided = name_match(table, kept, place);
      table.guesses.remember(kept, *decided);
    }
    if (*decided != GuessMemory::no_match) return table.entries[*decided];
  }
  return table.entries[default_find(table, options, place)];
}
