// Random patterns over the whole syntax (groups, alternation, counts,
// classes, anchors, "~", back-references, escapes, with now and then a
// stray token that makes an error) and random texts over a small alphabet,
// so that patterns and texts meet often.
#ifndef FLATTEN_TESTS_REGEX_PATTERN_GENERATOR_H
#define FLATTEN_TESTS_REGEX_PATTERN_GENERATOR_H

#include <random>
#include <string>
#include <vector>

class PatternGenerator {
 public:
  explicit PatternGenerator(std::mt19937& random) : random_(random) {}

  std::string pattern() {
    std::string p = alternation(0);
    if (pick(12) == 0) p.insert(pick(p.size() + 1), noise());
    return p;
  }

  std::string text() {
    static const std::string rare = "cA_ 1.\n-x";
    std::string t;
    const std::size_t length = pick(9);
    for (std::size_t i = 0; i < length; ++i)
      t += pick(6) == 0 ? rare[pick(rare.size())] : "ab"[pick(2)];
    return t;
  }

 private:
  std::size_t pick(std::size_t n) { return n == 0 ? 0 : random_() % n; }
  template <typename T>
  const T& one(const std::vector<T>& list) {
    return list[pick(list.size())];
  }

  std::string alternation(int depth) {
    std::string p = concatenation(depth);
    while (pick(4) == 0) p += "|" + concatenation(depth);
    return p;
  }

  std::string concatenation(int depth) {
    std::string p;
    const std::size_t items = pick(4);
    for (std::size_t i = 0; i < items; ++i) p += repetition(depth);
    return p;
  }

  std::string repetition(int depth) {
    std::string p = atom(depth);
    if (pick(3) == 0) p += postfix();
    if (pick(12) == 0) p += postfix();  // a repeated repetition, such as «a*?»
    return p;
  }

  std::string postfix() {
    static const std::vector<std::string> list = {"?",     "*",     "+",   "{2}",   "{0,1}",
                                                  "{1,}",  "{,2}",  "{0}", "{1,2}", "{0,}",
                                                  "{2,1}", "{2,3}", "{3}"};
    return one(list);
  }

  std::string atom(int depth) {
    const std::size_t kind = pick(depth < 3 ? 10 : 7);
    switch (kind) {
      case 0:
      case 1:
      case 2:
        return literal();
      case 3:
        return escape();
      case 4:
        return bracket();
      case 5:
        return special();
      case 6:
        return "\\" + std::to_string(1 + pick(3));
      default:
        return "(" + alternation(depth + 1) + ")";
    }
  }

  std::string literal() {
    static const std::vector<std::string> list = {"a",  "b",   "a", "b",    "ab", "aba",
                                                  "ba", "aab", "c", "A",    "_",  " ",
                                                  "1",  ".",   "x", "abab", "<",  ">"};
    return one(list);
  }

  std::string escape() {
    static const std::vector<std::string> list = {
        "\\w", "\\W", "\\d", "\\D", "\\s", "\\S",  "\\.", "\\n", "\\x61", "\\x6",
        "\\t", "\\a", "\\b", "\\e", "\\0", "\\\\", "\\q", "\\x", "\\(",   "\\*"};
    return one(list);
  }

  std::string bracket() {
    static const std::vector<std::string> list = {
        "[ab]",    "[^a]",    "[a-c]",      "[[:alpha:]]", "[[:digit:]_]",  "[^[:space:]b]",
        "[]a]",    "[a-]",    "[A-Z]",      "[*--]",       "[\\n]",         "[b-a]",
        "[[.a.]]", "[[=a=]]", "[[:nope:]]", "[a",          "[a-[:alpha:]]", "[^]"};
    return one(list);
  }

  std::string special() {
    static const std::vector<std::string> list = {"^",    "$",   "\\<", "\\>",   "\\B",
                                                  "\\y",  "\\`", "\\'", "~a",    "~b",
                                                  "~\\n", "~(",  "~~",  "~\\x00"};
    return one(list);
  }

  std::string noise() {
    static const std::vector<std::string> list = {
        ")", "]",  "}",   "{", "*", "?", "+", "[", "(", "{a}", "{99999999999}",
        "~", "\\", "~\\", "[:"};
    return one(list);
  }

  std::mt19937& random_;
};

#endif  // FLATTEN_TESTS_REGEX_PATTERN_GENERATOR_H
