#include "languages/guess_memory.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GuessMemory, GivesBackWhatWasDecidedForExactlyThatName) {
  GuessMemory memory;
  memory.remember("a.c", 3);
  memory.remember("b.c", GuessMemory::no_match);
  memory.remember(std::string("nul\0x", 5), 4);
  EXPECT_EQ(memory.find("a.c"), 3u);
  EXPECT_EQ(memory.find("b.c"), GuessMemory::no_match);
  EXPECT_EQ(memory.find(std::string("nul\0x", 5)), 4u);
  for (const char* other : {"a.cc", "a.", "", "A.c", "nul"}) {
    EXPECT_FALSE(memory.find(other).has_value()) << other;
  }
  memory.remember("a.c", 7);  // a decision is made once
  EXPECT_EQ(memory.find("a.c"), 3u);
  EXPECT_EQ(memory.size(), 3u);
}

// Bounded: the name used least recently goes first, so that the names a run
// keeps meeting stay however many others pass.
TEST(GuessMemory, ForgetsTheLeastRecentlyUsedWhenFull) {
  GuessMemory memory(3);
  memory.remember("one", 1);
  memory.remember("two", 2);
  memory.remember("three", 3);
  EXPECT_EQ(memory.find("one"), 1u);
  memory.remember("four", 4);  // "two" was used least recently
  EXPECT_FALSE(memory.find("two").has_value());
  EXPECT_EQ(memory.find("one"), 1u);
  EXPECT_EQ(memory.find("three"), 3u);
  EXPECT_EQ(memory.find("four"), 4u);
  EXPECT_EQ(memory.find("one"), 1u);
  for (int i = 0; i < 1000; ++i) {
    memory.remember("passing" + std::to_string(i), 0);
    ASSERT_LE(memory.size(), 3u);
    EXPECT_EQ(memory.find("one"), 1u);  // met again and again, never forgotten
  }
  EXPECT_EQ(memory.find("passing999"), 0u);
  EXPECT_FALSE(memory.find("passing997").has_value());

  GuessMemory none(0);
  none.remember("x", 1);
  EXPECT_FALSE(none.find("x").has_value());
}

TEST(GuessMemory, KeepsItsNamesWhenMoved) {
  GuessMemory memory(4);
  memory.remember("short", 1);
  memory.remember(std::string(300, 'l'), 2);
  GuessMemory moved = std::move(memory);
  EXPECT_EQ(moved.find("short"), 1u);
  EXPECT_EQ(moved.find(std::string(300, 'l')), 2u);
  moved.remember("new", 3);
  EXPECT_EQ(moved.find("new"), 3u);
}

}  // namespace
