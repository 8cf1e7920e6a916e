// A compiled pattern owned by its caller, released on every way out.
#ifndef FLATTEN_REGEX_REGEX_PTR_H
#define FLATTEN_REGEX_REGEX_PTR_H

#include <memory>

#include "regex/regex.h"

struct RegexFree {
  void operator()(Regex* regex) const { regex_free(regex); }
};
using RegexPtr = std::unique_ptr<Regex, RegexFree>;

#endif  // FLATTEN_REGEX_REGEX_PTR_H
