#include "languages/language.h"

#include <cstring>

Language::Language(std::string_view name, std::string_view comment_start,
                   std::string_view comment_end, std::string_view pattern) {
  const std::string_view texts[] = {name, comment_start, comment_end, pattern};
  std::size_t size = 0;
  for (const std::string_view text : texts) size += text.size() + 1;
  texts_ = std::make_unique_for_overwrite<char[]>(size);
  std::size_t at = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    if (i > 0) starts_[i - 1] = static_cast<std::uint16_t>(at);
    std::memcpy(texts_.get() + at, texts[i].data(), texts[i].size());
    at += texts[i].size();
    texts_[at++] = '\0';
  }
}
