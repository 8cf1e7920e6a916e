// The last bytes of a pattern's matches, read token by token in the parser's
// own order (regex/parser.cc), so that every token is taken as it takes it;
// what the reading does not know stands for every byte. The reading asks
// about two given bytes only, the text's last two, so its values are a few
// flags rather than sets of bytes.
#include "regex/last_bytes.h"

#include <new>

#include "regex/set.h"
#include "regex/token.h"

namespace {

constexpr int kDeepest = 16;

// Where the token t at p ends: regex_token_skip's answer, without its
// second reading of a run of plain bytes.
const char* token_after(const char* p, int t) {
  const char c = *p;
  if (c == 0 || c == '\\' || c == '~') return regex_token_skip(p);
  return regex_token_is_string(t) ? p + (t - RT_STRING_BASE) : p + 1;
}

// Whether a match can end with two given bytes, `before` then `last`.
struct Ends {
  bool empty = false;   // a match may read nothing
  bool one = false;     // a match may be `last` alone
  bool last = false;    // a match that reads a byte may end with `last`
  bool before = false;  // a match that reads a byte may end with `before`
  bool both = false;    // a match may end with the two
};

// Matches that read nothing: the empty atom and the zero-width tests.
Ends nothing() {
  Ends value;
  value.empty = true;
  return value;
}

void unite(Ends& into, const Ends& from) {
  into.empty = into.empty || from.empty;
  into.one = into.one || from.one;
  into.last = into.last || from.last;
  into.before = into.before || from.before;
  into.both = into.both || from.both;
}

// `right` read just after `left`: what left ends with shows only where
// right can read nothing, or reads `last` alone.
Ends follow(const Ends& left, const Ends& right) {
  Ends both;
  both.empty = left.empty && right.empty;
  both.one = (left.one && right.empty) || (left.empty && right.one);
  both.last = right.last || (right.empty && left.last);
  both.before = right.before || (right.empty && left.before);
  both.both = right.both || (right.one && left.before) || (right.empty && left.both);
  return both;
}

// A repeat may end with `last` alone after a round that ends with `before`.
void repeat(Ends& value, int postfix) {
  if (postfix != RT_PLUS) value.empty = true;
  if (postfix != RT_OPTIONAL) value.both = value.both || (value.one && value.before);
}

struct Reading {
  unsigned char before;
  unsigned char last;

  // An atom of one byte, which is in `has`.
  template <class Has>
  Ends bytes(Has has) const {
    Ends value;
    value.one = value.last = has(last);
    value.before = has(before);
    return value;
  }
  Ends string(const char* text, int n) const {  // n >= 2
    Ends value;
    value.last = static_cast<unsigned char>(text[n - 1]) == last;
    value.before = static_cast<unsigned char>(text[n - 1]) == before;
    value.both = value.last && static_cast<unsigned char>(text[n - 2]) == before;
    return value;
  }
};

bool any_byte(unsigned char) {
  return true;
}

struct Level {
  Ends alternation{};  // no alternative yet: nothing matches
  Ends concatenation;  // no item yet: the empty text
};

// The atom at p (t, its token), any but a group; false for what is not read.
bool atom(const Reading& reading, int t, const char* p, const char** end, Ends* last) {
  *end = token_after(p, t);
  switch (t) {
    case RT_END:
    case RT_ALT:
    case RT_GROUP_CLOSE:
      *end = p;  // the empty atom reads no token
      *last = nothing();
      return true;
    case RT_TEXT_START:
    case RT_TEXT_END:
    case RT_WORD_START:
    case RT_WORD_END:
    case RT_NOT_BOUNDARY:
    case RT_BOUNDARY:
      *last = nothing();
      return true;
    case RT_ANY:
    case RT_WORD:
    case RT_NOT_WORD:
    case RT_DIGIT:
    case RT_NOT_DIGIT:
    case RT_SPACE:
    case RT_NOT_SPACE:
      *last = reading.bytes(any_byte);
      return true;
    case RT_SET_OPEN: {
      int error = 0;
      const auto set = regex_set_parse(p + 1, end, 0, &error);
      if (!set) return false;
      *last = reading.bytes([&set](unsigned char c) { return regex_set_has(*set, c); });
      return true;
    }
    default:
      break;
  }
  if (regex_token_is_not_char(t)) {
    *last = reading.bytes(any_byte);
    return true;
  }
  if (regex_token_is_string(t)) {
    *last = reading.string(p, t - RT_STRING_BASE);
    return true;
  }
  if (t > 0 && t < 256) {
    *last = reading.bytes([t](unsigned char c) { return c == t; });
    return true;
  }
  return false;  // back-references and the tokens that are errors here
}

// The postfix operators at p; *next is the token after them.
bool postfixes(Ends& last, const char* p, const char** end, int* next) {
  for (;;) {
    *next = regex_token_peek(p);
    if (*next == RT_COUNT_OPEN) return false;
    if (*next != RT_OPTIONAL && *next != RT_STAR && *next != RT_PLUS) break;
    repeat(last, *next);
    p = token_after(p, *next);
  }
  *end = p;
  return true;
}

bool read(const Reading& reading, const char* p, Ends* whole) {
  Level levels[kDeepest];
  levels[0].concatenation = nothing();
  int depth = 1;
  int t = regex_token_peek(p);  // always the token at p
  for (;;) {
    if (t == RT_GROUP_OPEN) {
      if (depth == kDeepest) return false;
      levels[depth].alternation = {};
      levels[depth++].concatenation = nothing();
      t = regex_token_peek(++p);
      continue;
    }
    Ends operand;
    if (!atom(reading, t, p, &p, &operand)) return false;
    for (;;) {
      if (!postfixes(operand, p, &p, &t)) return false;
      Level& level = levels[depth - 1];
      level.concatenation = follow(level.concatenation, operand);
      if (t != RT_END && t != RT_GROUP_CLOSE && t != RT_ALT) break;
      unite(level.alternation, level.concatenation);
      level.concatenation = nothing();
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

// The reading's answer, with *last false when no match ends with the
// text's last byte.
bool allow_read(const char* pattern, int flags, const char* text, std::size_t length, bool* last) {
  *last = true;
  if (pattern == nullptr || flags != 0) return true;
  const auto byte = [text, length](std::size_t back) -> unsigned char {
    return length < back ? 0 : static_cast<unsigned char>(text[length - back]);
  };
  const Reading reading{byte(2), byte(1)};
  try {
    Ends whole;
    if (!read(reading, pattern, &whole)) return true;
    if (length == 0) return whole.empty;
    *last = whole.last;
    return whole.last && (length == 1 || whole.both);
  } catch (const std::bad_alloc&) {
    return true;
  }
}

}  // namespace

bool regex_last_bytes_allow(const char* pattern, int flags, const char* text, std::size_t length) {
  bool last = true;
  return allow_read(pattern, flags, text, length, &last);
}

bool RegexLastBytes::allow(const char* pattern, int flags, const char* text, std::size_t length) {
  if (refused(text, length)) return false;
  bool last = true;
  const bool allowed = allow_read(pattern, flags, text, length, &last);
  if (!last) {
    const auto c = static_cast<unsigned char>(text[length - 1]);
    refused_[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  return allowed;
}

bool RegexLastBytes::refused(const char* text, std::size_t length) const {
  if (length == 0) return false;
  const auto c = static_cast<unsigned char>(text[length - 1]);
  return ((refused_[c / 64] >> (c % 64)) & 1) != 0;
}
