// Iteration, long matches and searches for the last match: this library
// against RE2 and PCRE2 with its JIT, all three in one process on the same
// texts, taking turns in every round. Prints one Markdown table: per
// workload the median time of each engine, and the medians of the rounds'
// ratios with their range. Where captures are asked for, the memory the
// call adds is shown too (the rise of peak RSS over the call).
//
//   long_bench [ROUNDS] [SCALE] [ONLY]
//
// ROUNDS defaults to 7 (the loops over `hello` take three times as many,
// see below); SCALE (default 1) multiplies every text size, so that a smoke
// run can use 0.01; ONLY, when given, runs only the workloads whose name
// holds it.
//
// The rows of every match (the loop `offset = start + length`) come in
// series of texts that double in size, and each doubling's time ratio is
// printed under the table. Their loops over `hello` take well under a
// millisecond on the small texts and are bound by memory, so they are timed
// with care, the same way for every engine and size:
// - Before every timed call, outside the clock, a buffer twice the size of
//   the last-level cache (or of the largest text, if larger) is read. Every
//   call then starts with none of its text in the caches. Otherwise a text
//   that fits the cache is still there from the engine before, and one
//   that does not is not, so that the doubling across the cache's size
//   looks worse than linear.
// - A sample is the mean of several calls: as many of each size as read
//   the same bytes as four calls of the largest text (one for the slow
//   back-reference loops). The same for every engine.
// - Within a round the calls of all sizes are interleaved evenly, so that
//   the machine's other work (bandwidth taken by other processes comes and
//   goes over seconds) weighs on every size alike, and a round's doubling
//   compares samples taken over the same stretch of time.
// - The loops over `hello` take three times the rounds: on a shared machine
//   a doubling's median ranged from 1.78 to 2.25 over seven runs of 7 rounds,
//   and from 1.88 to 2.10 over six of 21.
// The other rows are one call per engine per round.
#include <re2/re2.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "bench/word_text.h"
#include "regex/regex.h"
#include "regex/regex_ptr.h"

namespace {

// Lowercase words and spaces, with no "x", no "y" and no "hello".
std::string words_make(std::size_t size, std::uint32_t seed) {
  return word_text_make(size,
                        {.letters = "abcdefghijklmnopqrstuvwz", .seed = seed, .lines = false});
}

// A "hello" about every `gap` bytes.
std::string hellos_make(std::size_t size, std::size_t gap) {
  std::string text = words_make(size, 7);
  for (std::size_t at = gap / 2; at + 8 < size; at += gap) text.replace(at, 7, " hello ");
  return text;
}

// "abab" about every `gap` bytes, for the back-reference `(ab)\1`.
std::string ababs_make(std::size_t size, std::size_t gap) {
  std::string text = words_make(size, 5);
  for (std::size_t at = gap / 2; at + 7 < size; at += gap) text.replace(at, 6, " abab ");
  return text;
}

// Peak RSS can be put back to the current RSS; the rise over a call is the
// memory it took at most.
long status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
  return -1;
}
void peak_reset() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The last-level cache a core fills: what the kernel says of the first
// core's, else the C library's figure (on some processors the sum over the
// package, which only makes the flush longer), else a size above most.
std::size_t last_level_cache_bytes() {
  std::ifstream sysfs("/sys/devices/system/cpu/cpu0/cache/index3/size");
  std::size_t kb = 0;
  if (sysfs >> kb && kb > 0) return kb * 1024;
  const long bytes = sysconf(_SC_LEVEL3_CACHE_SIZE);
  return bytes > 0 ? static_cast<std::size_t>(bytes) : std::size_t{256} << 20;
}

// Reading a buffer twice the size of the caches leaves no line of a text
// in them, whichever engine and size come next. It reads rather than
// writes, so that no dirty line is written back during the next loop.
class CacheFlush {
 public:
  explicit CacheFlush(std::size_t bytes) : buffer_(bytes, 1) {}
  void operator()() const {
    unsigned sum = 0;
    for (std::size_t i = 0; i < buffer_.size(); i += 64) sum += buffer_[i];
    sink_ = sum;
  }

 private:
  std::vector<unsigned char> buffer_;
  mutable volatile unsigned sink_ = 0;
};

using Clock = std::chrono::steady_clock;

struct Timing {
  double ms;
  long added_kb;
  long result;  // what the engine found, compared across engines
};

Timing timed(const std::function<long()>& call, const CacheFlush* flush) {
  if (flush) (*flush)();
  peak_reset();
  const long before = status_kb("VmRSS:");
  const auto begin = Clock::now();
  const long result = call();
  const auto end = Clock::now();
  return Timing{std::chrono::duration<double, std::milli>(end - begin).count(),
                status_kb("VmHWM:") - before, result};
}

struct Pcre2 {
  explicit Pcre2(const std::string& pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), 0, &error,
                         &offset, nullptr);
    if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
      std::fprintf(stderr, "long_bench: PCRE2 JIT can't take %s\n", pattern.c_str());
      std::exit(2);
    }
    data = pcre2_match_data_create_from_pattern(code, nullptr);
    stack = pcre2_jit_stack_create(32 * 1024, 64 * 1024 * 1024, nullptr);
    context = pcre2_match_context_create(nullptr);
    pcre2_jit_stack_assign(context, nullptr, stack);
  }
  ~Pcre2() {
    pcre2_match_context_free(context);
    pcre2_jit_stack_free(stack);
    pcre2_match_data_free(data);
    pcre2_code_free(code);
  }
  Pcre2(const Pcre2&) = delete;
  Pcre2& operator=(const Pcre2&) = delete;
  // Start of the first match at or after `from`, -1 for none; *end its end.
  long search(const std::string& text, std::size_t from, std::size_t* end) const {
    if (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data,
                    context) < 0)
      return -1;
    const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
    *end = v[1];
    return static_cast<long>(v[0]);
  }
  pcre2_code* code = nullptr;
  pcre2_match_data* data = nullptr;
  pcre2_jit_stack* stack = nullptr;
  pcre2_match_context* context = nullptr;
};

RegexPtr own_compile(const std::string& pattern) {
  int error = 0;
  RegexPtr regex(regex_compile(pattern.c_str(), 0, &error));
  if (!regex) {
    std::fprintf(stderr, "long_bench: can't compile %s\n", pattern.c_str());
    std::exit(2);
  }
  return regex;
}

// One workload: three calls that must give the same result (two where RE2
// cannot take the pattern and `re2` is empty).
struct Workload {
  std::string name;
  std::function<long()> own;
  std::function<long()> re2;
  std::function<long()> pcre2;
  bool memory = false;
  const CacheFlush* flush = nullptr;  // before every timed call
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ratio_text(const std::vector<double>& v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.2f (%.2f to %.2f)", median(v),
                *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
  return buffer;
}

// How many rounds, and which workloads: those whose name holds `only`.
struct Settings {
  int rounds;
  std::string only;
};

bool wanted(const Workload& w, const Settings& settings) {
  return w.name.find(settings.only) != std::string::npos;
}

// One timed call of each engine in turn; their results must agree.
struct Turns {
  Timing own, re2, pcre2;
};
Turns turns_take(const Workload& w) {
  const Timing a = timed(w.own, w.flush);
  const Timing b = w.re2 ? timed(w.re2, w.flush) : Timing{0, 0, a.result};
  const Timing c = timed(w.pcre2, w.flush);
  if (a.result != b.result || a.result != c.result) {
    std::fprintf(stderr, "long_bench: %s: flatten %ld, RE2 %ld, PCRE2 %ld\n", w.name.c_str(),
                 a.result, b.result, c.result);
    std::exit(1);
  }
  return Turns{a, b, c};
}

// The times of one workload's rounds, in order; none for a workload left out.
struct RoundTimes {
  std::vector<double> own, re2, pcre2;
  long own_kb = 0, re2_kb = 0, pcre2_kb = 0;

  void add(const Turns& t) {
    own.push_back(t.own.ms);
    re2.push_back(t.re2.ms);
    pcre2.push_back(t.pcre2.ms);
    own_kb = std::max(own_kb, t.own.added_kb);
    re2_kb = std::max(re2_kb, t.re2.added_kb);
    pcre2_kb = std::max(pcre2_kb, t.pcre2.added_kb);
  }
};

void row_print(const Workload& w, const RoundTimes& times) {
  const std::vector<double>&own = times.own, &re2 = times.re2, &pcre2 = times.pcre2;
  std::vector<double> to_re2, to_pcre2;
  for (std::size_t i = 0; i < own.size(); ++i) {
    to_re2.push_back(w.re2 ? own[i] / re2[i] : 0);
    to_pcre2.push_back(own[i] / pcre2[i]);
  }
  std::string memory = "";
  if (w.memory) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%ld / %ld / %ld", times.own_kb, times.re2_kb,
                  times.pcre2_kb);
    memory = buffer;
  }
  char re2_ms[32] = "none";
  if (w.re2) std::snprintf(re2_ms, sizeof re2_ms, "%.3g", median(re2));
  std::printf("| %s | %.3g | %s | %.3g | %s | %s | %s |\n", w.name.c_str(), median(own), re2_ms,
              median(pcre2), w.re2 ? ratio_text(to_re2).c_str() : "none",
              ratio_text(to_pcre2).c_str(), memory.c_str());
  std::fflush(stdout);
}

RoundTimes workload_run(const Workload& w, const Settings& settings) {
  if (!wanted(w, settings)) return {};
  RoundTimes times;
  for (int i = 0; i < settings.rounds; ++i) times.add(turns_take(w));
  row_print(w, times);
  return times;
}

// One workload on texts of doubling size, smallest first. A size's sample
// in a round is the mean of `largest` calls of the largest text and twice
// as many of each size below, so that every sample reads as many bytes;
// the calls of all sizes are spread evenly over the round, so that what the
// machine does meanwhile weighs on every size alike.
std::vector<RoundTimes> series_run(const std::vector<Workload>& series, int largest, int rounds,
                                   const Settings& settings) {
  const std::size_t n = series.size();
  const int most = largest << (n - 1);  // calls of the smallest size per round
  std::vector<RoundTimes> times(n);
  for (int round = 0; round < rounds; ++round) {
    std::vector<Turns> sums(n, Turns{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    for (int call = 0; call < most; ++call)
      for (std::size_t i = 0; i < n; ++i) {
        // The i-th size, 2^i times the smallest, is called every 2^i-th time.
        if (!wanted(series[i], settings) || call % (1 << i) != 0) continue;
        const Turns t = turns_take(series[i]);
        for (auto [sum, one] : {std::pair{&sums[i].own, &t.own}, std::pair{&sums[i].re2, &t.re2},
                                std::pair{&sums[i].pcre2, &t.pcre2}}) {
          sum->ms += one->ms / (most >> i);
          sum->added_kb = std::max(sum->added_kb, one->added_kb);
        }
      }
    for (std::size_t i = 0; i < n; ++i)
      if (wanted(series[i], settings)) times[i].add(sums[i]);
  }
  for (std::size_t i = 0; i < n; ++i)
    if (wanted(series[i], settings)) row_print(series[i], times[i]);
  return times;
}

// Per round, how many times as long the larger text took: the median and
// range over the rounds, for this library and for RE2.
std::string doubling_text(const RoundTimes& smaller, const RoundTimes& larger) {
  std::vector<double> own, re2;
  for (std::size_t i = 0; i < smaller.own.size(); ++i) {
    own.push_back(larger.own[i] / smaller.own[i]);
    if (smaller.re2[i] > 0) re2.push_back(larger.re2[i] / smaller.re2[i]);
  }
  return ratio_text(own) + (re2.empty() ? "" : ", RE2 " + ratio_text(re2));
}

// Every match, each search from the end of the last (one on after an empty
// match): the number of matches.
long own_loop(const Regex* regex, const std::string& text) {
  long count = 0;
  int start = 0, length = 0;
  for (int from = 0; regex_search(regex, 0, text.c_str(), from, &start, &length, nullptr);) {
    ++count;
    from = start + std::max(length, 1);
    if (from > static_cast<int>(text.size())) break;
  }
  return count;
}
long re2_loop(const RE2& regex, const std::string& text) {
  long count = 0;
  re2::StringPiece m;
  for (std::size_t from = 0;
       from <= text.size() && regex.Match(text, from, text.size(), RE2::UNANCHORED, &m, 1);) {
    ++count;
    from = static_cast<std::size_t>(m.data() - text.data()) + std::max<std::size_t>(m.size(), 1);
  }
  return count;
}
long pcre2_loop(const Pcre2& regex, const std::string& text) {
  long count = 0;
  std::size_t end = 0;
  for (std::size_t from = 0; from <= text.size();) {
    const long start = regex.search(text, from, &end);
    if (start < 0) break;
    ++count;
    from = std::max(end, static_cast<std::size_t>(start) + 1);
  }
  return count;
}
// The start of the last match, found by a forward loop.
long re2_last(const RE2& regex, const std::string& text) {
  long last = -1;
  re2::StringPiece m;
  for (std::size_t from = 0;
       from <= text.size() && regex.Match(text, from, text.size(), RE2::UNANCHORED, &m, 1);) {
    last = m.data() - text.data();
    from = static_cast<std::size_t>(last) + std::max<std::size_t>(m.size(), 1);
  }
  return last;
}
long pcre2_last(const Pcre2& regex, const std::string& text) {
  long last = -1;
  std::size_t end = 0;
  for (std::size_t from = 0; from <= text.size();) {
    const long start = regex.search(text, from, &end);
    if (start < 0) break;
    last = start;
    from = std::max(end, static_cast<std::size_t>(start) + 1);
  }
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  const Settings settings{argc > 1 ? std::max(1, std::atoi(argv[1])) : 7, argc > 3 ? argv[3] : ""};
  const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
  auto megabytes = [scale](double mb) { return static_cast<std::size_t>(mb * 1e6 * scale); };

  std::printf(
      "| workload | flatten ms | RE2 ms | PCRE2-JIT ms | flatten / RE2 | flatten / PCRE2 "
      "| KB added: flatten / RE2 / PCRE2 |\n");
  std::printf("| --- | ---: | ---: | ---: | ---: | ---: | ---: |\n");

  // Each doubling of the iterated text, printed under the table.
  std::vector<std::string> doublings;
  auto doublings_add = [&doublings](const std::string& what, const std::vector<double>& mbs,
                                    const std::vector<RoundTimes>& times) {
    for (std::size_t i = 1; i < times.size(); ++i)
      if (!times[i - 1].own.empty() && !times[i].own.empty())
        doublings.push_back(what + ", " + std::to_string(static_cast<int>(mbs[i - 1])) + " to " +
                            std::to_string(static_cast<int>(mbs[i])) + " MB: flatten " +
                            doubling_text(times[i - 1], times[i]));
  };
  const std::vector<double> hello_mbs{2, 4, 8, 16, 32}, abab_mbs{2, 4, 8};
  const CacheFlush flush(2 * std::max(last_level_cache_bytes(), megabytes(hello_mbs.back())));
  {
    const std::string pattern = "hello";
    RegexPtr own = own_compile(pattern);
    const RE2 re2(pattern);
    const Pcre2 pcre2(pattern);
    std::vector<std::string> texts;
    for (double mb : hello_mbs) texts.push_back(hellos_make(megabytes(mb), 4096));
    std::vector<Workload> series;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      series.push_back(
          Workload{"every `hello`, " + std::to_string(static_cast<int>(hello_mbs[i])) + " MB",
                   [&] { return own_loop(own.get(), text); }, [&] { return re2_loop(re2, text); },
                   [&] { return pcre2_loop(pcre2, text); }, false, &flush});
    }
    // A call on the largest text takes a few milliseconds; four of them
    // per sample, and 64 of the smallest. These loops are bound by memory,
    // whose bandwidth other processes share: three times the rounds.
    doublings_add("every `hello`", hello_mbs, series_run(series, 4, 3 * settings.rounds, settings));
    const std::string text = hellos_make(megabytes(10), 4096);
    workload_run(
        Workload{"last `hello`, 10 MB (others loop forwards)",
                 [&] {
                   int start = -1, length = 0;
                   regex_search_last(own.get(), 0, text.c_str(), static_cast<int>(text.size()),
                                     &start, &length, nullptr);
                   return static_cast<long>(start);
                 },
                 [&] { return re2_last(re2, text); }, [&] { return pcre2_last(pcre2, text); }},
        settings);
  }

  {
    // The memoised walk answers every call; RE2 has no back-references.
    const std::string pattern = "(ab)\\1";
    RegexPtr own = own_compile(pattern);
    const Pcre2 pcre2(pattern);
    std::vector<std::string> texts;
    for (double mb : abab_mbs) texts.push_back(ababs_make(megabytes(mb), 256));
    std::vector<Workload> series;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const std::string& text = texts[i];
      series.push_back(Workload{"every `" + pattern + "`, " +
                                    std::to_string(static_cast<int>(abab_mbs[i])) +
                                    " MB (RE2: no back-references)",
                                [&] { return own_loop(own.get(), text); }, nullptr,
                                [&] { return pcre2_loop(pcre2, text); }, false, &flush});
    }
    // This library's calls take 40 ms and more, bound by the processor:
    // one of the largest text per sample, and the rounds as asked.
    doublings_add("every `" + pattern + "`", abab_mbs,
                  series_run(series, 1, settings.rounds, settings));
  }

  // One match over the whole text.
  const std::string long_text = "x" + words_make(megabytes(100), 11) + "y";
  for (const std::string pattern : {"x[a-z ]*y", "x([a-z ]*)y"}) {
    const bool groups = pattern.find('(') != std::string::npos;
    RegexPtr own = own_compile(pattern);
    const RE2 re2(pattern);
    const Pcre2 pcre2(pattern);
    workload_run(Workload{"`" + pattern + "` matching 100 MB" + (groups ? ", captures" : ""),
                          [&] {
                            RegexCaptures captures{};
                            int start = -1, length = 0;
                            regex_search(own.get(), 0, long_text.c_str(), 0, &start, &length,
                                         groups ? &captures : nullptr);
                            return static_cast<long>(groups ? captures.pairs[0].length : length);
                          },
                          [&] {
                            re2::StringPiece m[2];
                            re2.Match(long_text, 0, long_text.size(), RE2::UNANCHORED, m,
                                      groups ? 2 : 1);
                            return static_cast<long>(m[groups ? 1 : 0].size());
                          },
                          [&] {
                            std::size_t end = 0;
                            const long start = pcre2.search(long_text, 0, &end);
                            if (!groups) return static_cast<long>(end) - start;
                            const PCRE2_SIZE* v = pcre2_get_ovector_pointer(pcre2.data);
                            return static_cast<long>(v[3] - v[2]);
                          },
                          true},
                 settings);
  }

  // The same match anchored at its start: without captures only the end is
  // to be found, so the difference is the capture phase alone.
  for (const bool groups : {false, true}) {
    const std::string pattern = "x([a-z ]*)y";
    RegexPtr own = own_compile(pattern);
    // A pattern's first anchored run takes the forward pass, not the DFA.
    regex_match(own.get(), 0, "x y", 0, nullptr);
    const RE2 re2(pattern);
    const Pcre2 pcre2(pattern);
    workload_run(
        Workload{"`" + pattern + "` anchored at its start, 100 MB" + (groups ? ", captures" : ""),
                 [&] {
                   RegexCaptures captures{};
                   const int length = regex_match(own.get(), 0, long_text.c_str(), 0,
                                                  groups ? &captures : nullptr);
                   return static_cast<long>(groups ? captures.pairs[0].length : length);
                 },
                 [&] {
                   re2::StringPiece m[2];
                   re2.Match(long_text, 0, long_text.size(), RE2::ANCHOR_START, m, groups ? 2 : 1);
                   return static_cast<long>(m[groups ? 1 : 0].size());
                 },
                 [&] {
                   std::size_t end = 0;
                   const long start = pcre2.search(long_text, 0, &end);
                   if (!groups) return static_cast<long>(end) - start;
                   const PCRE2_SIZE* v = pcre2_get_ovector_pointer(pcre2.data);
                   return static_cast<long>(v[3] - v[2]);
                 },
                 true},
        settings);
  }

  {
    const std::string pattern = "alphax$";
    std::string text = words_make(megabytes(100), 13);
    text.replace(text.size() - 6, 6, "alphax");
    RegexPtr own = own_compile(pattern);
    const RE2 re2(pattern);
    const Pcre2 pcre2(pattern);
    auto re2_call = [&] {
      re2::StringPiece m;
      return re2.Match(text, 0, text.size(), RE2::UNANCHORED, &m, 1)
                 ? static_cast<long>(m.data() - text.data())
                 : -1L;
    };
    auto pcre2_call = [&] {
      std::size_t end = 0;
      return pcre2.search(text, 0, &end);
    };
    workload_run(Workload{"`alphax$`, 100 MB, last match",
                          [&] {
                            int start = -1, length = 0;
                            regex_search_last(own.get(), 0, text.c_str(),
                                              static_cast<int>(text.size()), &start, &length,
                                              nullptr);
                            return static_cast<long>(start);
                          },
                          re2_call, pcre2_call},
                 settings);
    workload_run(Workload{"`alphax$`, 100 MB, search",
                          [&] {
                            int start = -1, length = 0;
                            regex_search(own.get(), 0, text.c_str(), 0, &start, &length, nullptr);
                            return static_cast<long>(start);
                          },
                          re2_call, pcre2_call},
                 settings);
    // All three told the text's length.
    workload_run(Workload{"`alphax$`, 100 MB, search told the length",
                          [&] {
                            int start = -1, length = 0;
                            regex_search_length(own.get(), 0, text.c_str(),
                                                static_cast<int>(text.size()), 0, &start, &length,
                                                nullptr);
                            return static_cast<long>(start);
                          },
                          re2_call, pcre2_call},
                 settings);
  }
  if (!doublings.empty())
    std::printf("\nEach doubling of the text, per round (median, range):\n\n");
  for (const std::string& line : doublings) std::printf("- %s\n", line.c_str());
  return 0;
}
