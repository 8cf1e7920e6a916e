/*
 * Checks which terminal names turn colour on: case matters, "vt" is enough by itself, "linux" and
 * "hft" must match whole, and an unset name or a false first argument gives false.
 */
#include "cli/colour.h"

#include <gtest/gtest.h>

namespace {

TEST(ColourTerminalCheck, TermTypes) {
  struct Case {
    const char* term;
    bool colour;
  } cases[] = {
      {"xterm", true},  {"xterm-256color", true}, {"vt100", true}, {"vt", true},
      {"linux", true},  {"aixterm", true},        {"hft", true},   {"screen", false},
      {"Xterm", false}, {"linux2", false},        {"", false},     {nullptr, false},
      {"v", false},     {"hft ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour_terminal_check(true, c.term), c.colour) << (c.term ? c.term : "unset");
    EXPECT_FALSE(colour_terminal_check(false, c.term)) << (c.term ? c.term : "unset");
  }
}

}  // namespace
