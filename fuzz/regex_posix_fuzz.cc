// The regex library against the C library's POSIX extended expressions, on
// the patterns whose meaning the two share: characters and escaped special
// characters, ".", bracket expressions with ranges and the POSIX classes,
// groups, alternatives, "*", "+", "?", counts, and "^" and "$" outside
// repetitions. The library's own shorthands are written out for the other
// side: "~c" as [^c], \d as [0-9], \w and \s and their complements as
// bracket expressions.
//
// Input: byte 0 gives the text's length (modulo 17), the bytes after it the
// text's characters (each picks one of `alphabet`), and the rest builds the
// pattern. Checked: whether the whole text matches, and from every offset
// the start and length of the leftmost-longest match.
#include <regex.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "regex/regex.h"
#include "regex/regex_ptr.h"

namespace {

constexpr std::string_view alphabet = "abcA1_ .-\t";

// Reads the pattern's choices; past the end every choice is 0.
class Choices {
 public:
  explicit Choices(std::string_view bytes) : bytes_(bytes) {}
  unsigned next(unsigned count) {
    if (at_ >= bytes_.size()) return 0;
    return static_cast<unsigned char>(bytes_[at_++]) % count;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// One pattern written twice: in the library's syntax and as a POSIX
// extended expression.
struct Pattern {
  std::string library;
  std::string posix;
  bool anchored = false;  // holds "^": offsets past 0 mean other things
  void add(std::string_view both) {
    library += both;
    posix += both;
  }
  void add(std::string_view ours, std::string_view theirs) {
    library += ours;
    posix += theirs;
  }
  void add(const Pattern& other) {
    library += other.library;
    posix += other.posix;
    anchored = anchored || other.anchored;
  }
};

constexpr std::array<std::string_view, 11> classes = {
    "[:alnum:]", "[:alpha:]", "[:blank:]", "[:cntrl:]", "[:digit:]", "[:lower:]",
    "[:print:]", "[:punct:]", "[:space:]", "[:upper:]", "[:xdigit:]"};

// A bracket expression: never a "]", a "-" or a backslash inside, where the
// two syntaxes part.
std::string bracket(Choices& choices) {
  std::string set = "[";
  if (choices.next(3) == 0) set += '^';
  const unsigned items = 1 + choices.next(3);
  for (unsigned i = 0; i < items; ++i) {
    switch (choices.next(5)) {
      case 0:
        set += classes[choices.next(classes.size())];
        break;
      case 1:
        set += std::array<std::string_view, 4>{"a-c", "0-9", "A-Z", " -."}[choices.next(4)];
        break;
      case 2:
        if (i > 0) {
          set += '^';
          break;
        }
        [[fallthrough]];
      default:
        set += "abcA1_ .\t"[choices.next(9)];
        break;
    }
  }
  return set + "]";
}

Pattern alternation(Choices& choices, int depth, bool repeated);

// One atom, with at most one postfix operator.
Pattern repetition(Choices& choices, int depth, bool repeated) {
  Pattern atom;
  const unsigned postfix = choices.next(8);
  const bool inner_repeated = repeated || postfix < 6;
  switch (choices.next(depth > 0 ? 10 : 7)) {
    case 0:
    case 1:
      atom.add(std::string(1, "abcA1_ -"[choices.next(8)]));
      break;
    case 2:
      atom.add(".");
      break;
    case 3: {
      const std::string set = bracket(choices);
      atom.add(set);
      break;
    }
    case 4: {
      const char c = "abc. "[choices.next(5)];
      atom.add(std::string{'~', c}, c == ' ' ? std::string("[^ ]") : std::string{'[', '^', c, ']'});
      break;
    }
    case 5: {
      const unsigned which = choices.next(7);
      const std::array<std::string_view, 7> ours = {"\\d", "\\w", "\\W", "\\s",
                                                    "\\S", "\\D", "\\."};
      const std::array<std::string_view, 7> theirs = {
          "[0-9]", "[[:alnum:]_]", "[^[:alnum:]_]", "[[:space:]]", "[^[:space:]]", "[^0-9]", "\\."};
      atom.add(ours[which], theirs[which]);
      break;
    }
    case 6:
      // An anchor stands alone: repeated it means different things.
      if (!inner_repeated) {
        if (choices.next(2) == 0) {
          atom.add("^");
          atom.anchored = true;
        } else {
          atom.add("$");
        }
        return atom;
      }
      atom.add("b");
      break;
    default: {
      atom.add("(");
      atom.add(alternation(choices, depth - 1, inner_repeated));
      atom.add(")");
      break;
    }
  }
  switch (postfix) {
    case 0:
      atom.add("*");
      break;
    case 1:
      atom.add("+");
      break;
    case 2:
      atom.add("?");
      break;
    case 3:
      atom.add("{" + std::to_string(choices.next(4)) + "}");
      break;
    case 4:
      atom.add("{" + std::to_string(choices.next(3)) + ",}");
      break;
    case 5: {
      const unsigned low = choices.next(3);
      atom.add("{" + std::to_string(low) + "," + std::to_string(low + choices.next(3)) + "}");
      break;
    }
    default:
      break;
  }
  return atom;
}

Pattern alternation(Choices& choices, int depth, bool repeated) {
  Pattern whole;
  const unsigned branches = 1 + (choices.next(4) == 0 ? 1 + choices.next(2) : 0);
  for (unsigned b = 0; b < branches; ++b) {
    if (b > 0) whole.add("|");
    const unsigned atoms = 1 + choices.next(4);
    for (unsigned a = 0; a < atoms; ++a) whole.add(repetition(choices, depth, repeated));
  }
  return whole;
}

[[noreturn]] void differ(const char* what, const Pattern& pattern, const std::string& text,
                         int offset, long ours_start, long ours_length, long theirs_start,
                         long theirs_length) {
  std::fprintf(stderr,
               "%s differs: pattern \"%s\" (POSIX \"%s\") text \"%s\" offset %d: the library "
               "%ld+%ld, POSIX %ld+%ld\n",
               what, pattern.library.c_str(), pattern.posix.c_str(), text.c_str(), offset,
               ours_start, ours_length, theirs_start, theirs_length);
  std::abort();
}

struct PosixRegex {
  regex_t compiled;
  bool ok;
  explicit PosixRegex(const std::string& pattern)
      : ok(regcomp(&compiled, pattern.c_str(), REG_EXTENDED) == 0) {}
  ~PosixRegex() {
    if (ok) regfree(&compiled);
  }
  PosixRegex(const PosixRegex&) = delete;
  PosixRegex& operator=(const PosixRegex&) = delete;
};

}  // namespace

// The C library's matcher allocates and frees large tables for every
// pattern; with the sanitizer's default quarantine the freed ones held a
// gigabyte after a minute. A small quarantine still catches a use after a
// free within the same input.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=32";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t length = std::min<std::size_t>(data[0] % 17, size - 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += alphabet[data[1 + i] % alphabet.size()];
  Choices choices(
      std::string_view(reinterpret_cast<const char*>(data + 1 + length), size - 1 - length));
  const Pattern pattern = alternation(choices, 3, false);

  int error = 0;
  const RegexPtr ours(regex_compile(pattern.library.c_str(), 0, &error));
  if (!ours) {
    if (error == 18) return 0;  // too many states for the library's program
    std::fprintf(stderr, "the library refuses \"%s\" with error %d\n", pattern.library.c_str(),
                 error);
    std::abort();
  }
  // The C library's compilation grows exponentially with nested
  // repetitions of what can match empty (a 53-byte input took it 6 s):
  // patterns with many repetitions are left to the other targets.
  if (std::count_if(pattern.posix.begin(), pattern.posix.end(),
                    [](char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }) > 8)
    return 0;
  const PosixRegex theirs(pattern.posix);
  const PosixRegex theirs_whole("^(" + pattern.posix + ")$");
  if (!theirs.ok || !theirs_whole.ok) {
    std::fprintf(stderr, "regcomp refuses \"%s\"\n", pattern.posix.c_str());
    std::abort();
  }

  const int size_text = static_cast<int>(text.size());
  const bool whole_ours = regex_match(ours.get(), 0, text.c_str(), 0, nullptr) == size_text;
  const bool whole_theirs = regexec(&theirs_whole.compiled, text.c_str(), 0, nullptr, 0) == 0;
  if (whole_ours != whole_theirs)
    differ("whole match", pattern, text, 0, whole_ours, 0, whole_theirs, 0);

  for (int offset = 0; offset <= (pattern.anchored ? 0 : size_text); ++offset) {
    int start = -1;
    int found_length = -1;
    if (!regex_search(ours.get(), 0, text.c_str(), offset, &start, &found_length, nullptr)) {
      start = found_length = -1;
    }
    regmatch_t match[1];
    long their_start = -1;
    long their_length = -1;
    if (regexec(&theirs.compiled, text.c_str() + offset, 1, match, offset > 0 ? REG_NOTBOL : 0) ==
        0) {
      their_start = match[0].rm_so + offset;
      their_length = match[0].rm_eo - match[0].rm_so;
    }
    if (start != their_start || found_length != their_length) {
      differ("leftmost-longest match", pattern, text, offset, start, found_length, their_start,
             their_length);
    }
  }
  return 0;
}
