/*
 * Copies a word to `output` and puts the values of environment variables in place of each
 * "$(NAME)". Values are not expanded again. The output is terminated on success and failure alike,
 * and false tells that it was cut at the limit.
 */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "files/files.h"

bool filename_expand(const char* text, char* output) {
  std::size_t count = 0;
  const std::size_t length = std::strlen(text);
  std::size_t at = 0;
  while (at < length) {
    if (text[at] == '$' && at + 1 < length && text[at + 1] == '(') {
      const char* close = std::strchr(text + at, ')');
      std::string_view piece;
      std::string variable;
      if (close != nullptr) {
        // In "$(DIR)/a" the bracket closes at 5: characters 2 to 4 give "DIR", and reading goes on
        // at 6 with "/a".
        variable.assign(text + at + 2, close);
#if defined(FLATTEN_DOS_RULES)
        // Environment names are upper case there, whatever the word says.
        for (char& c : variable) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
#endif
        const char* value = std::getenv(variable.c_str());
        // An unset variable leaves the piece empty and so vanishes from the word.
        if (value != nullptr) piece = value;
        at = static_cast<std::size_t>(close - text) + 1;
      } else {
        // Without a closing bracket the rest is copied as it stands, "$(" included.
        piece = std::string_view(text + at, length - at);
        at = length;
      }
      // A piece that does not fit is dropped whole, and the word ends there.
      if (count + piece.size() > filename_limit) {
        output[count] = '\0';
        return false;
      }
      piece.copy(output + count, piece.size());
      count += piece.size();
    } else {
      if (count + 1 > filename_limit) {
        output[count] = '\0';
        return false;
      }
      output[count++] = text[at++];
    }
  }
  output[count] = '\0';
  return true;
}
