#include "base/line_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The same search, one position at a time.
std::size_t line_start_find_slowly(const std::string& text, const std::string& start) {
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (text[at - 1] == '\n' && text.compare(at, start.size(), start) == 0) return at;
  }
  return text.size();
}

constexpr std::size_t npos = std::string::npos;

TEST(LineStartFind, FindsOnlyLineStarts) {
  struct Case {
    std::string text;
    std::string start;
    std::size_t at;  // npos: none, the size of the text
  } cases[] = {
      {"", "//#", npos},
      {"//#S at the very start is not searched\n", "//#", npos},
      {"a\n//#E\n", "//#", 2},
      {"a //#E\nb\n", "//#", npos},
      {"a\n//\n//#E", "//#", 5},
      {"a\n//", "//#", npos},  // a start cut off by the end is no start
      {"x\n#", "#", 2},
      {"x\n", "#", npos},
      {std::string(40, 'p') + "\n" + std::string(30, 'q') + "\n#z", "#", 72},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_start_find(c.text, c.start), c.at == npos ? c.text.size() : c.at) << c.text;
  }
}

TEST(LineStartFind, AgreesWithASimpleSearchAtEveryOffset) {
  // Newlines and near misses at every position of the vector blocks.
  for (std::size_t length = 0; length < 140; ++length) {
    for (std::size_t at = 0; at + 4 <= length; ++at) {
      std::string text(length, 'x');
      text[at] = '\n';
      for (const std::string tail : {"//#", "//x", "/", "\n//#"}) {
        std::string probe = text;
        probe.replace(at + 1, std::min(tail.size(), length - at - 1), tail, 0,
                      std::min(tail.size(), length - at - 1));
        EXPECT_EQ(line_start_find(probe, "//#"), line_start_find_slowly(probe, "//#"))
            << length << " " << at << " " << tail;
      }
    }
  }
}

// What the indented copy writes for the lines of `text` up to the first that
// begins with `start`, or the end: each behind the indentation, but for a
// first line that the text begins inside.
std::pair<std::string, std::size_t> indent_copy_slowly(const std::string& text,
                                                       const std::string& start,
                                                       const std::string& indentation,
                                                       bool at_line_start = true) {
  std::string out;
  std::size_t at = 0;
  while (at < text.size() && !(at_line_start && text.compare(at, start.size(), start) == 0)) {
    const std::size_t newline = text.find('\n', at);
    const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
    if (at_line_start) out += indentation;
    out += text.substr(at, end - at);
    at = end;
    at_line_start = true;
  }
  return {out, at};
}

using PreparedCopy = IndentedCopy::Stop (*)(const IndentedCopy&, const char*&, const char*, char*&,
                                            char*);

// The copy the processor takes, and the narrow one every build has (the same
// where the processor has no wider vectors).
const std::pair<const char*, PreparedCopy> copy_ways[] = {
    {"chosen", [](const IndentedCopy& copier, const char*& in, const char* in_end, char*& to,
                  char* to_end) { return copier.copy(in, in_end, to, to_end); }},
    {"narrow", indented_copy_narrow},
};

// Copies through outputs of the rooms `rooms` gives, starting afresh after
// each stop as the flattener does: a line the copy stopped inside, or that
// the text begins inside, is finished here up to its newline, so that the
// copy goes on from every kind of place. It is asked only where its caller
// asks it: at a line start that does not begin with the start, with a room
// of 32 bytes at least. The text and each output are allocations of their
// own size, so that the sanitizer sees a read or write past either; bytes
// after the room must stay as they were. The indentation is given as a
// blanks-padded copy of 32 bytes, all that may be read.
template <typename Rooms>
std::pair<std::string, std::size_t> indent_copy(PreparedCopy copy, const std::string& text,
                                                const std::string& start,
                                                const std::string& indentation, Rooms rooms,
                                                bool at_line_start = true) {
  const std::vector<char> own_text(text.begin(), text.end());
  const char* const text_end = own_text.data() + own_text.size();
  std::vector<char> padded(indentation.begin(), indentation.end());
  padded.resize(std::max<std::size_t>(indentation.size(), 32), ' ');
  const StartCompare compare(start);
  const IndentedCopy copier(compare, std::string_view(padded.data(), indentation.size()));
  constexpr std::size_t guard = 64;
  std::string out;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!at_line_start) {
      const std::size_t newline = text.find('\n', at);
      const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
      out += text.substr(at, end - at);
      at = end;
      at_line_start = true;
      continue;
    }
    // Only a line that begins with the start stops the copy for good.
    if (text.compare(at, start.size(), start) == 0) break;
    const std::size_t room = rooms();
    if (room < 32) continue;  // too small to be asked
    std::vector<char> buffer(room + guard, '\x5a');
    const char* in = own_text.data() + at;
    char* to = buffer.data();
    const IndentedCopy::Stop stop = copy(copier, in, text_end, to, buffer.data() + room);
    const auto read = static_cast<std::size_t>(in - (own_text.data() + at));
    const auto written = static_cast<std::size_t>(to - buffer.data());
    EXPECT_LE(written, room);
    EXPECT_EQ(std::count(buffer.begin() + static_cast<std::ptrdiff_t>(room), buffer.end(), '\x5a'),
              static_cast<std::ptrdiff_t>(guard))
        << "written past the room of " << room << " at " << at;
    out.append(buffer.data(), written);
    const std::string_view taken = std::string_view(text).substr(at, read);
    EXPECT_EQ(stop.lines, static_cast<std::size_t>(std::count(taken.begin(), taken.end(), '\n')))
        << "lines counted from " << at;
    at += read;
    at_line_start = stop.at_line_start;
    // Between lines, only the start, the text's end or the room's may stop
    // it: a stop at any other line would leave the general way to do the
    // copy's work.
    if (at_line_start && at < text.size() && text.compare(at, start.size(), start) != 0) {
      const std::size_t newline = text.find('\n', at);
      const std::size_t line = (newline == std::string::npos ? text.size() : newline + 1) - at;
      EXPECT_FALSE(room - written >= indentation.size() + line + 256 &&
                   text.size() - at >= line + 256)
          << "stopped at a line that does not begin with the start, at " << at;
    }
    if (read == 0 && written == 0) {
      // A room too small for an indentation and a step may stop it for now.
      if (room < indentation.size() + 32) continue;
      ADD_FAILURE() << "no progress at " << at << ", room " << room;
      break;
    }
  }
  return {out, at};
}

TEST(IndentedCopy, AgreesWithASimpleCopy) {
  std::mt19937 random(7);
  const std::string pieces[] = {"\n", "x",   "abcdefghijklmnopqrstu",
                                "/",  "//#", std::string(1, '\0')};
  const std::string indentations[] = {"", " ", "\t  ", std::string(32, ' '), std::string(40, '\t')};
  for (int round = 0; round < 400; ++round) {
    std::string text;
    // Long enough for many whole blocks, with up to several line starts in each.
    const int count = static_cast<int>(random() % (round % 4 == 0 ? 400 : 40));
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    if (random() % 2 == 0) text = "a" + text;  // most runs begin with a plain line
    for (const std::string& indentation : indentations) {
      for (const std::size_t room : {48u, 64u, 100u, 1500u, 4096u, 65536u}) {
        if (room < indentation.size() + 32) continue;
        const auto expected = indent_copy_slowly(text, "//#", indentation);
        for (const auto& [way, copy] : copy_ways) {
          EXPECT_EQ(indent_copy(copy, text, "//#", indentation, [&] { return room; }), expected)
              << way << " " << round << " room " << room << " indentation " << indentation.size();
        }
      }
    }
  }
}

// Random lines of 0 to 80 bytes, some beginning with the start, with its
// first bytes only or with its first byte doubled; indentations of 0 to 40
// bytes; each output a room of its own, most of them short.
TEST(IndentedCopy, AgreesWithASimpleCopyOnRandomLines) {
  std::mt19937 random(11);
  const auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string starts[] = {"//#", "/*@@", "#", "--@@x!!", "(*@@--*)", "<!--@@-->"};
  const std::string bytes = std::string("  \t\rab/*#-@x!<") + '\0';
  for (int round = 0; round < 3000; ++round) {
    const std::string& start = starts[below(std::size(starts))];
    const std::size_t stop_one_in = 2 + below(60);
    std::string text;
    for (std::size_t lines = below(round % 8 == 0 ? 200 : 24); lines > 0; --lines) {
      std::string line;
      const std::size_t kind = below(stop_one_in);
      if (kind == 0) line = start;
      if (kind == 1) line = start.substr(0, 1 + below(start.size()));
      if (kind == 2) line = start.substr(0, 1) + start.substr(0, 1);
      for (const std::size_t length = below(81); line.size() < length;) {
        line += bytes[below(bytes.size())];
      }
      text += line;
      if (lines > 1 || below(4) != 0) text += '\n';
    }
    std::string indentation;
    for (std::size_t i = below(41); i > 0; --i) indentation += below(3) == 0 ? '\t' : ' ';
    const bool at_line_start = below(8) != 0;
    const auto expected = indent_copy_slowly(text, start, indentation, at_line_start);
    const std::size_t least = indentation.size() + 32;
    for (const auto& [way, copy] : copy_ways) {
      // Most rooms short, one in eight too short for an indentation.
      const auto rooms = [&] {
        const std::size_t kind = below(8);
        if (kind == 0) return 1 + below(least);
        if (kind == 7) return std::size_t{1} << 16;
        return least + below(kind <= 2 ? 64 : kind <= 4 ? 600 : 5000);
      };
      EXPECT_EQ(indent_copy(copy, text, start, indentation, rooms, at_line_start), expected)
          << way << " round " << round << " start " << start << " indentation "
          << indentation.size() << (at_line_start ? "" : " inside a line");
    }
  }
}

// Starts of every length up to past the two-word compare, each differing
// from the text at every one of its bytes in turn.
TEST(StartMatches, EveryByteOfTheStartCounts) {
  const std::string full = "/*@@#;%-!?";
  for (std::size_t size = 1; size <= full.size(); ++size) {
    const std::string start = full.substr(0, size);
    std::string text = start + "tail";
    EXPECT_TRUE(start_matches(text.data(), start)) << start;
    for (std::size_t at = 0; at < size; ++at) {
      text[at] ^= 0x20;
      EXPECT_FALSE(start_matches(text.data(), start)) << start << " differing at " << at;
      text[at] ^= 0x20;
    }
  }
}

// The first newline, before, at and after the bytes looked at one by one.
TEST(NewlineFind, FindsTheFirstNewlineOnly) {
  for (std::size_t at = 0; at < 24; ++at) {
    const std::string text = std::string(at, 'x') + "\n" + std::string(at % 3, 'y') + "\n";
    EXPECT_EQ(newline_find(text), at);
    EXPECT_EQ(newline_find(std::string_view(text).substr(0, at)), std::string_view::npos) << at;
  }
  EXPECT_EQ(newline_find(""), std::string_view::npos);
}

TEST(LastNewlineFind, FindsTheLastNewlineOnly) {
  struct Case {
    std::string_view text;
    std::size_t at;
  } const cases[] = {
      {"", std::string_view::npos},
      {"no newline", std::string_view::npos},
      {"\n", 0},
      {"a\nb\nc", 3},
      {"ends\n", 4},
      {std::string_view("\0\n\0", 3), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(last_newline_find(c.text), c.at) << c.text;
  // Only the view counts, not what lies beyond it.
  const std::string_view line = "ab\ncd\n";
  EXPECT_EQ(last_newline_find(line.substr(0, 5)), 2u);
}

// Counted 64 bytes a step with per-byte lanes that a sum empties every 63
// steps, the rest 16 bytes a block and the last few bytes as the end of a
// block: lengths and starts around those sizes, newlines dense and sparse.
TEST(NewlineCount, CountsEveryNewlineOnce) {
  std::mt19937 random(7);
  std::string text(70'000, 'x');
  for (char& c : text) c = random() % 3 == 0 ? '\n' : static_cast<char>(random());
  std::string dense(20'000, '\n');
  for (const std::string* source : {&text, &dense}) {
    for (const std::size_t from : {0u, 1u, 15u, 63u}) {
      for (const std::size_t length :
           {0u, 1u, 15u, 16u, 17u, 63u, 64u, 65u, 79u, 4031u, 4032u, 4033u, 16'129u, 19'000u}) {
        const std::string_view piece = std::string_view(*source).substr(from, length);
        const auto slowly = static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
        EXPECT_EQ(newline_count(piece), slowly) << from << " " << length;
      }
    }
  }
}

}  // namespace
