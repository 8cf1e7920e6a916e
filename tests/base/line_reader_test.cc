#include "base/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scratch.h"
#include "tests/support/temporary_stream.h"

namespace {

#if defined(_WIN32)
// The Windows C library's pipe, in binary mode as the POSIX one is.
int pipe(int ends[2]) {
  return _pipe(ends, 65536, _O_BINARY);
}
#endif

// A stream that gives `text`: a temporary file, or a pipe written to by a
// thread of its own while it is read.
class Source {
 public:
  Source(const std::string& text, bool piped) {
    if (!piped) {
      stream_ = temporary_stream();
      EXPECT_NE(stream_, nullptr);
      std::fwrite(text.data(), 1, text.size(), stream_);
      std::fflush(stream_);
      lseek(fileno(stream_), 0, SEEK_SET);
      return;
    }
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    stream_ = fdopen(ends[0], "r");
    writer_ = std::thread([text, descriptor = ends[1]] {
      // Small writes, so that reads come back short.
      for (std::size_t at = 0; at < text.size(); at += 1000) {
        const std::size_t size = std::min<std::size_t>(1000, text.size() - at);
        if (write(descriptor, text.data() + at, size) != static_cast<ssize_t>(size)) break;
      }
      close(descriptor);
    });
  }
  ~Source() {
    std::fclose(stream_);  // first: a writer blocked on a full pipe fails
    if (writer_.joinable()) writer_.join();
  }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  std::FILE* stream() const { return stream_; }

 private:
  std::FILE* stream_ = nullptr;
  std::thread writer_;
};

// The text as a reader gives it: every line ends with a newline.
std::string newline_ended(const std::string& text) {
  return text.empty() || text.back() == '\n' ? text : text + "\n";
}

// Reads `text` block by block, checking what every block may be: whole
// lines, or a full block of one longer line. Returns the blocks.
std::vector<std::string> blocks_of(const std::string& text, std::size_t block_size, bool piped) {
  Source source(text, piped);
  LineReader reader(source.stream(), block_size);
  EXPECT_EQ(reader.reads_wait(), piped);
  std::vector<std::string> blocks;
  std::string_view block;
  LineReader::Status status;
  while ((status = reader.block_next(block)) == LineReader::Status::line) {
    EXPECT_FALSE(block.empty());
    if (block.back() != '\n') {
      EXPECT_EQ(block.size(), block_size) << "only a full block may end inside a line";
      EXPECT_EQ(block.find('\n'), std::string_view::npos);
    } else {
      EXPECT_LE(block.size(), block_size + 1);  // a newline may be added
    }
    blocks.emplace_back(block);
  }
  EXPECT_EQ(status, LineReader::Status::end);
  return blocks;
}

std::string joined(const std::vector<std::string>& blocks) {
  std::string text;
  for (const auto& block : blocks) text += block;
  return text;
}

TEST(LineReaderBlocks, GiveBackTheInputWithEveryLineEnded) {
  std::string many;
  for (int i = 0; i < 5'000; ++i)
    many += std::string(static_cast<size_t>(i % 97), 'a' + i % 26) + "\n";
  const std::string cases[] = {
      "",
      "\n",
      "a\nb\n",
      "a\nlast",                           // no final newline: one is added
      "cr\r\n",                            // a carriage return stays
      std::string("nul\0byte\n\0\0", 12),  // NULs are bytes like any other
      "\n\n\n",
      many,
      many + "unended",
      std::string(100'000, 'x'),  // one line, many blocks, no newline at all
      "short\n" + std::string(5'000, 'y') + "\nz\n" + std::string(4'096, 'w'),
  };
  for (const std::string& text : cases) {
    for (const std::size_t block_size : {512u, 4'096u, 65'536u}) {
      for (const bool piped : {false, true}) {
        SCOPED_TRACE(testing::Message() << text.size() << " bytes, blocks of " << block_size
                                        << (piped ? ", piped" : ""));
        const std::string blocks = joined(blocks_of(text, block_size, piped));
        EXPECT_EQ(blocks.size(), newline_ended(text).size());
        EXPECT_TRUE(blocks == newline_ended(text));
      }
    }
  }
}

TEST(LineReaderBlocks, ALongLineComesInFullBlocksThenItsEnd) {
  const std::string line(10 * 512 + 7, 'l');
  const auto blocks = blocks_of("a\n" + line + "\nb", 512, false);
  ASSERT_EQ(blocks.size(), 13u);
  EXPECT_EQ(blocks[0], "a\n");
  for (std::size_t i = 1; i <= 10; ++i) EXPECT_EQ(blocks[i], std::string(512, 'l')) << i;
  EXPECT_EQ(blocks[11], "lllllll\n");
  EXPECT_EQ(blocks[12], "b\n");
}

// A parked reader holds no block; the bytes given back come again, from a
// file and from a pipe alike, and so does the newline added at the end.
TEST(LineReaderBlocks, ParkedReadersGoOnWithTheBytesGivenBack) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
  text += "unended";
  for (const bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "piped" : "file");
    Source source(text, piped);
    LineReader reader(source.stream(), 512);
    std::string seen;
    std::string_view block;
    int step = 0;
    while (reader.block_next(block) == LineReader::Status::line) {
      // Keep a varying part of each block, give back the rest.
      const std::size_t newline = block.find('\n', (block.size() * (step++ % 3)) / 4);
      const std::size_t kept = newline == std::string_view::npos ? block.size() : newline + 1;
      seen.append(block.substr(0, kept));
      reader.park(block.substr(kept));
    }
    EXPECT_EQ(seen, text + "\n");
  }
}

// Only the last block of a last line without a newline ends with the
// reader's own: a CR before it was the file's last byte, not a CR LF.
TEST(LineReaderBlocks, TellsWhichNewlineIsItsOwn) {
  for (const std::string text : {"a\r\nb\r", "a\r\nb\r\n", "abcdefghij\r", "\r", "", "x\n"}) {
    for (const std::size_t block_size : {4u, 512u}) {
      for (const bool piped : {false, true}) {
        SCOPED_TRACE(testing::Message() << text.size() << " bytes, blocks of " << block_size
                                        << (piped ? ", piped" : ", file"));
        Source source(text, piped);
        LineReader reader(source.stream(), block_size);
        std::vector<bool> added;
        std::string_view block;
        while (reader.block_next(block) == LineReader::Status::line) {
          added.push_back(reader.newline_added());
        }
        const bool unended = !text.empty() && text.back() != '\n';
        for (std::size_t i = 0; i < added.size(); ++i) {
          EXPECT_EQ(added[i], unended && i + 1 == added.size()) << "block " << i;
        }
      }
    }
  }
}

// The contract of park(): the bytes given back, and only those, come again,
// followed by the rest of the input, wherever the reader is parked: inside
// a line, at a block's end, inside the last line when that has no newline
// of its own (whose added newline is added once again, and only once).
TEST(LineReaderBlocks, ParkingGivesBackExactlyTheBytesNotTaken) {
  const std::string texts[] = {
      "unended", "a\nunended", "a\nb\n", "abcdefghij", "ab\ncdefghijk\nlm", "\n\nx",
  };
  for (const std::string& text : texts) {
    for (const std::size_t block_size : {4u, 512u}) {
      for (const bool piped : {false, true}) {
        // Each block keeps its first `kept` bytes and gives back the rest.
        for (std::size_t kept = 1; kept <= text.size() + 1; ++kept) {
          SCOPED_TRACE(testing::Message() << "'" << text << "', blocks of " << block_size
                                          << (piped ? ", piped" : ", file") << ", " << kept
                                          << " bytes taken of each block");
          Source source(text, piped);
          LineReader reader(source.stream(), block_size);
          std::string seen;
          std::string_view block;
          LineReader::Status status;
          // Every read takes a byte at least, and a newline may be added.
          const std::size_t reads_most = text.size() + 2;
          for (std::size_t reads = 0;
               (status = reader.block_next(block)) == LineReader::Status::line;) {
            ASSERT_LE(++reads, reads_most)
                << "a parked reader reads back more than it gave back; so far: '" << seen << "'";
            const std::size_t taken = std::min(kept, block.size());
            seen.append(block.substr(0, taken));
            reader.park(block.substr(taken));
          }
          EXPECT_EQ(status, LineReader::Status::end);
          EXPECT_EQ(seen, newline_ended(text))
              << "a parked reader must give back exactly the bytes not taken";
        }
      }
    }
  }
}

TEST(LineReader, ReportsReadErrorNotEnd) {
#if defined(_WIN32)
  // No directory opens as a stream there; a write-only stream can't be read.
  const ScratchDirectory scratch;
  const std::string name = scratch / "write_only";
  std::FILE* dir = std::fopen(name.c_str(), "wb");
#else
  std::FILE* dir = std::fopen(".", "r");
#endif
  ASSERT_NE(dir, nullptr);
  std::string_view text;
  LineReader blocks(dir);
  EXPECT_EQ(blocks.block_next(text), LineReader::Status::error);
  std::fclose(dir);
}

}  // namespace
