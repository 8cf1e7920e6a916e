// One language definition of the initialisation file.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// Its texts (each at most 500 characters, none holding a NUL) are kept one
// after another in a block of their own size: a table may hold many.
class Language {
 public:
  Language(std::string_view name, std::string_view comment_start, std::string_view comment_end,
           std::string_view pattern, std::string_view line_marker = {});

  const char* name() const { return texts_.get(); }
  // Opens every reserved comment of its files.
  const char* comment_start() const { return texts_.get() + starts_[0]; }
  // Listed only.
  const char* comment_end() const { return texts_.get() + starts_[1]; }
  // A whole file name must match it.
  const char* pattern() const { return texts_.get() + starts_[2]; }
  // The template of the line markers of -L; empty when it has none.
  const char* line_marker() const { return texts_.get() + starts_[3]; }

 private:
  std::unique_ptr<char[]> texts_;  // each text ended by a NUL
  std::uint16_t starts_[4];
};

// Whether `text` may be a line marker template: each '%' in it begins one
// of %d (the line), %s (the file's name) and %%.
bool line_marker_template_valid(std::string_view text);
