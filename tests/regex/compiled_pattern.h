// A pattern compiled without flags for a test: one that does not compile
// fails the test, with its error code, and gives the null pointer.
#ifndef FLATTEN_TESTS_REGEX_COMPILED_PATTERN_H
#define FLATTEN_TESTS_REGEX_COMPILED_PATTERN_H

#include <gtest/gtest.h>

#include "regex/regex.h"
#include "regex/regex_ptr.h"

inline RegexPtr compiled(const char* pattern) {
  int error = 0;
  RegexPtr regex(regex_compile(pattern, 0, &error));
  EXPECT_TRUE(regex) << pattern << " error " << error;
  return regex;
}

#endif  // FLATTEN_TESTS_REGEX_COMPILED_PATTERN_H
