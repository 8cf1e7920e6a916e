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
  // `extra_backrefs` makes back-references that much likelier than the
  // other atoms; `longest_text` bounds the texts.
  explicit PatternGenerator(std::mt19937& random, std::size_t extra_backrefs = 0,
                            std::size_t longest_text = 8)
      : random_(random), extra_backrefs_(extra_backrefs), longest_text_(longest_text) {}

  std::string pattern() {
    std::string p = alternation(0);
    if (pick(12) == 0) p.insert(pick(p.size() + 1), noise());
    return p;
  }

  // A pattern nested `levels` deep: each level wraps what was built in a
  // group, a postfix operator, an alternative or a neighbour, so that
  // trees grow as deep as the pattern is long.
  std::string deep_pattern(int levels) {
    static const std::vector<std::string> postfix = {"?", "+", "*", "{0}", "{1}", "{0,1}", "{1,}"};
    // Valid pieces only: the one stray token comes at the end.
    auto piece = [this] {
      switch (pick(4)) {
        case 0:
          return escape();
        case 1:
          return special();
        default:
          return literal();
      }
    };
    std::string p = piece();
    // Back-references keep the groups around them, so they are rare in
    // some patterns and absent from others, or nearly all would have too
    // many groups.
    const std::size_t backrefs = one(std::vector<std::size_t>{0, 40, 400});
    for (int i = 0; i < levels; ++i) {
      if (backrefs && pick(backrefs) == 0) {
        p = "(" + p + ")\\" + std::to_string(1 + pick(3));
        continue;
      }
      switch (pick(6)) {
        case 0:
        case 1:
          p = "(" + p + ")";
          break;
        case 2:
          p += one(postfix);
          break;
        case 3:
          p = pick(2) ? p + "|" + piece() : piece() + "|" + p;
          break;
        case 4:
          p = "(" + p + "|)";
          break;
        default:
          p = pick(2) ? p + piece() : "(" + piece() + p + ")";
          break;
      }
    }
    if (pick(8) == 0) p.insert(pick(p.size() + 1), noise());
    return p;
  }

  std::string text() {
    static const std::string rare = "cA_ 1.\n-x";
    std::string t;
    const std::size_t length = pick(longest_text_ + 1);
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
    const std::size_t kinds = depth < 3 ? 10 : 7;
    const std::size_t kind = pick(kinds + extra_backrefs_);
    if (kind >= kinds) return "\\" + std::to_string(1 + pick(3));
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
  std::size_t extra_backrefs_;
  std::size_t longest_text_;
};

#endif  // FLATTEN_TESTS_REGEX_PATTERN_GENERATOR_H
