// Bracket expressions: element lexer, POSIX class table and the set builder.
// Every error releases the partial set; the NUL bit is always clear at the end.
#include "regex/set.h"

#include <cctype>

#include "regex/error.h"
#include "regex/regex.h"
#include "regex/token.h"

namespace {

// The class tests wrap the standard functions so that the table can hold them as one pointer type.
// Their argument must be 0 to 255, as regex_set_parse passes it; their answers follow the current
// C locale.
bool class_alnum(int c) {
  return std::isalpha(c) || std::isdigit(c);
}
bool class_alpha(int c) {
  return std::isalpha(c) != 0;
}
bool class_blank(int c) {
  return c == ' ' || c == '\t';
}
bool class_cntrl(int c) {
  return std::iscntrl(c) != 0;
}
bool class_digit(int c) {
  return std::isdigit(c) != 0;
}
bool class_lower(int c) {
  return std::islower(c) != 0;
}
bool class_print(int c) {
  return std::isprint(c) != 0;
}
bool class_punct(int c) {
  return std::ispunct(c) != 0;
}
bool class_space(int c) {
  return std::isspace(c) != 0;
}
bool class_upper(int c) {
  return std::isupper(c) != 0;
}
bool class_xdigit(int c) {
  return std::isxdigit(c) != 0;
}

// Reads the byte as unsigned, so that characters from 128 up stay positive and cannot be mistaken
// for the negative RB_ codes.
unsigned char at(const char* p) {
  return static_cast<unsigned char>(*p);
}

bool is_class_code(int e) {
  return e >= RB_CLASS_BASE && e <= RB_CLASS_BASE + 10;
}

}  // namespace

// A row's index is part of its element code (RB_CLASS_BASE + row), and its length serves both to
// match the name and to step over it.
const PosixClass regex_posix_classes[11] = {
    {5, "alnum", class_alnum}, {5, "alpha", class_alpha},   {5, "blank", class_blank},
    {5, "cntrl", class_cntrl}, {5, "digit", class_digit},   {5, "lower", class_lower},
    {5, "print", class_print}, {5, "punct", class_punct},   {5, "space", class_space},
    {5, "upper", class_upper}, {6, "xdigit", class_xdigit},
};

void regex_set_complement(RegexSet& set) {
  for (auto& byte : set.bits) byte = static_cast<unsigned char>(~byte);
}

// Gives a plain character as its own value and a "[" that opens no class form as a literal "[".
// "[:digit:]" is row 4, so it gives -30 + 4 = -26.
int regex_class_find(const char* p) {
  if (at(p) != '[') return at(p);
  if (p[1] == '.') return RB_COLLATING;
  if (p[1] == '=') return RB_EQUIVALENCE;
  if (p[1] != ':') return '[';
  for (int row = 0; row < 11; ++row) {
    const PosixClass& cls = regex_posix_classes[row];
    const char* name = p + 2;
    int i = 0;
    // Stops at the first difference, so never reads past the NUL.
    while (i < cls.length && name[i] == cls.name[i]) ++i;
    if (i == cls.length && name[i] == ':' && name[i + 1] == ']') return RB_CLASS_BASE + row;
  }
  return RB_BAD_CLASS;
}

int regex_set_element_peek(const char* p) {
  switch (at(p)) {
    case 0:
      return RB_END;
    case '-':
      return RB_RANGE;
    case '\\':
      return regex_escape_value(p + 1);  // 0 reads as RB_END
    case ']':
      return RB_CLOSE;
    case '^':
      return RB_CARET;
    default:
      return regex_class_find(p);
  }
}

const char* regex_set_element_skip(const char* p) {
  if (at(p) == 0) return p;
  if (at(p) == '\\') return regex_escape_skip(p + 1);
  int e = regex_class_find(p);
  // The 4 counts "[:" and ":]": "[:alpha:]" takes 5 + 4 = 9 characters.
  if (is_class_code(e)) return p + regex_posix_classes[e - RB_CLASS_BASE].length + 4;
  return p + 1;
}

std::unique_ptr<RegexSet> regex_set_parse(const char* p, const char** end, int flags, int* error) {
  auto set = std::make_unique<RegexSet>();
  const bool lowercase = (flags & REGEX_LOWERCASE) != 0;
  auto enter = [&](int c) { regex_set_add(*set, lowercase ? std::tolower(c) : c); };
  bool negated = false;
  // Only a "^" in first place negates; the loop below takes a later one as a character.
  if (regex_set_element_peek(p) == RB_CARET) {
    negated = true;
    p = regex_set_element_skip(p);
  }
  int previous = -1;  // the previous character as written, -1 for none
  for (;;) {
    int e = regex_set_element_peek(p);
    if (e == RB_END) {
      *error = REGEX_ERR_UNFINISHED_SET;
      return nullptr;
    }
    // This holds for the first element too, so "[]" is an empty set.
    if (e == RB_CLOSE) break;
    if (is_class_code(e)) {
      const PosixClass& cls = regex_posix_classes[e - RB_CLASS_BASE];
      // Members go in without lowercasing, so "[:upper:]" keeps its capitals even under
      // REGEX_LOWERCASE.
      for (int c = 0; c < 256; ++c)
        if (cls.member(c)) regex_set_add(*set, c);
      // A class cannot begin a range: a "-" straight after it is an error.
      previous = -1;
    } else if (e == RB_BAD_CLASS) {
      *error = REGEX_ERR_BAD_CLASS;
      return nullptr;
    } else if (e == RB_EQUIVALENCE) {
      *error = REGEX_ERR_EQUIVALENCE;
      return nullptr;
    } else if (e == RB_COLLATING) {
      *error = REGEX_ERR_COLLATING;
      return nullptr;
    } else if (e == RB_RANGE) {
      if (previous < 0) {
        *error = REGEX_ERR_UNEXPECTED_RANGE;
        return nullptr;
      }
      // Moves from the "-" to the range's last element, which the skip at the loop's foot then
      // passes.
      p = regex_set_element_skip(p);
      int last = regex_set_element_peek(p);
      // At a range's end "^" and "-" stand for themselves.
      if (last == RB_CARET) last = '^';
      if (last == RB_RANGE) last = '-';
      if (last <= 0) {  // the end, "]", or a class-like element
        *error = REGEX_ERR_UNFINISHED_RANGE;
        return nullptr;
      }
      // Members are lowercased one by one, so [A-Z] under the flag is a to z.
      for (int c = previous + 1; c <= last; ++c) enter(c);
      // The end can begin another range, so "a-c-e" covers a to e. The first character was entered
      // before its "-" was read, which is why the loop starts one after it.
      previous = last;
    } else {
      int c = e == RB_CARET ? '^' : e;
      enter(c);
      previous = c;
    }
    p = regex_set_element_skip(p);
  }
  if (negated) regex_set_complement(*set);
  // Must follow the complement, which would set the NUL bit again; a class such as "[:cntrl:]" can
  // set it as well. Mask 0 (0x80) of byte 0 is that bit.
  set->bits[0] &= static_cast<unsigned char>(~regex_set_masks[0]);
  *end = p + 1;
  return set;
}
