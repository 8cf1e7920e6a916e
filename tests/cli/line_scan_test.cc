#include "cli/line_scan.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
