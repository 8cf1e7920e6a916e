// The last bytes of a pattern's matches, read token by token in the parser's
// own order (regex/parser.cc), so that every token is taken as it takes it;
// what the reading does not know stands for every byte.
#include "regex/last_bytes.h"

#include <new>

#include "regex/set.h"
#include "regex/token.h"

namespace {

constexpr int kDeepest = 16;

RegexLastBytes every() {
  RegexLastBytes all;
  all.bytes.fill(~std::uint64_t{0});
  all.empty = true;
  return all;
}

RegexLastBytes one(unsigned char c) {
  RegexLastBytes last;
  last.bytes[c / 64] = std::uint64_t{1} << (c % 64);
  return last;
}

// Matches that read nothing: the empty atom and the zero-width tests.
RegexLastBytes nothing() {
  RegexLastBytes last;
  last.empty = true;
  return last;
}

void unite(RegexLastBytes& into, const RegexLastBytes& from) {
  for (std::size_t i = 0; i < into.bytes.size(); ++i) into.bytes[i] |= from.bytes[i];
  into.empty = into.empty || from.empty;
}

// `right` read just after `left`: what left ends with shows only where
// right can read nothing.
RegexLastBytes follow(const RegexLastBytes& left, const RegexLastBytes& right) {
  RegexLastBytes both = right;
  if (right.empty) {
    for (std::size_t i = 0; i < both.bytes.size(); ++i) both.bytes[i] |= left.bytes[i];
    both.empty = left.empty;
  }
  return both;
}

// Where the token t at p ends: regex_token_skip's answer, without its
// second reading of a run of plain bytes.
const char* token_after(const char* p, int t) {
  const char c = *p;
  if (c == 0 || c == '\\' || c == '~') return regex_token_skip(p);
  return regex_token_is_string(t) ? p + (t - RT_STRING_BASE) : p + 1;
}

// The members of a bracket expression's set: its bit for c is mask c % 8 of
// byte c / 8, and most of its bytes are empty.
RegexLastBytes members(const RegexSet& set) {
  RegexLastBytes last;
  for (std::size_t i = 0; i < set.bits.size(); ++i) {
    const unsigned char byte = set.bits[i];
    if (byte == 0) continue;
    for (int k = 0; k < 8; ++k) {
      if ((byte & regex_set_masks[k]) != 0)
        last.bytes[i / 8] |= std::uint64_t{1} << (i % 8 * 8 + k);
    }
  }
  return last;
}

// The last byte of every match: a reading's value and its steps.
struct ByteReading {
  using Value = RegexLastBytes;
  Value nothing() const { return ::nothing(); }
  Value bytes(const RegexLastBytes& set) const { return set; }
  Value string(const char* text, int n) const {
    return one(static_cast<unsigned char>(text[n - 1]));
  }
  static void unite(Value& into, const Value& from) { ::unite(into, from); }
  static Value follow(const Value& left, const Value& right) { return ::follow(left, right); }
  static void repeat(Value& last, int postfix) {
    if (postfix != RT_PLUS) last.empty = true;
  }
};

// Whether a match can end with two given bytes, `before` then `last`.
struct PairEnds {
  bool empty = false;   // a match may read nothing
  bool one = false;     // a match may be `last` alone
  bool last = false;    // a match that reads a byte may end with `last`
  bool before = false;  // a match that reads a byte may end with `before`
  bool both = false;    // a match may end with the two
};

struct PairReading {
  using Value = PairEnds;
  unsigned char before;
  unsigned char last;

  static bool has(const RegexLastBytes& set, unsigned char c) {
    return ((set.bytes[c / 64] >> (c % 64)) & 1) != 0;
  }
  Value nothing() const {
    Value value;
    value.empty = true;
    return value;
  }
  Value bytes(const RegexLastBytes& set) const {
    Value value;
    value.one = value.last = has(set, last);
    value.before = has(set, before);
    return value;
  }
  Value string(const char* text, int n) const {  // n >= 2
    Value value;
    value.last = static_cast<unsigned char>(text[n - 1]) == last;
    value.before = static_cast<unsigned char>(text[n - 1]) == before;
    value.both = value.last && static_cast<unsigned char>(text[n - 2]) == before;
    return value;
  }
  static void unite(Value& into, const Value& from) {
    into.empty = into.empty || from.empty;
    into.one = into.one || from.one;
    into.last = into.last || from.last;
    into.before = into.before || from.before;
    into.both = into.both || from.both;
  }
  static Value follow(const Value& left, const Value& right) {
    Value both;
    both.empty = left.empty && right.empty;
    both.one = (left.one && right.empty) || (left.empty && right.one);
    both.last = right.last || (right.empty && left.last);
    both.before = right.before || (right.empty && left.before);
    both.both = right.both || (right.one && left.before) || (right.empty && left.both);
    return both;
  }
  // A repeat may end with `last` alone after a round that ends with `before`.
  static void repeat(Value& value, int postfix) {
    if (postfix != RT_PLUS) value.empty = true;
    if (postfix != RT_OPTIONAL) value.both = value.both || (value.one && value.before);
  }
};

RegexLastBytes any_byte() {
  RegexLastBytes all = every();
  all.empty = false;
  return all;
}

template <class Reading>
struct Level {
  typename Reading::Value alternation{};  // no alternative yet: nothing matches
  typename Reading::Value concatenation;  // no item yet: the empty text
};

// The atom at p (t, its token), any but a group; false for what is not read.
template <class Reading>
bool atom(const Reading& reading, int t, const char* p, const char** end,
          typename Reading::Value* last) {
  *end = token_after(p, t);
  switch (t) {
    case RT_END:
    case RT_ALT:
    case RT_GROUP_CLOSE:
      *end = p;  // the empty atom reads no token
      *last = reading.nothing();
      return true;
    case RT_TEXT_START:
    case RT_TEXT_END:
    case RT_WORD_START:
    case RT_WORD_END:
    case RT_NOT_BOUNDARY:
    case RT_BOUNDARY:
      *last = reading.nothing();
      return true;
    case RT_ANY:
    case RT_WORD:
    case RT_NOT_WORD:
    case RT_DIGIT:
    case RT_NOT_DIGIT:
    case RT_SPACE:
    case RT_NOT_SPACE:
      *last = reading.bytes(any_byte());
      return true;
    case RT_SET_OPEN: {
      int error = 0;
      const auto set = regex_set_parse(p + 1, end, 0, &error);
      if (!set) return false;
      *last = reading.bytes(members(*set));
      return true;
    }
    default:
      break;
  }
  if (regex_token_is_not_char(t)) {
    *last = reading.bytes(any_byte());
    return true;
  }
  if (regex_token_is_string(t)) {
    *last = reading.string(p, t - RT_STRING_BASE);
    return true;
  }
  if (t > 0 && t < 256) {
    *last = reading.bytes(one(static_cast<unsigned char>(t)));
    return true;
  }
  return false;  // back-references and the tokens that are errors here
}

// The postfix operators at p; *next is the token after them.
template <class Reading>
bool postfixes(typename Reading::Value& last, const char* p, const char** end, int* next) {
  for (;;) {
    *next = regex_token_peek(p);
    if (*next == RT_COUNT_OPEN) return false;
    if (*next != RT_OPTIONAL && *next != RT_STAR && *next != RT_PLUS) break;
    Reading::repeat(last, *next);
    p = token_after(p, *next);
  }
  *end = p;
  return true;
}

template <class Reading>
bool read(const Reading& reading, const char* p, typename Reading::Value* whole) {
  Level<Reading> levels[kDeepest];
  levels[0].concatenation = reading.nothing();
  int depth = 1;
  int t = regex_token_peek(p);  // always the token at p
  for (;;) {
    if (t == RT_GROUP_OPEN) {
      if (depth == kDeepest) return false;
      levels[depth].alternation = {};
      levels[depth++].concatenation = reading.nothing();
      t = regex_token_peek(++p);
      continue;
    }
    typename Reading::Value operand;
    if (!atom(reading, t, p, &p, &operand)) return false;
    for (;;) {
      if (!postfixes<Reading>(operand, p, &p, &t)) return false;
      Level<Reading>& level = levels[depth - 1];
      level.concatenation = Reading::follow(level.concatenation, operand);
      if (t != RT_END && t != RT_GROUP_CLOSE && t != RT_ALT) break;
      Reading::unite(level.alternation, level.concatenation);
      level.concatenation = reading.nothing();
      if (t == RT_ALT) {
        t = regex_token_peek(++p);
        break;
      }
      operand = level.alternation;
      if (depth == 1) {
        *whole = operand;
        return t == RT_END;  // a ")" that closes nothing does not compile
      }
      --depth;
      if (t != RT_GROUP_CLOSE) return false;  // nor does a group left open
      ++p;
    }
  }
}

}  // namespace

RegexLastBytes regex_last_bytes(const char* pattern, int flags) {
  if (pattern == nullptr || flags != 0) return every();
  try {
    RegexLastBytes whole;
    return read(ByteReading{}, pattern, &whole) ? whole : every();
  } catch (const std::bad_alloc&) {
    return every();
  }
}

bool regex_last_bytes_allow(const RegexLastBytes& last, const char* text, std::size_t length) {
  if (length == 0) return last.empty;
  const auto c = static_cast<unsigned char>(text[length - 1]);
  return ((last.bytes[c / 64] >> (c % 64)) & 1) != 0;
}

bool regex_last_two_allow(const char* pattern, int flags, const char* text, std::size_t length) {
  if (pattern == nullptr || flags != 0 || length < 2) return true;
  const PairReading reading{static_cast<unsigned char>(text[length - 2]),
                            static_cast<unsigned char>(text[length - 1])};
  try {
    PairEnds whole;
    return !read(reading, pattern, &whole) || whole.both;
  } catch (const std::bad_alloc&) {
    return true;
  }
}
