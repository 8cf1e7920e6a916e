/*
 * Checks the scanning functions against plain byte-by-byte loops that state the rule each must
 * follow. Every text is first copied into an allocation of its own size, so both sides see the
 * same bytes and a scan in wide steps has no slack behind its end. One test places stops, digits
 * and newlines systematically; the other draws texts at random and compares all three functions on
 * each.
 */
#include "core/title_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>

namespace {

// A text that ends where its allocation does: a read past it is seen under
// the sanitizer.
class ExactText {
 public:
  explicit ExactText(const std::string& text)
      : bytes_(std::make_unique<char[]>(text.size() + (text.empty() ? 1 : 0))), size_(text.size()) {
    text.copy(bytes_.get(), text.size());
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_;
};

// Gives the text's size when nothing stops the scan, not npos as the newline searches do.
std::size_t stop_by_rule(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && !title_special(text[at]) && text[at] != '\n') ++at;
  return at;
}

// The newline is the first of the whole text, as an offset from its start, or npos: "7x\n" gives 7
// and 2. Without a leading digit the number is 0.
NumberAndNewline tail_by_rule(std::string_view text) {
  long long number = 0;
  std::size_t at = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Clamping at every digit keeps the product small however long the run is: with a 32-bit int,
    // 3000000000 becomes 2147483647 and further digits leave it there.
    number = std::min<long long>(number * 10 + (text[at] - '0'), INT_MAX);
  }
  return {static_cast<int>(number), text.find('\n')};
}

// Every stop at every offset of texts shorter and longer than one step of
// sixteen bytes, and after every run of digits: what the rule gives.
TEST(TitleScan, StopsNumbersAndNewlinesWhereverTheyStand) {
  const std::string stops[] = {":", "\\", std::string(1, '\0'), "\n", ""};
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::string& stop : stops) {
        std::string text(length, 'x');
        // With `at` equal to `length` the stop is appended, and the substr below cuts it off
        // again, so that round has no stop.
        text.replace(at, stop.empty() ? 0 : 1, stop);
        const ExactText exact(text.substr(0, length));
        EXPECT_EQ(title_stop_find(exact.view()), stop_by_rule(exact.view()))
            << length << " bytes, stop at " << at;
        EXPECT_EQ(newline_near(exact.view()), exact.view().find('\n'))
            << length << " bytes, stop at " << at;
      }
    }
  }
  for (std::size_t digits = 0; digits <= 24; ++digits) {
    for (std::size_t gap = 0; gap <= 20; ++gap) {
      for (const bool newline : {true, false}) {
        // "1999...": past INT_MAX from ten digits on.
        const std::string number = digits > 0 ? "1" + std::string(digits - 1, '9') : "";
        // The second newline shows that the first one is reported.
        const std::string text = number + std::string(gap, '*') + (newline ? "\nnext:1\n" : "");
        const ExactText exact(text);
        const NumberAndNewline read = number_and_newline_read(exact.view());
        const NumberAndNewline expected = tail_by_rule(exact.view());
        EXPECT_EQ(read.number, expected.number) << text;
        EXPECT_EQ(read.newline, expected.newline) << text;
      }
    }
  }
}

// Random texts over the bytes that matter, of every length around a step.
TEST(TitleScan, AgreesWithTheRuleOnRandomTexts) {
  // The fixed seed repeats the same texts in every run.
  std::mt19937 random(5);
  const char bytes[] = {'a', ':', '\\', '\0', '\n', '0', '7', '9', '*', '\r'};
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const std::size_t length = random() % 48;
    for (std::size_t i = 0; i < length; ++i) text += bytes[random() % std::size(bytes)];
    const ExactText exact(text);
    ASSERT_EQ(title_stop_find(exact.view()), stop_by_rule(exact.view()))
        << testing::PrintToString(text);
    ASSERT_EQ(newline_near(exact.view()), exact.view().find('\n')) << testing::PrintToString(text);
    const NumberAndNewline read = number_and_newline_read(exact.view());
    const NumberAndNewline expected = tail_by_rule(exact.view());
    ASSERT_EQ(read.number, expected.number) << testing::PrintToString(text);
    ASSERT_EQ(read.newline, expected.newline) << testing::PrintToString(text);
  }
}

}  // namespace
