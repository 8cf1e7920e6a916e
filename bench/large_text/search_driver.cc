// One engine searching one generated text, in a process of its own so that
// its peak memory is its own. The text is lowercase words and lines with no
// "x" and no "hello"; one "hello" and one word ending in "x" are planted
// near its start or near its end. Prints one line:
//   engine pattern megabytes place median_ms match_start peak_rss_kb
//
//   search_driver ENGINE PATTERN MEGABYTES start|end REPEATS
// ENGINE is flatten (regex_search), re2 or pcre2 (the interpreter).
#include <re2/re2.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "bench/word_text.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"

namespace {

std::string text_make(std::size_t size, bool near_start) {
  std::string text = word_text_make(size);
  const std::string planted = " hello quux ";
  const std::size_t at = near_start ? 1000 : size - 100;
  text.replace(at, planted.size(), planted);
  return text;
}

[[noreturn]] void compile_failed(const std::string& engine) {
  std::fprintf(stderr, "search_driver: %s can't compile the pattern\n", engine.c_str());
  std::exit(2);
}

// Start of the first match, or -1.
long search_once(const std::string& engine, const std::string& pattern, const std::string& text) {
  if (engine == "flatten") {
    static RegexPtr regex;
    int error = 0;
    if (!regex) regex.reset(regex_compile(pattern.c_str(), 0, &error));
    if (!regex) compile_failed(engine);
    int start = -1;
    int length = 0;
    return regex_search(regex.get(), 0, text.c_str(), 0, &start, &length, nullptr) ? start : -1;
  }
  if (engine == "re2") {
    static RE2 regex(pattern);
    if (!regex.ok()) compile_failed(engine);
    re2::StringPiece match;
    if (!regex.Match(text, 0, text.size(), RE2::UNANCHORED, &match, 1)) return -1;
    return match.data() - text.data();
  }
  static int error = 0;
  static PCRE2_SIZE offset = 0;
  static pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()),
                                          pattern.size(), 0, &error, &offset, nullptr);
  if (code == nullptr) compile_failed(engine);
  static pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                  nullptr) < 0)
    return -1;
  return static_cast<long>(pcre2_get_ovector_pointer(data)[0]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: search_driver ENGINE PATTERN MEGABYTES start|end REPEATS\n");
    return 2;
  }
  const std::string engine = argv[1];
  const std::string pattern = argv[2];
  const double megabytes = std::atof(argv[3]);
  const std::string place = argv[4];
  const int repeats = std::max(1, std::atoi(argv[5]));
  if (engine != "flatten" && engine != "re2" && engine != "pcre2") {
    std::fprintf(stderr, "search_driver: unknown engine %s\n", engine.c_str());
    return 2;
  }
  const std::string text = text_make(static_cast<std::size_t>(megabytes * 1e6), place == "start");
  std::vector<double> times;
  long found = -1;
  for (int i = 0; i < repeats; ++i) {
    const auto begin = std::chrono::steady_clock::now();
    found = search_once(engine, pattern, text);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::milli>(end - begin).count());
  }
  std::sort(times.begin(), times.end());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%s %s %g %s %.4f %ld %ld\n", engine.c_str(), pattern.c_str(), megabytes,
              place.c_str(), times[times.size() / 2], found, usage.ru_maxrss);
  return found >= 0 ? 0 : 1;
}
