// Hostile back-reference patterns against names of 500 characters, matched
// as language guessing matches them (REGEX_STOP_AT_ACCEPT, whole name):
// the bounded operation, which must answer or give up within about 0.1 s
// (the counter gave_up says which), and the unbounded one where it ends in
// reasonable time. The exhaustive walk is timed on «(a*)*\1b» at small
// sizes (n: in the name) to show the growth the memoised walk avoids.
// Empty groups in a counted repetition, read back («(()*{k}\2)*»), are
// matched, searched and searched for the last match on the empty text
// with the unbounded operations: each order of their zero-width edges is
// a path of its own, and an end that settles the answer ends the walk. The
// same with an «x» that never matches (on the empty text and on 40 "a"s)
// needs the memory to forget marks that can no longer matter; the
// exhaustive walk is timed beside it at small counts.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>

#include "regex/reference/exhaustive.h"
#include "regex/regex.h"

namespace {

// Patterns, and the names they are tried on: all "a"s, or "a"s ending in
// the one character that could complete a match.
// `unbounded_too` where the unbounded walk ends within a few hundred ms;
// the others take seconds to minutes.
struct Hostile {
  const char* pattern;
  char last;
  bool unbounded_too;
};
constexpr Hostile kHostile[] = {
    {"(a*)*\\1b", 'a', true},
    {"(a*)*\\1b", 'b', true},
    {"(.*)*\\1x", 'a', true},
    {"(a*)(a*)\\2\\1b", 'a', true},
    {"(a*)*{5}\\1b", 'a', false},
    {"(a*)*(a*)*\\1\\2b", 'a', false},
    {"(.*)(.*)(.*)\\1\\2\\3x", 'a', false},
    {"((a*)*\\2)*b", 'a', false},
    {"(|)*{33}\\9h", 'a', true},
    {"(x\\9|a*)*y", 'a', true},
};

std::string name_for(const Hostile& h) {
  std::string name(499, 'a');
  return name + h.last;
}

// A pattern that stopped compiling would time nothing: the run says so.
Regex* compiled(benchmark::State& state, const char* pattern) {
  int error = 0;
  Regex* regex = regex_compile(pattern, 0, &error);
  if (regex == nullptr)
    state.SkipWithError(("error " + std::to_string(error) + " compiling " + pattern).c_str());
  return regex;
}

void bounded(benchmark::State& state, const Hostile& h) {
  Regex* regex = compiled(state, h.pattern);
  const std::string name = name_for(h);
  int status = REGEX_COMPLETE;
  int result = -1;
  for (auto _ : state) {
    result = regex_match_bounded(regex, REGEX_STOP_AT_ACCEPT, name.c_str(), 0, nullptr, &status);
    benchmark::DoNotOptimize(result);
  }
  state.counters["gave_up"] = status == REGEX_GAVE_UP ? 1 : 0;
  state.counters["matched"] = result == static_cast<int>(name.size()) ? 1 : 0;
  regex_free(regex);
}

void unbounded(benchmark::State& state, const Hostile& h) {
  Regex* regex = compiled(state, h.pattern);
  const std::string name = name_for(h);
  int result = -1;
  for (auto _ : state) {
    result = regex_match(regex, REGEX_STOP_AT_ACCEPT, name.c_str(), 0, nullptr);
    benchmark::DoNotOptimize(result);
  }
  state.counters["matched"] = result == static_cast<int>(name.size()) ? 1 : 0;
  regex_free(regex);
}

void exhaustive(benchmark::State& state) {
  Regex* regex = compiled(state, "(a*)*\\1b");
  const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state)
    benchmark::DoNotOptimize(
        regex_match_reference(regex, REGEX_STOP_AT_ACCEPT, name.c_str(), 0, nullptr));
  regex_free(regex);
}

void memoised(benchmark::State& state) {
  Regex* regex = compiled(state, "(a*)*\\1b");
  const std::string name(static_cast<std::size_t>(state.range(0)), 'a');
  for (auto _ : state)
    benchmark::DoNotOptimize(regex_match(regex, REGEX_STOP_AT_ACCEPT, name.c_str(), 0, nullptr));
  regex_free(regex);
}

enum class Operation { kMatch, kSearch, kSearchLast };

void repeated(benchmark::State& state, const std::string& pattern, Operation operation,
              const std::string& text) {
  Regex* regex = compiled(state, pattern.c_str());
  if (regex == nullptr) return;
  const char* t = text.c_str();
  const int n = static_cast<int>(text.size());
  int result = 0;
  for (auto _ : state) {
    int start = 0;
    int length = 0;
    switch (operation) {
      case Operation::kMatch:
        result = regex_match(regex, 0, t, 0, nullptr) + 1;
        break;
      case Operation::kSearch:
        result = regex_search(regex, 0, t, 0, &start, &length, nullptr);
        break;
      case Operation::kSearchLast:
        result = regex_search_last(regex, 0, t, n, &start, &length, nullptr);
        break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.counters["matched"] = result;
  regex_free(regex);
}

void repeated_register() {
  const std::pair<const char*, Operation> operations[] = {
      {"match", Operation::kMatch},
      {"search", Operation::kSearch},
      {"search_last", Operation::kSearchLast},
  };
  for (const int copies : {10, 15})
    for (const auto& [name, operation] : operations) {
      const std::string pattern = "(()*{" + std::to_string(copies) + "}\\2)*";
      benchmark::RegisterBenchmark(
          ("backref/repeated/" + std::string(name) + "/" + pattern).c_str(), repeated, pattern,
          operation, std::string())
          ->Unit(benchmark::kMillisecond);
    }
  const std::string as(40, 'a');
  for (const int copies : {6, 8, 10, 20, 40})
    for (const auto& [name, operation] : operations)
      for (const std::string* text : {&as, static_cast<const std::string*>(nullptr)}) {
        // The empty text only for matching: a search there knows at once
        // that no "x" can come.
        if (text == nullptr && operation != Operation::kMatch) continue;
        const std::string pattern = "(()*{" + std::to_string(copies) + "}\\2)*x";
        const std::string on = text ? " on a^40" : " on the empty text";
        benchmark::RegisterBenchmark(
            ("backref/repeated/" + std::string(name) + "/" + pattern + on).c_str(), repeated,
            pattern, operation, text ? *text : std::string())
            ->Unit(benchmark::kMillisecond);
      }
}

void repeated_exhaustive(benchmark::State& state) {
  const std::string pattern = "(()*{" + std::to_string(state.range(0)) + "}\\2)*x";
  Regex* regex = compiled(state, pattern.c_str());
  if (regex == nullptr) return;
  for (auto _ : state) benchmark::DoNotOptimize(regex_match_reference(regex, 0, "", 0, nullptr));
  regex_free(regex);
}

const bool registered = [] {
  repeated_register();
  for (const Hostile& h : kHostile) {
    const std::string label = std::string(h.pattern) + " on a^499" + h.last;
    benchmark::RegisterBenchmark(("backref/bounded/" + label).c_str(), bounded, h)
        ->Unit(benchmark::kMillisecond);
    if (h.unbounded_too)
      benchmark::RegisterBenchmark(("backref/unbounded/" + label).c_str(), unbounded, h)
          ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("backref/repeated/exhaustive/(()*{k}\\2)*x on the empty text",
                               repeated_exhaustive)
      ->Arg(4)
      ->Arg(6)
      ->Arg(8)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("backref/exhaustive/(a*)*\\1b", exhaustive)
      ->Arg(16)
      ->Arg(18)
      ->Arg(20)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("backref/memoised/(a*)*\\1b", memoised)
      ->Arg(16)
      ->Arg(18)
      ->Arg(20)
      ->Arg(24)
      ->Arg(100)
      ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
