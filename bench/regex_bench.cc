// Language-guessing workload: ~20 file-name patterns, each compiled and
// matched against 1,000 varied names, through this library (whole-name match
// with REGEX_STOP_AT_ACCEPT), the C library's regcomp/regexec and std::regex.
// The match counts differ by design: stopping at the first accepting state
// rejects names such as "x.mli" for ".*\.mli?", which a full match accepts.
#include <benchmark/benchmark.h>
#include <regex.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "regex/regex.h"

namespace {

// Written so that this library, POSIX extended syntax and ECMAScript read
// them alike.
const std::vector<std::string>& patterns() {
  static const std::vector<std::string> list = {
      ".*\\.c",           ".*\\.h",           ".*\\.(cc|cpp|cxx|hh|hpp)",
      "[Mm]akefile",      ".*\\.mk",          ".*/\\.?[a-z]+rc",
      ".*\\.py",          ".*\\.(sh|bash)",   ".*\\.p[lm]",
      ".*\\.java",        ".*\\.(f|for|f90)", ".*\\.tex",
      ".*\\.(html?|xml)", ".*\\.[sS]",        ".*\\.el",
      ".*\\.lisp",        ".*\\.mli?",        ".*\\.rs",
      "README.*",         ".*\\.ini",
  };
  return list;
}

const std::vector<std::string>& names() {
  static const std::vector<std::string> list = [] {
    const char* dirs[] = {"",          "src/",       "lib/util/",    "include/flatten/",
                          "docs/",     "home/user/", "tests/regex/", "/usr/share/doc/",
                          "a/b/c/d/e/"};
    const char* bases[] = {"main",
                           "util",
                           "parser",
                           "Makefile",
                           "makefile",
                           "README",
                           ".bashrc",
                           ".vimrc",
                           "config",
                           "x",
                           "very_long_module_name_here"};
    const char* exts[] = {"",    ".c",   ".h",    ".cc",  ".cpp", ".hh",   ".py",     ".sh",
                          ".pl", ".pm",  ".java", ".f90", ".tex", ".html", ".xml",    ".S",
                          ".el", ".mli", ".rs",   ".ini", ".txt", ".o",    ".c.orig", ".md"};
    std::vector<std::string> out;
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % n;
    };
    while (out.size() < 1000) {
      std::string name = dirs[next(std::size(dirs))];
      name += bases[next(std::size(bases))];
      if (next(4) == 0) name += std::to_string(next(100));
      name += exts[next(std::size(exts))];
      out.push_back(name);
    }
    return out;
  }();
  return list;
}

void BM_FlattenRegex(benchmark::State& state) {
  long matches = 0;
  for (auto _ : state) {
    for (const auto& pattern : patterns()) {
      int error = 0;
      Regex* regex = regex_compile(pattern.c_str(), 0, &error);
      if (!regex) {
        state.SkipWithError("pattern did not compile");
        return;
      }
      for (const auto& name : names())
        if (regex_match(regex, REGEX_STOP_AT_ACCEPT, name.c_str(), 0, nullptr) ==
            static_cast<int>(name.size()))
          ++matches;
      regex_free(regex);
    }
  }
  state.counters["matches"] =
      benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FlattenRegex);

void BM_PosixRegex(benchmark::State& state) {
  long matches = 0;
  for (auto _ : state) {
    for (const auto& pattern : patterns()) {
      regex_t compiled;
      const std::string anchored = "^(" + pattern + ")$";
      if (regcomp(&compiled, anchored.c_str(), REG_EXTENDED | REG_NOSUB) != 0) {
        state.SkipWithError("pattern did not compile");
        return;
      }
      for (const auto& name : names())
        if (regexec(&compiled, name.c_str(), 0, nullptr, 0) == 0) ++matches;
      regfree(&compiled);
    }
  }
  state.counters["matches"] =
      benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PosixRegex);

void BM_StdRegex(benchmark::State& state) {
  long matches = 0;
  for (auto _ : state) {
    for (const auto& pattern : patterns()) {
      const std::regex compiled(pattern, std::regex::nosubs);
      for (const auto& name : names())
        if (std::regex_match(name, compiled)) ++matches;
    }
  }
  state.counters["matches"] =
      benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StdRegex);

}  // namespace

BENCHMARK_MAIN();
