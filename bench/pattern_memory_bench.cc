// Heap kept per compiled pattern: 10,000 copies of a small language pattern
// compiled and kept, then each matched once against a file name as
// language guessing matches it. The counters give the live heap (glibc's
// mallinfo2) per pattern after compiling and after matching.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "regex/regex.h"

namespace {

constexpr int kPatterns = 10000;

void pattern_memory(benchmark::State& state, const char* pattern) {
  double compiled = 0;
  double matched = 0;
  for (auto _ : state) {
    std::vector<Regex*> kept;
    kept.reserve(kPatterns);
    const double before = static_cast<double>(mallinfo2().uordblks);
    for (int i = 0; i < kPatterns; ++i) {
      int error = 0;
      kept.push_back(regex_compile(pattern, 0, &error));
    }
    compiled = static_cast<double>(mallinfo2().uordblks) - before;
    int status = 0;
    for (Regex* regex : kept)
      benchmark::DoNotOptimize(regex_match_bounded(regex, REGEX_STOP_AT_ACCEPT,
                                                   "src/flatten/main.c", 0, nullptr, &status));
    matched = static_cast<double>(mallinfo2().uordblks) - before;
    for (Regex* regex : kept) regex_free(regex);
  }
  state.counters["bytes_compiled"] = compiled / kPatterns;
  state.counters["bytes_matched"] = matched / kPatterns;
}

const bool registered = [] {
  for (const char* pattern : {".*\\.c", "[Mm]akefile", ".*\\.(cc|h)", "(a)\\1"})
    benchmark::RegisterBenchmark((std::string("memory/pattern/") + pattern).c_str(), pattern_memory,
                                 pattern)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  return true;
}();

}  // namespace
