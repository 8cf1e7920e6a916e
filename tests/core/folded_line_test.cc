#include "core/folded_line.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

namespace {

using namespace std::string_view_literals;

struct Decoded {
  std::string title;  // up to the first NUL, as it is used afterwards
  std::string rest;   // what follows the ':'
  int indent;
};

Decoded decode(std::string_view text) {
  std::array<char, title_limit + 1> title;
  title.fill('#');
  const std::string_view rest = title_read(text, title);
  return {title.data(), std::string(rest), indent_read(rest)};
}

TEST(TitleRead, DecodesEscapesAndEndsAtColon) {
  struct Case {
    std::string_view text;
    std::string title;
    std::string rest;
    int indent;
  } cases[] = {
      {"Parse args\\58;options:12 rest", "Parse args:options", "12 rest", 12},
      {"plain:", "plain", "", 0},
      {":7", "", "7", 7},
      {"t: 4", "t", " 4", 0},         // a blank before the digits: indentation 0
      {"a\\300;b:", "a,b", "", 0},    // codes are taken modulo 256
      {"a\\65xb:1", "aAb", "1", 1},   // the character after the digits is dropped
      {"a\\xb:", "a", "", 0},         // no digits: code 0, which cuts the title
      {"a\\:rest:3", "a", "3", 3},    // the ':' is the dropped character
      {"\\58\\:x:2", ":", "x:2", 0},  // the escape drops the backslash after it
      {"no colon at all", "no colon at all", "", 0},
      {"ends in digits\\65", "ends in digitsA", "", 0},
      {"ends in backslash\\", "ends in backslash", "", 0},
      {"\xe9t\xff:", "\xe9t\xff", "", 0},  // high bytes are title characters
      {"t:3x4", "t", "3x4", 3},            // the number ends at its first non-digit
      // A NUL ends the comment's text: nothing after it is read, and an
      // escape before it ends as at the line's end.
      {"ab\0cd:12"sv, "ab", "", 0},
      {"\\65\0xyz:3"sv, "A", "", 0},
      {"t:1\0"
       "2"sv,
       "t",
       std::string("1\0"
                   "2",
                   3),
       1},
  };
  for (const auto& c : cases) {
    const Decoded d = decode(c.text);
    EXPECT_EQ(d.title, c.title) << c.text;
    EXPECT_EQ(d.rest, c.rest) << c.text;
    EXPECT_EQ(d.indent, c.indent) << c.text;
  }
}

TEST(TitleRead, KeepsFirst500CharactersAndReadsOnToColon) {
  const std::string long_title = std::string(499, 'a') + "\\66;" + std::string(300, 'c');
  const Decoded d = decode(long_title + ":9");
  EXPECT_EQ(d.title, std::string(499, 'a') + "B");
  EXPECT_EQ(d.indent, 9);
}

TEST(TitleRead, TellsWhetherTheTitleWasCut) {
  struct Case {
    std::string text;
    bool cut;
  } const cases[] = {
      {std::string(500, 'a') + ":1", false},      {std::string(501, 'a') + ":1", true},
      {std::string(499, 'a') + "\\66;:1", false},  // an escape counts as one
      {std::string(500, 'a') + "\\66;:1", true},  {std::string(700, 'a'), true},  // no colon at all
  };
  for (const Case& c : cases) {
    std::array<char, title_limit + 1> title;
    bool cut = !c.cut;
    title_read(c.text, title, &cut);
    EXPECT_EQ(cut, c.cut) << c.text.size();
  }
}

// What the limit dropped first tells whether a word running to the end of
// the kept title went on; a NUL drops nothing, since it ends the text.
TEST(TitleDecoder, KeepsTheFirstCharacterDropped) {
  const std::string full(title_limit, 'a');
  struct Case {
    std::string text;
    int dropped_first;
  } const cases[] = {
      {full + ":1", -1},
      {full + " more:1", ' '},
      {full + "\\66;x:1", 'B'},
      {full + "\\0;x:1", 0},
      {full + std::string("\0 more:1", 8), -1},
      {std::string(title_limit - 1, 'a') + "bc:1", 'c'},
  };
  for (const Case& c : cases) {
    std::array<char, title_limit + 1> title;
    TitleDecoder decoder(title);
    decoder.feed(c.text);
    decoder.finish();
    EXPECT_EQ(decoder.dropped_first(), c.dropped_first) << c.text.substr(title_limit - 2);
    EXPECT_EQ(decoder.cut(), c.dropped_first >= 0) << c.text.substr(title_limit - 2);
  }
}

TEST(TitleRead, NeverReadsPastTheLine) {
  // The colon and digits lie outside the view; they must not be seen.
  const std::string line = "abc\\12:5";
  const Decoded d = decode(std::string_view(line).substr(0, 5));
  EXPECT_EQ(d.title, std::string("abc\x01", 4));
  EXPECT_EQ(d.indent, 0);
}

// A line that arrives in pieces decodes as it does whole, wherever it is cut:
// inside an escape, at the ':', inside the number.
TEST(TitleDecoder, PiecesDecodeAsTheWholeLine) {
  const std::string lines[] = {
      "Parse args\\58;options:12 rest",
      "a\\300;b:7",
      "a\\:rest:3",
      "\\58\\:x:2",
      "ends in digits\\65",
      "t: 4",
      "x:123456789012",
      std::string("ab\0cd:12", 8),
      std::string("\\65\0xyz:3", 9),
      "a\rb:1",
      "ends in CR\r",
      "two CRs\r\r",
  };
  for (const std::string& line : lines) {
    const Decoded whole = decode(line);
    for (std::size_t cut = 0; cut <= line.size(); ++cut) {
      for (std::size_t second = cut; second <= line.size(); ++second) {
        std::array<char, title_limit + 1> title;
        TitleDecoder decoder(title);
        decoder.feed(std::string_view(line).substr(0, cut));
        decoder.feed(std::string_view(line).substr(cut, second - cut));
        decoder.feed(std::string_view(line).substr(second));
        const int indent = decoder.finish();
        EXPECT_EQ(std::string(title.data()), whole.title)
            << line << " cut " << cut << " " << second;
        EXPECT_EQ(indent, whole.indent) << line << " cut " << cut << " " << second;
      }
    }
  }
}

// In a line that ended in CR LF, the CR before the newline is none of the
// title, in whatever pieces the line came; any other CR is.
TEST(TitleDecoder, TheCrOfACrLfIsNoneOfTheTitle) {
  const std::string full(title_limit, 'w');
  struct Case {
    std::string line;  // without its newline
    std::string title;
    int indent;
  } const cases[] = {
      {"defs.h\r", "defs.h", 0}, {"a\rb\r", "a\rb", 0},          {"x\r\r", "x\r", 0},
      {"t:4\r", "t", 4},         {"digits\\65\r", "digitsA", 0}, {"ab\0cd\r", "ab", 0},
      {full + "\r", full, 0},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut <= c.line.size(); ++cut) {
      std::array<char, title_limit + 1> title;
      TitleDecoder decoder(title);
      decoder.feed(std::string_view(c.line).substr(0, cut));
      decoder.feed("");
      decoder.feed(std::string_view(c.line).substr(cut));
      EXPECT_EQ(decoder.finish(true), c.indent) << c.line << " cut " << cut;
      EXPECT_EQ(std::string(title.data()), c.title) << c.line << " cut " << cut;
      EXPECT_FALSE(decoder.cut()) << c.line << " cut " << cut;
    }
  }
}

// A title of megabytes keeps its first 500 characters; the indentation after
// its ':' is still found.
TEST(TitleDecoder, LongTitlesInManyPieces) {
  std::array<char, title_limit + 1> title;
  TitleDecoder decoder(title);
  const std::string piece(4096, 't');
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(decoder.feed(piece), std::string_view::npos);
  EXPECT_EQ(decoder.feed("\\65;end:42 rest"), 8u);
  EXPECT_EQ(decoder.finish(), 42);
  EXPECT_EQ(std::string(title.data()), std::string(title_limit, 't'));
}

// The run of characters that stand for themselves is found in blocks: a ':',
// an escape or a NUL is met at every offset of titles around the block size.
TEST(TitleDecoder, SpecialCharacterAtEveryOffset) {
  for (std::size_t size = 1; size <= 40; ++size) {
    for (std::size_t at = 0; at < size; ++at) {
      std::string line(size, 'x');
      for (std::size_t i = 0; i < size; ++i) line[i] = static_cast<char>('a' + i % 26);
      const std::string before = line.substr(0, at);
      line[at] = ':';
      Decoded d = decode(line);
      EXPECT_EQ(d.title, before) << size << " " << at;
      EXPECT_EQ(d.rest, line.substr(at + 1)) << size << " " << at;
      d = decode(before + "\\66;" + line.substr(at + 1));
      EXPECT_EQ(d.title, before + "B" + line.substr(at + 1)) << size << " " << at;
      line[at] = '\0';
      d = decode(line);
      EXPECT_EQ(d.title, before) << size << " " << at;
      EXPECT_EQ(d.rest, "") << size << " " << at;
    }
  }
}

}  // namespace

namespace {

using namespace std::string_literals;

// What the decoder makes of a line, as plain_title_read must give it.
struct Reading {
  std::string title;
  int number;
  bool operator==(const Reading&) const = default;
  friend void PrintTo(const Reading& reading, std::ostream* out) {
    *out << testing::PrintToString(reading.title) << " " << reading.number;
  }
};

Reading reading_decoded(std::string_view line) {
  std::array<char, title_limit + 1> title;
  TitleDecoder decoder(title);
  decoder.feed(line);
  const int number = decoder.finish();
  return {std::string(decoder.text()), number};
}

// The one-pass reading takes the common lines and refuses the others; what it
// takes it reads as the decoder does.
TEST(PlainTitleRead, TakesCommonLinesAsTheDecoderReadsThem) {
  const std::string taken[] = {
      "Parse args:12*/",    "t:4",        ":5",       "x:",
      "a\\58;b\\300;c:7 r", "\\65;:3",    "q\\58::9", "\\65\\\\66;:1",
      "x:123456789012",     "t:4\r",      "t\r:4",    std::string(title_limit, 'w') + ":3",
      "a\\58;\\59;b:2\0z"s, "t:1\0rest"s,
  };
  for (const std::string& line : taken) {
    std::array<char, title_limit + 1> buffer;
    PlainTitle read;
    const std::string text = line + "\nnext line\n";
    ASSERT_TRUE(plain_title_read(text, read, buffer)) << line;
    EXPECT_EQ((Reading{std::string(read.title), read.number}), reading_decoded(line)) << line;
    EXPECT_EQ(read.newline, line.size()) << line;
  }
  const std::string refused[] = {
      "no colon",
      "a\\:b:3",
      "ab\0cd:12"s,
      "ends in an escape\\65",
      "escape at CR\\65\r:1",
      "nul escape\\0;x:2",
      "dropped NUL\\65\0:1"s,
      std::string(title_limit + 1, 'w') + ":3",
  };
  for (const std::string& line : refused) {
    std::array<char, title_limit + 1> buffer;
    PlainTitle read;
    EXPECT_FALSE(plain_title_read(line + "\n", read, buffer)) << line;
  }
  // A line that the text does not end is left to the decoder too.
  std::array<char, title_limit + 1> buffer;
  PlainTitle read;
  EXPECT_FALSE(plain_title_read("cut:12", read, buffer));
}

// Random lines over the bytes that matter: whatever is taken agrees with the
// decoder, and the common shapes are taken often enough to tell.
TEST(PlainTitleRead, AgreesWithTheDecoderOnRandomLines) {
  std::mt19937 random(11);
  const char bytes[] = {'a', 'b', ' ', ':', '\\', '5', '8', ';', '\r', '\0', '0'};
  int taken = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const std::size_t length = random() % 40;
    for (std::size_t i = 0; i < length; ++i) line += bytes[random() % std::size(bytes)];
    std::array<char, title_limit + 1> buffer;
    PlainTitle read;
    const std::string text = line + "\n";  // the title may be left in it
    if (!plain_title_read(text, read, buffer)) continue;
    ++taken;
    EXPECT_EQ((Reading{std::string(read.title), read.number}), reading_decoded(line))
        << testing::PrintToString(line);
  }
  EXPECT_GT(taken, 2000);
}

}  // namespace
