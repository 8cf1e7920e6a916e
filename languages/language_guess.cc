#include "languages/language_guess.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>

#include "cli/diagnostics.h"
#include "cli/options.h"
#include "files/files.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"

namespace {

constexpr int regex_out_of_memory = 1;

// Every pattern is compiled once and kept for later guesses, keyed by its
// text so that the cache cannot outlive the table's records. A pattern that
// does not compile is kept as null; a failure for want of memory is not kept,
// since the next attempt may succeed.
const Regex* pattern_compile(const char* pattern) {
  static std::unordered_map<std::string, RegexPtr> compiled;
  try {
    if (const auto found = compiled.find(pattern); found != compiled.end()) {
      return found->second.get();
    }
    int error = 0;
    RegexPtr regex(regex_compile(pattern, 0, &error));
    const Regex* result = regex.get();
    if (regex || error != regex_out_of_memory) compiled.emplace(pattern, std::move(regex));
    return result;
  } catch (const std::bad_alloc&) {
    fatal("out of memory");
  }
}

}  // namespace

int language_match(const char* name, const Language& language) {
  const Regex* regex = pattern_compile(language.pattern);
  if (regex == nullptr) return 0;
  const int length = regex_match(regex, REGEX_STOP_AT_ACCEPT, name, 0, nullptr);
  return length >= 0 && static_cast<std::size_t>(length) == std::strlen(name) ? 1 : 0;
}

const Language& language_guess(const char* name) {
  // A name that normalisation refuses matches no pattern.
  if (const char* normalised = filename_normalise(name)) {
    const std::string kept = normalised;
    for (const auto& language : language_table.entries) {
      if (language_match(kept.c_str(), *language)) return *language;
    }
  }
  for (const auto& language : language_table.entries) {
    if (std::strcmp(language->name, flatten_options.default_language) == 0) return *language;
  }
  fatal("cannot find default language \"%s\"", flatten_options.default_language);
}
