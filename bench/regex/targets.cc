// The library's targets against RE2 and PCRE2-JIT (and POSIX regexec for
// language guessing), in one process, the engines taking turns in every
// round. Prints, per case, each engine's median time and the ratio of this
// library's time to each peer's, median and range over the rounds.
//
//   regex_targets [ROUNDS] [NAMES_FILE] [INI_FILE]
//
// NAMES_FILE holds one file name a line (for example the output of
// `find /usr/include /usr/share -type f | head -10000`); INI_FILE is the
// shipped flatten.ini. Guessing is skipped without them.
#include <re2/re2.h>
#include <regex.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
// The macro must be set before pcre2.h is included; 8 makes plain names such as pcre2_compile
// stand for the functions that read 8-bit characters.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "bench/word_text.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"

namespace {

// Lowercase words with no "x" and no "hello"; `planted` goes near the end.
std::string text_make(std::size_t size, const std::string& planted) {
  std::string text = word_text_make(size);
  // Overwrites as many characters as it plants, so the length stays `size`, which must be at least
  // 100. At 10 << 20 (10,485,760) a planted " hello " begins at 10,485,660 and its "h" is at
  // 10,485,661. The leading blank cuts off the word before it, so [a-z]+x matches from the "q" of
  // "quux".
  if (!planted.empty()) text.replace(size - 100, planted.size(), planted);
  return text;
}

// Gives the middle time of `repeats` runs, so that a single disturbed run hardly counts. `repeats`
// must be at least 1: 3 runs give the second fastest, 21 the eleventh.
double seconds(const std::function<void()>& work, int repeats) {
  std::vector<double> times;
  for (int i = 0; i < repeats; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// compare calls `work` rounds times repeats times, so it has to do the same job on each call.
struct Engine {
  std::string name;
  std::function<void()> work;
};

// Sorts its own copy, because compare still needs the times in round order for the ratios. `v`
// must not be empty; an even count gives the mean of the two middle values.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Rounds of every engine in turn; the first engine is this library.
void compare(const std::string& label, const std::vector<Engine>& engines, int rounds,
             int repeats) {
  // times[e][r] is engine e's time in round r. The engines take turns inside a round, so a slow
  // spell of the machine tends to hit them alike.
  std::vector<std::vector<double>> times(engines.size());
  for (int r = 0; r < rounds; ++r)
    for (std::size_t e = 0; e < engines.size(); ++e)
      times[e].push_back(seconds(engines[e].work, repeats));
  std::printf("| %s |", label.c_str());
  for (std::size_t e = 0; e < engines.size(); ++e) {
    const double t = median(times[e]);
    if (t < 1e-3)
      std::printf(" %s %.2f µs |", engines[e].name.c_str(), t * 1e6);
    else
      std::printf(" %s %.2f ms |", engines[e].name.c_str(), t * 1e3);
  }
  // Each ratio pairs two times of the same round, instead of dividing the two medians. 2 ms here
  // against 4 ms for the peer gives 0.50, so below 1 this library is the faster.
  for (std::size_t e = 1; e < engines.size(); ++e) {
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) ratios.push_back(times[0][r] / times[e][r]);
    std::printf(" / %s %.2f (%.2f to %.2f) |", engines[e].name.c_str(), median(ratios),
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
  }
  std::printf("\n");
  std::fflush(stdout);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "regex_targets: %s\n", what.c_str());
  std::exit(1);
}

// Owns a compiled pattern and the match data that its searches write their offsets to. Both are
// freed in the destructor, so copying is deleted to prevent a double free.
struct Jit {
  explicit Jit(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), 0, &error,
                         &offset, nullptr);
    if (!code) fail("pcre2 can't compile " + pattern);
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    data = pcre2_match_data_create_from_pattern(code, nullptr);
  }
  ~Jit() {
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
  Jit(const Jit&) = delete;
  Jit& operator=(const Jit&) = delete;
  // Returns the byte offset where the first match starts, or -1 for any negative result of
  // pcre2_match. Though const, it overwrites the shared match data, so one Jit can't serve two
  // threads at once.
  long search(const std::string& text) const {
    if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                    nullptr) < 0)
      return -1;
    return static_cast<long>(pcre2_get_ovector_pointer(data)[0]);
  }
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
};

// One search for the first match, by every engine; all must agree.
void search_case(const std::string& label, const std::string& pattern, const std::string& text,
                 int rounds, int repeats) {
  int error = 0;
  RegexPtr own(regex_compile(pattern.c_str(), 0, &error));
  if (!own) fail("can't compile " + pattern);
  RE2 re2(pattern);
  if (!re2.ok()) fail("re2 can't compile " + pattern);
  const Jit jit(pattern);
  // -2 is a value no engine reports, which keeps "not run" apart from -1, "no match". The lambdas
  // below write here by reference.
  long found[3] = {-2, -2, -2};
  const std::vector<Engine> engines = {
      {"flatten",
       [&] {
         int start = -1;
         int length = 0;
         found[0] =
             regex_search(own.get(), 0, text.c_str(), 0, &start, &length, nullptr) ? start : -1;
       }},
      {"RE2",
       [&] {
         re2::StringPiece match;
         found[1] = re2.Match(text, 0, text.size(), RE2::UNANCHORED, &match, 1)
                        ? match.data() - text.data()
                        : -1;
       }},
      {"PCRE2-JIT", [&] { found[2] = jit.search(text); }},
  };
  compare(label, engines, rounds, repeats);
  // Looks at the results of the last run, after the table row is printed. Only the start offsets
  // are compared, not the match lengths.
  if (found[0] != found[1] || found[0] != found[2])
    fail(label + ": the engines found different matches");
}

// The fourth quoted field of every language_create line, backslashes
// undoubled; empty patterns (the default language) left out.
std::vector<std::string> ini_patterns(const std::string& path) {
  std::ifstream in(path);
  if (!in) fail("can't read " + path);
  std::vector<std::string> patterns;
  for (std::string line; std::getline(in, line);) {
    // rfind with position 0 can only match at the start of the line, so indented or commented-out
    // calls are passed over.
    if (line.rfind("language_create", 0) != 0) continue;
    std::vector<std::string> fields;
    // Each turn starts at an opening quote and ends just past the closing one. With an unclosed
    // quote `at` ends beyond the line, where find returns npos and the loop stops.
    for (std::size_t at = 0; (at = line.find('"', at)) != std::string::npos;) {
      std::string field;
      for (++at; at < line.size() && line[at] != '"'; ++at) {
        // Drops the backslash and keeps the character after it: \\.c in the file becomes \.c, and
        // \" adds a quote without ending the field.
        if (line[at] == '\\' && at + 1 < line.size()) ++at;
        field += line[at];
      }
      fields.push_back(field);
      ++at;
    }
    if (fields.size() >= 4 && !fields[3].empty()) patterns.push_back(fields[3]);
  }
  return patterns;
}

// Language guessing as the program does it: each pattern compiled once, at
// its first use, then for each name the patterns in order until one takes
// the whole name (this library stopping at the first accepting state).
void guess_case(const std::vector<std::string>& patterns, const std::vector<std::string>& names,
                int rounds, std::size_t name_count) {
  // The first `name_count` names, or all of them if there are fewer.
  const std::vector<std::string> used(names.begin(),
                                      names.begin() + std::min(name_count, names.size()));
  // Every engine adds the index of the pattern it settles on, which gives the matching a result
  // that is used.
  std::size_t sink = 0;
  const std::vector<Engine> engines = {
      {"flatten",
       [&] {
         // Created anew in each run, so the measured time includes compiling the patterns that the
         // names reach.
         std::vector<RegexPtr> compiled(patterns.size());
         std::vector<bool> tried(patterns.size());
         for (const std::string& name : used)
           for (std::size_t i = 0; i < patterns.size(); ++i) {
             // A separate flag, since a null pointer could also mean that compiling failed; a bad
             // pattern is thus tried once a run and not again for every name.
             if (!tried[i]) {
               int error = 0;
               compiled[i].reset(regex_compile(patterns[i].c_str(), 0, &error));
               tried[i] = true;
             }
             int status = 0;
             const int length = compiled[i]
                                    ? regex_match_bounded(compiled[i].get(), REGEX_STOP_AT_ACCEPT,
                                                          name.c_str(), 0, nullptr, &status)
                                    : -1;
             // The match has to cover the whole name. With .*\.mli? the name "x.mli" stops at 4 of
             // its 5 characters and is refused, where the other engines accept it, so the guesses
             // aren't compared here.
             if (length >= 0 && static_cast<std::size_t>(length) == name.size()) {
               sink += i;
               break;
             }
           }
       }},
      {"POSIX",
       [&] {
         std::vector<regex_t> compiled(patterns.size());
         std::vector<int> state(patterns.size(), 0);  // 0 untried, 1 ok, 2 failed
         for (const std::string& name : used)
           for (std::size_t i = 0; i < patterns.size(); ++i) {
             if (state[i] == 0) {
               // regexec searches anywhere in the name, so the anchors force a whole match. The
               // parentheses keep both anchors around every alternative: a|b becomes ^(a|b)$, not
               // ^a|b$.
               const std::string whole = "^(" + patterns[i] + ")$";
               state[i] =
                   regcomp(&compiled[i], whole.c_str(), REG_EXTENDED | REG_NOSUB) == 0 ? 1 : 2;
             }
             if (state[i] == 1 && regexec(&compiled[i], name.c_str(), 0, nullptr, 0) == 0) {
               sink += i;
               break;
             }
           }
         // Only patterns that regcomp accepted hold anything to free; untried and failed ones are
         // skipped.
         for (std::size_t i = 0; i < patterns.size(); ++i)
           if (state[i] == 1) regfree(&compiled[i]);
       }},
      {"RE2",
       [&] {
         std::vector<std::unique_ptr<RE2>> compiled(patterns.size());
         for (const std::string& name : used)
           for (std::size_t i = 0; i < patterns.size(); ++i) {
             // A pattern that fails still leaves an object behind, so null means untried and ok()
             // rules out the failed ones.
             if (!compiled[i]) compiled[i] = std::make_unique<RE2>(patterns[i]);
             if (compiled[i]->ok() && RE2::FullMatch(name, *compiled[i])) {
               sink += i;
               break;
             }
           }
       }},
  };
  compare("guessing, " + std::to_string(used.size()) + " names, " +
              std::to_string(patterns.size()) + " patterns",
          engines, rounds, name_count < 100 ? 21 : 1);
  // Output that depends on `sink` keeps the compiler from dropping the guessing as unused work;
  // the blank doesn't alter the table.
  if (sink == 1) std::printf(" ");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  std::printf("| case | times | ratios |\n| --- | --- | --- |\n");
  const std::string alternation =
      "(alpha|bravo|charlie|delta|echo|foxtrot|golf|hotel|india|juliet|kilo|lima|mike)x";
  search_case("13 words, 10 MB", alternation, text_make(10 << 20, " mikex "), rounds, 3);
  search_case("[a-z]+x, 10 MB", "[a-z]+x", text_make(10 << 20, " quux "), rounds, 3);
  search_case("hello, 10 MB", "hello", text_make(10 << 20, " hello "), rounds, 3);
  // The same search at 100 MB and 1 MB shows whether a failed anchored search costs more on a
  // longer text.
  search_case("^hello, 100 MB, no match", "^hello", text_make(100 << 20, ""), rounds, 101);
  search_case("^hello, 1 MB, no match", "^hello", text_make(1 << 20, ""), rounds, 101);
  if (argc > 3) {
    std::vector<std::string> names;
    std::ifstream in(argv[2]);
    for (std::string line; std::getline(in, line);) names.push_back(line);
    const std::vector<std::string> patterns = ini_patterns(argv[3]);
    // With one name, compiling weighs most; with 10 and then all names its cost is spread over
    // more matching.
    guess_case(patterns, names, rounds, 1);
    guess_case(patterns, names, rounds, 10);
    guess_case(patterns, names, rounds, names.size());
  }
  return 0;
}
