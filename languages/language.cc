/*
 * Packs a definition's five texts into one allocation, measured first and then filled, each text
 * followed by its NUL. Offsets are kept for all but the first, which begins at 0.
 */
#include "languages/language.h"

#include <cstring>

Language::Language(std::string_view name, std::string_view comment_start,
                   std::string_view comment_end, std::string_view pattern,
                   std::string_view line_marker) {
  const std::string_view texts[] = {name, comment_start, comment_end, pattern, line_marker};
  std::size_t size = 0;
  for (const std::string_view text : texts) size += text.size() + 1;
  texts_ = std::make_unique_for_overwrite<char[]>(size);
  std::size_t at = 0;
  for (std::size_t i = 0; i < 5; ++i) {
    // Name "c" and comment start "//" give offsets 2 and 5 for the second and third texts.
    if (i > 0) starts_[i - 1] = static_cast<std::uint16_t>(at);
    // An absent text may have no data at all.
    if (!texts[i].empty()) std::memcpy(texts_.get() + at, texts[i].data(), texts[i].size());
    at += texts[i].size();
    texts_[at++] = '\0';
  }
}

bool line_marker_template_valid(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') continue;
    // Stepping past the second character makes "%%d" a literal percent and a plain d, while a
    // final lone '%' is refused.
    if (++at == text.size()) return false;
    if (text[at] != 'd' && text[at] != 's' && text[at] != '%') return false;
  }
  return true;
}
