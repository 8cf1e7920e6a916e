#include "core/line_marker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string marker(std::string_view marker_template, std::string_view name, std::uint64_t line) {
  std::string text;
  Output output([&](std::string_view block) { text.append(block); }, 16);
  line_marker_write(output, marker_template, name, line);
  output.flush();
  return text;
}

// The template is data: only %d, %s and %% are replaced, and a name is
// escaped only inside double quotes, as the C family's string literals need.
TEST(LineMarker, TemplatesAndNames) {
  struct Case {
    std::string marker_template;
    std::string name;
    std::uint64_t line;
    std::string text;
  } const cases[] = {
      {"#line %d \"%s\"", "inc/a.h", 12, "#line 12 \"inc/a.h\"\n"},
      {"#line %d \"%s\"", "a\"b\\c.h", 1, "#line 1 \"a\\\"b\\\\c.h\"\n"},
      {"//line %s:%d", "a\"b\\c.go", 7, "//line a\"b\\c.go:7\n"},
      // Escaped inside the quotes only, however often they open and close.
      {"%s \"%s\" %s \"%s\"", "a\"b\\", 2, "a\"b\\ \"a\\\"b\\\\\" a\"b\\ \"a\\\"b\\\\\"\n"},
      {"{-# LINE %d \"%s\" #-}", "-", 18446744073709551615u,
       "{-# LINE 18446744073709551615 \"-\" #-}\n"},
      {"100%% %s%s %d%d", "n", 3, "100% nn 33\n"},
      {"%n %x %", "n", 3, "%n %x %\n"},  // never handed to a formatter
      {"", "n", 3, "\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(marker(c.marker_template, c.name, c.line), c.text) << c.marker_template;
}

}  // namespace
