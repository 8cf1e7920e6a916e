// A parked reader gives back exactly what was left unread: parked at any line
// start or inside a line, the next blocks go on with the byte after the last
// one handed out, from a file (set back) and from a pipe (kept aside) alike,
// also on a last line that had no newline.
#include <gtest/gtest.h>
#include <unistd.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <string>
#include <string_view>

#include "base/line_reader.h"
#include "tests/support/temporary_stream.h"

namespace {

// A stream that gives `text`: a temporary file set back to its start, or a
// pipe whose writing end is closed once `text` is in it.
std::FILE* stream_of(const std::string& text, bool piped) {
  if (!piped) {
    std::FILE* stream = temporary_stream();
    if (stream == nullptr) return nullptr;
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    lseek(fileno(stream), 0, SEEK_SET);
    return stream;
  }
  int ends[2];
#if defined(_WIN32)
  if (_pipe(ends, 65536, _O_BINARY) != 0) return nullptr;
#else
  if (pipe(ends) != 0) return nullptr;
#endif
  // Far less than a pipe holds: the write cannot wait.
  const bool written =
      write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(ends[1]);
  if (!written) {
    close(ends[0]);
    return nullptr;
  }
  return fdopen(ends[0], "r");
}

// Reads `text` in blocks, parks once in block `park_block` with its bytes
// from `park_at` on given back, and returns all that was handed out.
std::string read_with_park(const std::string& text, bool piped, std::size_t block_size,
                           std::size_t park_block, std::size_t park_at, bool* parked) {
  std::FILE* stream = stream_of(text, piped);
  if (stream == nullptr) {
    ADD_FAILURE() << "no stream";
    return {};
  }
  std::string seen;
  {
    LineReader reader(stream, block_size);
    std::string_view block;
    *parked = false;
    for (std::size_t index = 0; reader.block_next(block) == LineReader::Status::line; ++index) {
      // Giving back a lone newline from inside a line would give back the
      // one the reader may have added, which no file holds.
      if (index == park_block && park_at < block.size() &&
          (park_at == 0 || block[park_at - 1] == '\n' || block[park_at] != '\n')) {
        seen.append(block.substr(0, park_at));
        reader.park(block.substr(park_at));
        *parked = true;
      } else {
        seen.append(block);
      }
    }
  }
  std::fclose(stream);
  return seen;
}

TEST(LineReaderPark, GivesBackExactlyTheUnreadBytes) {
  const std::string texts[] = {
      "ab\ncd\nlast",    // the last line has no newline
      "ab\ncd\nlast\n",  // it has one
      "x",               // a single unended line
      "long line past one block\nend",
  };
  constexpr std::size_t block_size = 8;
  for (const std::string& text : texts) {
    const std::string expected = text.back() == '\n' ? text : text + "\n";
    for (const bool piped : {false, true}) {
      for (std::size_t block = 0; block < 6; ++block) {
        for (std::size_t at = 0; at < block_size + 1; ++at) {
          bool parked = false;
          const std::string seen = read_with_park(text, piped, block_size, block, at, &parked);
          if (!parked) continue;
          EXPECT_EQ(seen, expected) << "parked in block " << block << " at " << at << " of "
                                    << (piped ? "a pipe" : "a file") << " giving '" << text
                                    << "': the bytes read after the park are not the unread ones";
        }
      }
    }
  }
}

}  // namespace
