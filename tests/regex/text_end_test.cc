// The text's end as a walk finds it: a given length is asked about without
// reading, and the NUL is looked for from the offset on, only as far as a
// question needs and never twice.
#include "regex/text_end.h"

#include <gtest/gtest.h>

namespace {

TEST(TextEndTest, AGivenLengthIsTheEndWhateverFollows) {
  TextEnd end = TextEnd::at(3);
  EXPECT_EQ(end.sure(), 3);
  EXPECT_TRUE(end.within(0));
  EXPECT_TRUE(end.within(3));
  EXPECT_FALSE(end.within(4));
  EXPECT_TRUE(end.at_end(3));
  EXPECT_FALSE(end.at_end(2));
  EXPECT_FALSE(end.too_long());
  EXPECT_EQ(end.measured(), 0u);
}

TEST(TextEndTest, TheNulIsLookedForOnlyAsFarAsAsked) {
  const char text[] = "abcdefgh";
  TextEnd end = TextEnd::at_nul(text, 5);
  // The offset lies within the text by the caller's word: nothing before it is read.
  EXPECT_TRUE(end.within(5));
  EXPECT_EQ(end.measured(), 0u);
  EXPECT_FALSE(end.at_end(5));
  EXPECT_TRUE(end.within(7));
  EXPECT_EQ(end.measured(), 2u);
  EXPECT_TRUE(end.within(6));  // known already
  EXPECT_EQ(end.measured(), 2u);
  EXPECT_TRUE(end.within(8));
  EXPECT_EQ(end.measured(), 3u);
  // Reading on meets the NUL: the length is known from then on.
  EXPECT_FALSE(end.within(1000));
  EXPECT_EQ(end.measured(), 4u);
  EXPECT_EQ(end.sure(), 8);
  EXPECT_TRUE(end.at_end(8));
  EXPECT_FALSE(end.within(9));
  EXPECT_TRUE(end.within(8));
  EXPECT_EQ(end.measured(), 4u);
  EXPECT_FALSE(end.too_long());
}

TEST(TextEndTest, BeforeTheNulIsMetTheEndIsWhereTheNulStands) {
  const char text[] = "ab";
  const TextEnd end = TextEnd::at_nul(text, 0);
  EXPECT_FALSE(end.at_end(1));
  EXPECT_TRUE(end.at_end(2));
  EXPECT_GT(end.sure(), 1 << 30);  // a walk needs no check before the NUL
  EXPECT_EQ(end.measured(), 0u);
}

TEST(TextEndTest, MeasuredFindsTheEndAtOnce) {
  const char text[] = "abcdef";
  TextEnd end = TextEnd::measured(text, 2);
  EXPECT_EQ(end.measured(), 5u);  // "cdef" and the NUL
  EXPECT_EQ(end.sure(), 6);
  EXPECT_TRUE(end.within(6));
  EXPECT_FALSE(end.within(7));
  EXPECT_EQ(end.measured(), 5u);
}

}  // namespace
