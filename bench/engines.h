// The regex engines the benchmarks compare, behind one small shape: build
// from a pattern and an anchoring, ok(), matches(text). Each owns its
// compiled pattern and releases it.
#ifndef FLATTEN_BENCH_ENGINES_H
#define FLATTEN_BENCH_ENGINES_H

#include <re2/re2.h>
#include <regex.h>

#include <regex>
#include <string>
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "regex/reference/compile.h"
#include "regex/reference/exhaustive.h"
#include "regex/regex.h"

// kWhole: the whole text (language guessing); kStart: a match that begins
// at the text's start; kAnywhere: the first match anywhere.
enum class Anchor { kWhole, kStart, kAnywhere };

// The system's own library through one set of its entry points: the
// interface, or the reference versions its fast paths must agree with.
template <typename Entry>
class OwnEngine {
 public:
  static constexpr const char* kName = Entry::kName;
  OwnEngine(const std::string& pattern, Anchor anchor) : anchor_(anchor) {
    int error = 0;
    regex_ = Entry::compile(pattern.c_str(), 0, &error);
  }
  ~OwnEngine() { regex_free(regex_); }
  OwnEngine(const OwnEngine&) = delete;
  OwnEngine& operator=(const OwnEngine&) = delete;
  bool ok() const { return regex_ != nullptr; }
  // Whole names as language guessing tests them: stop at the first accept.
  bool matches(const std::string& text) const {
    int start = 0;
    int length = 0;
    switch (anchor_) {
      case Anchor::kWhole:
        return Entry::match(regex_, REGEX_STOP_AT_ACCEPT, text.c_str(), 0, nullptr) ==
               static_cast<int>(text.size());
      case Anchor::kStart:
        return Entry::match(regex_, 0, text.c_str(), 0, nullptr) >= 0;
      case Anchor::kAnywhere:
        return Entry::search(regex_, 0, text.c_str(), 0, &start, &length, nullptr) == 1;
    }
    return false;
  }

 private:
  Regex* regex_ = nullptr;
  Anchor anchor_;
};

struct InterfaceEntry {
  static constexpr const char* kName = "flatten";
  static constexpr auto compile = regex_compile;
  static constexpr auto match = regex_match;
  static constexpr auto search = regex_search;
};
using FlattenEngine = OwnEngine<InterfaceEntry>;

// The exhaustive compilation and walk that the fast paths replace.
struct ReferenceEntry {
  static constexpr const char* kName = "flatten-reference";
  static constexpr auto compile = regex_compile_reference;
  static constexpr auto match = regex_match_reference;
  static constexpr auto search = regex_search_reference;
};
using ReferenceEngine = OwnEngine<ReferenceEntry>;

class PosixEngine {
 public:
  static constexpr const char* kName = "posix";
  PosixEngine(const std::string& pattern, Anchor anchor) {
    std::string written = pattern;
    if (anchor == Anchor::kWhole) written = "^(" + pattern + ")$";
    if (anchor == Anchor::kStart) written = "^(" + pattern + ")";
    ok_ = regcomp(&regex_, written.c_str(), REG_EXTENDED | REG_NOSUB) == 0;
  }
  ~PosixEngine() {
    if (ok_) regfree(&regex_);
  }
  PosixEngine(const PosixEngine&) = delete;
  PosixEngine& operator=(const PosixEngine&) = delete;
  bool ok() const { return ok_; }
  bool matches(const std::string& text) const {
    return regexec(&regex_, text.c_str(), 0, nullptr, 0) == 0;
  }

 private:
  regex_t regex_{};
  bool ok_ = false;
};

class StdEngine {
 public:
  static constexpr const char* kName = "std_regex";
  StdEngine(const std::string& pattern, Anchor anchor) : anchor_(anchor) {
    try {
      regex_.assign(pattern, std::regex::nosubs);
      ok_ = true;
    } catch (const std::regex_error&) {
      ok_ = false;
    }
  }
  bool ok() const { return ok_; }
  bool matches(const std::string& text) const {
    switch (anchor_) {
      case Anchor::kWhole:
        return std::regex_match(text, regex_);
      case Anchor::kStart:
        return std::regex_search(text, regex_, std::regex_constants::match_continuous);
      case Anchor::kAnywhere:
        return std::regex_search(text, regex_);
    }
    return false;
  }

 private:
  std::regex regex_;
  Anchor anchor_;
  bool ok_ = false;
};

class Re2Engine {
 public:
  static constexpr const char* kName = "re2";
  Re2Engine(const std::string& pattern, Anchor anchor)
      : regex_(pattern, options()), anchor_(anchor) {}
  bool ok() const { return regex_.ok(); }
  bool matches(const std::string& text) const {
    switch (anchor_) {
      case Anchor::kWhole:
        return RE2::FullMatch(text, regex_);
      case Anchor::kStart:
        return regex_.Match(text, 0, text.size(), RE2::ANCHOR_START, nullptr, 0);
      case Anchor::kAnywhere:
        return RE2::PartialMatch(text, regex_);
    }
    return false;
  }

 private:
  static RE2::Options options() {
    RE2::Options o;
    o.set_log_errors(false);
    return o;
  }
  RE2 regex_;
  Anchor anchor_;
};

// The interpreter, without the JIT.
class Pcre2Engine {
 public:
  static constexpr const char* kName = "pcre2";
  Pcre2Engine(const std::string& pattern, Anchor anchor) {
    std::uint32_t options = 0;
    if (anchor != Anchor::kAnywhere) options |= PCRE2_ANCHORED;
    if (anchor == Anchor::kWhole) options |= PCRE2_ENDANCHORED;
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), options,
                          &error, &offset, nullptr);
    if (code_) data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
  }
  ~Pcre2Engine() {
    pcre2_match_data_free(data_);
    pcre2_code_free(code_);
  }
  Pcre2Engine(const Pcre2Engine&) = delete;
  Pcre2Engine& operator=(const Pcre2Engine&) = delete;
  bool ok() const { return code_ != nullptr && data_ != nullptr; }
  // A match limit reached counts as no match.
  bool matches(const std::string& text) const {
    return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.c_str()), text.size(), 0, 0, data_,
                       nullptr) >= 0;
  }

 private:
  pcre2_code* code_ = nullptr;
  pcre2_match_data* data_ = nullptr;
};

#endif  // FLATTEN_BENCH_ENGINES_H
