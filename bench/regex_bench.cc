// Language-guessing workload: ~20 file-name patterns and 1,000 varied names,
// through this library (whole-name match with REGEX_STOP_AT_ACCEPT, as
// language guessing does), the C library's regcomp/regexec, std::regex, RE2
// and PCRE2. Each engine is timed three ways: compiling the patterns,
// matching every name against every compiled pattern, and guessing each
// name the way the program does (compile, match, release, pattern by
// pattern, until one matches). Counters give the time per pattern or per
// name. The match counts differ by design: stopping at the first accepting
// state rejects names such as "x.mli" for ".*\.mli?", which a full match
// accepts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/engines.h"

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

// The time of one of the `count` items each iteration goes through.
void time_per_item(benchmark::State& state, const char* counter, std::size_t count) {
  state.counters[counter] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

template <typename Engine>
void guess_compile(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& pattern : patterns()) {
      Engine engine(pattern, Anchor::kWhole);
      if (!engine.ok()) {
        state.SkipWithError("pattern did not compile");
        return;
      }
      benchmark::DoNotOptimize(&engine);
    }
  }
  time_per_item(state, "per_pattern", patterns().size());
}

template <typename Engine>
void guess_match(benchmark::State& state) {
  std::vector<std::unique_ptr<Engine>> engines;
  for (const auto& pattern : patterns()) {
    engines.push_back(std::make_unique<Engine>(pattern, Anchor::kWhole));
    if (!engines.back()->ok()) {
      state.SkipWithError("pattern did not compile");
      return;
    }
  }
  long matches = 0;
  for (auto _ : state)
    for (const auto& name : names())
      for (const auto& engine : engines)
        if (engine->matches(name)) ++matches;
  state.counters["matches"] =
      benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
  time_per_item(state, "per_name", names().size());
}

// What flatten does for each file: patterns in table order, each compiled,
// matched once and released, until one matches.
template <typename Engine>
void guess_compile_and_match(benchmark::State& state) {
  long guessed = 0;
  for (auto _ : state)
    for (const auto& name : names())
      for (const auto& pattern : patterns()) {
        Engine engine(pattern, Anchor::kWhole);
        if (engine.ok() && engine.matches(name)) {
          ++guessed;
          break;
        }
      }
  state.counters["guessed"] =
      benchmark::Counter(static_cast<double>(guessed), benchmark::Counter::kAvgIterations);
  time_per_item(state, "per_name", names().size());
}

template <typename Engine>
void guess_register() {
  const std::string engine = Engine::kName;
  benchmark::RegisterBenchmark(("guess/compile/" + engine).c_str(), guess_compile<Engine>);
  benchmark::RegisterBenchmark(("guess/match/" + engine).c_str(), guess_match<Engine>);
  benchmark::RegisterBenchmark(("guess/compile+match/" + engine).c_str(),
                               guess_compile_and_match<Engine>);
}

const bool registered = [] {
  guess_register<FlattenEngine>();
  guess_register<ReferenceEngine>();
  guess_register<PosixEngine>();
  guess_register<StdEngine>();
  guess_register<Re2Engine>();
  guess_register<Pcre2Engine>();
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
