// Pathological patterns. Compilation: an outer group around 60 empty
// alternations, and «a??» 80 times then «b», which have exponentially many
// empty paths; the exhaustive elimination is timed at small sizes only
// (the size is in the name) to show the growth the fast one avoids. A
// sweep compiles families of hostile patterns at every size up to 500
// characters and reports the slowest. Matching: «(.*)*x», «(a|a)*b» and
// «(a*)*b» against 10,000 "a"s through regex_match, regex_search and
// regex_search_last, and through the peers where they have an equivalent.
// Engines that backtrack exponentially get a shorter text, named with n:.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "bench/engines.h"
#include "regex/reference/compile.h"
#include "regex/reference/exhaustive.h"
#include "regex/regex.h"

namespace {

// Builds the string by appending unit n times; n of zero or less gives an empty string.
std::string repeated(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// diamonds(2) gives "((|)(|))". Each inner group has two empty branches, so n of them in a row
// have 2^n empty paths: 256 for n = 8, and 2^60 for n = 60.
std::string diamonds(int n) {
  return "(" + repeated("(|)", n) + ")";
}
std::string lazy(int n) {
  return repeated("a??", n) + "b";
}

// The engine is built and destroyed inside the timed loop, so the figure covers its destructor
// too. A pattern the engine rejects doesn't stop the run; it shows as compiled = 0, so read that
// counter before comparing times.
template <typename Engine>
void compile_one(benchmark::State& state, const std::string& pattern) {
  bool ok = false;
  for (auto _ : state) {
    Engine engine(pattern, Anchor::kAnywhere);
    ok = engine.ok();
    // Passing the address makes the object count as used, so the compiler can't drop work whose
    // result nobody reads.
    benchmark::DoNotOptimize(&engine);
  }
  state.counters["compiled"] = ok ? 1 : 0;
}

// Counterpart of compile_one for the reference compiler, which is called through plain functions.
// Each iteration frees its own regex, so the time includes the free and memory doesn't grow with
// the iteration count.
void compile_reference(benchmark::State& state, const std::string& pattern) {
  bool ok = false;
  for (auto _ : state) {
    int error = 0;
    Regex* regex = regex_compile_reference(pattern.c_str(), 0, &error);
    ok = regex != nullptr;
    regex_free(regex);
  }
  state.counters["compiled"] = ok ? 1 : 0;
}

// Hostile families: nested optional and repeated parts, empty alternations,
// class edges copied once per empty path.
std::vector<std::string> sweep_patterns() {
  // A pattern is head, then n copies of unit, then tail. The family "(", "(|)", "\\w)" at n = 2
  // gives "((|)(|)\w)".
  struct Family {
    const char* head;
    const char* unit;
    const char* tail;
  };
  const Family families[] = {
      {"", "a??", "b"},           {"(", "(|)", ")"},           {"", "\\w?", ""},
      {"(", "(|)", "\\w)"},       {"(", "(\\w|)", ")"},        {"(", "(\\w*)*", ")"},
      {"((", "(|)", ")*\\w)"},    {"(", "(|)", "\\w)*"},       {"(", "(\\w?)?", ")"},
      {"(", "\\w*", ")*"},        {"(", "(|\\w?)*", ")"},      {"(", "(\\d|\\s|)", ")*"},
      {"(", "(()|())", ")*x"},    {"((", "()", ")*)*"},        {"(", "(|())", "\\w)*"},
      {"(", "\\w?\\w?(|)", ")*"}, {"(", "(\\w?|\\d?)*", ")*"}, {"(", "((|)\\w?)", ")*"},
      {"", "(a|b|)", ""},         {"", "[ab]?", "c"},          {"(", "(^|\\<)?", ")*a"},
  };
  std::vector<std::string> out;
  for (const Family& f : families)
    for (int n = 1;; ++n) {
      std::string p = f.head + repeated(f.unit, n) + f.tail;
      if (p.size() > 500) break;
      out.push_back(p);
    }
  return out;
}

// Each pattern's best time over five tries (the machine may be busy), then
// the worst pattern.
void compile_sweep(benchmark::State& state) {
  const std::vector<std::string> list = sweep_patterns();
  // Runs parallel to list, index for index. Starting at infinity lets the first measured time
  // replace it.
  std::vector<double> best(list.size(), std::numeric_limits<double>::infinity());
  // The rounds go outside the patterns, so the five tries of one pattern are spread over the sweep
  // and a short busy spell is unlikely to spoil them all.
  for (auto _ : state)
    for (int round = 0; round < 5; ++round)
      for (std::size_t i = 0; i < list.size(); ++i) {
        const auto start = std::chrono::steady_clock::now();
        int error = 0;
        // Compiling and freeing both fall within the measured interval.
        regex_free(regex_compile(list[i].c_str(), 0, &error));
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best[i] = std::min(best[i], took.count());
      }
  // Safe to dereference because every family yields at least its n = 1 pattern, so best isn't
  // empty.
  const auto worst = std::max_element(best.begin(), best.end());
  state.counters["patterns"] = static_cast<double>(list.size());
  state.counters["worst_ms"] = *worst;
  // The offset in best is also the index in list. Only the first 24 characters are shown, to keep
  // the label short.
  state.SetLabel("slowest: " + list[static_cast<std::size_t>(worst - best.begin())].substr(0, 24) +
                 "...");
}

// The texts are all "a"s, with no x or b, so none of these can match. An engine must rule out
// every way to split the text before it can say no; for "(a|a)*b" a plain backtracker has two
// choices per character, 2^n in all.
const char* const kMatchPatterns[] = {"(.*)*x", "(a|a)*b", "(a*)*b"};

enum class Api { kMatch, kSearch, kSearchLast };

// Compiles once before the timed loop, so only matching is measured. The reference flag swaps the
// matcher, not the compiler: both variants run on a regex from regex_compile.
void flatten_match(benchmark::State& state, const std::string& pattern, Api api, int n,
                   bool reference) {
  int error = 0;
  Regex* regex = regex_compile(pattern.c_str(), 0, &error);
  if (!regex) {
    state.SkipWithError("pattern did not compile");
    return;
  }
  const std::string text(static_cast<std::size_t>(n), 'a');
  int start = 0;
  int length = 0;
  for (auto _ : state) {
    int result = 0;
    // The choice is made again in each iteration, a small constant cost that both variants share.
    switch (api) {
      case Api::kMatch:
        result = reference ? regex_match_reference(regex, 0, text.c_str(), 0, nullptr)
                           : regex_match(regex, 0, text.c_str(), 0, nullptr);
        break;
      case Api::kSearch:
        result = reference
                     ? regex_search_reference(regex, 0, text.c_str(), 0, &start, &length, nullptr)
                     : regex_search(regex, 0, text.c_str(), 0, &start, &length, nullptr);
        break;
      case Api::kSearchLast:
        // Here n is also the length of the text, as the text is built from it.
        result = reference ? regex_search_last_reference(regex, 0, text.c_str(), n, &start, &length,
                                                         nullptr)
                           : regex_search_last(regex, 0, text.c_str(), n, &start, &length, nullptr);
        break;
    }
    benchmark::DoNotOptimize(result);
  }
  regex_free(regex);
}

// The anchor is fixed when the engine is built, so the match and search benchmarks share this code
// and differ only in the anchor they pass.
template <typename Engine>
void peer_match(benchmark::State& state, const std::string& pattern, Anchor anchor, int n) {
  Engine engine(pattern, anchor);
  if (!engine.ok()) {
    state.SkipWithError("pattern did not compile");
    return;
  }
  const std::string text(static_cast<std::size_t>(n), 'a');
  for (auto _ : state) benchmark::DoNotOptimize(engine.matches(text));
}

// Registers the compile, match and search benchmarks of one peer. The length n applies to matching
// only and goes into those names; the compile sizes are fixed at 60 and 80, the same as for
// flatten.
template <typename Engine>
void peer_register(int n) {
  const std::string engine = Engine::kName;
  const std::string size = "/n:" + std::to_string(n);
  benchmark::RegisterBenchmark(("pathological/compile/" + engine + "/diamonds:60").c_str(),
                               compile_one<Engine>, diamonds(60));
  benchmark::RegisterBenchmark(("pathological/compile/" + engine + "/lazy:80").c_str(),
                               compile_one<Engine>, lazy(80));
  for (const char* pattern : kMatchPatterns) {
    benchmark::RegisterBenchmark(("pathological/match/" + engine + "/" + pattern + size).c_str(),
                                 peer_match<Engine>, std::string(pattern), Anchor::kStart, n);
    benchmark::RegisterBenchmark(("pathological/search/" + engine + "/" + pattern + size).c_str(),
                                 peer_match<Engine>, std::string(pattern), Anchor::kAnywhere, n);
  }
}

// The lambda runs while the program's statics are initialized, before main, so the benchmarks are
// registered by the time they are run. The bool exists only to give the call something to
// initialize.
const bool registered = [] {
  benchmark::RegisterBenchmark("pathological/compile/flatten/diamonds:60",
                               compile_one<FlattenEngine>, diamonds(60));
  benchmark::RegisterBenchmark("pathological/compile/flatten/lazy:80", compile_one<FlattenEngine>,
                               lazy(80));
  // Both compilers get the same sizes, so their times can be compared pair by pair. Each step of 4
  // multiplies the empty paths of diamonds by 16: 256, 4,096, 65,536.
  for (int n : {8, 12, 16}) {
    const std::string size = std::to_string(n);
    benchmark::RegisterBenchmark(
        ("pathological/compile/flatten-reference/diamonds:" + size).c_str(), compile_reference,
        diamonds(n));
    benchmark::RegisterBenchmark(("pathological/compile/flatten/diamonds:" + size).c_str(),
                                 compile_one<FlattenEngine>, diamonds(n));
    benchmark::RegisterBenchmark(("pathological/compile/flatten-reference/lazy:" + size).c_str(),
                                 compile_reference, lazy(n));
    benchmark::RegisterBenchmark(("pathological/compile/flatten/lazy:" + size).c_str(),
                                 compile_one<FlattenEngine>, lazy(n));
  }
  benchmark::RegisterBenchmark("pathological/compile-sweep/flatten/up-to-500-chars", compile_sweep);

  // Pairs each enum value with the word used for it in the benchmark name.
  const struct {
    const char* name;
    Api api;
  } apis[] = {{"match", Api::kMatch}, {"search", Api::kSearch}, {"search_last", Api::kSearchLast}};
  for (const char* pattern : kMatchPatterns)
    for (const auto& api : apis) {
      const std::string name = std::string("pathological/") + api.name + "/flatten/" + pattern;
      // The last two arguments are the text length and the reference flag. The length is also
      // written by hand in the name, so change both together; the same goes for the 12 below.
      benchmark::RegisterBenchmark((name + "/n:10000").c_str(), flatten_match, std::string(pattern),
                                   api.api, 10000, false);
      benchmark::RegisterBenchmark(
          ("pathological/" + std::string(api.name) + "/flatten-reference/" + pattern + "/n:12")
              .c_str(),
          flatten_match, std::string(pattern), api.api, 12, true);
    }
  // The argument is the text length. Only the second peer gets 10 characters instead of 10,000, so
  // its match times can't be set directly beside the others.
  peer_register<PosixEngine>(10000);
  peer_register<StdEngine>(10);
  peer_register<Re2Engine>(10000);
  peer_register<Pcre2Engine>(10000);
  return true;
}();

}  // namespace
