// Output and messages in the order they were made, and lines written while
// the input is still coming: the program talks to pipes that the test itself
// writes to and reads from while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "tests/e2e/sandbox.h"

namespace {

const std::string ini = "language_create \"top\" \"#\" \"\" \"never\"\n";

// A pipe whose ends are closed in the program once it has taken them over.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
  ~Pipe() {
    for (const int end : ends)
      if (end >= 0) close(end);
  }
  void end_close(int which) {
    close(ends[which]);
    ends[which] = -1;
  }
  int ends[2] = {-1, -1};
};

// Reads from `descriptor` until `wanted` bytes have come or `seconds`
// passed; what came is returned.
std::string read_some(int descriptor, std::size_t wanted, double seconds) {
  std::string text;
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (text.size() < wanted) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd ready{descriptor, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char block[4096];
    const ssize_t got = read(descriptor, block, sizeof block);
    if (got <= 0) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

void write_all(int descriptor, const std::string& text) {
  ASSERT_EQ(write(descriptor, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

class StreamTest : public testing::Test {
 protected:
  void SetUp() override { box.write("flatten.ini", ini); }
  Sandbox box;
};

// Each line read from a pipe is written before the program waits for the
// next one, at top level, inside an indented fold and after a fold line.
TEST_F(StreamTest, LinesFromAPipeAreWrittenBeforeTheNextIsAwaited) {
  struct Step {
    std::string in;
    std::string out;
  };
  const std::vector<std::vector<Step>> cases = {
      {{"a\n", "a\n"}, {"b\n", "b\n"}},
      {{"#Sfold:2\n", "  {{{ fold\n"}, {"inner\n", "  inner\n"}, {"#E\n", "  }}}\n"}},
      {{"first part of a line ", ""}, {"and its end\n", "first part of a line and its end\n"}},
  };
  for (const auto& steps : cases) {
    SCOPED_TRACE(steps.front().in);
    Pipe input, output;
    ProgramSetup setup;
    setup.input_descriptor = input.ends[0];
    setup.output_descriptor = output.ends[1];
    std::string seen;
    setup.while_running = [&] {
      input.end_close(0);
      output.end_close(1);
      for (const Step& step : steps) {
        write_all(input.ends[1], step.in);
        // A part of a line may wait for its end; a step with output must
        // bring it soon, and nothing more.
        if (step.out.empty()) continue;
        const std::string got = read_some(output.ends[0], step.out.size(), 20);
        EXPECT_EQ(got, step.out);
        seen += got;
      }
      input.end_close(1);
      seen += read_some(output.ends[0], SIZE_MAX, 20);
    };
    const ProgramResult r = box.run({"-i", "flatten.ini", "-f", "-"}, setup);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    std::string whole;
    for (const Step& step : steps) whole += step.out;
    EXPECT_EQ(seen, whole);
  }
}

// Opens the FIFO at `path` for writing once a reader has it open; -1 when
// none came within `seconds`.
int fifo_writer_open(const std::string& path, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0 || errno != ENXIO) return descriptor;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Opening a FIFO waits for its writer; what was written before the open is
// seen while it waits: the earlier input, and for a nested FIFO the lines
// before its virtual fold and its opening fold line.
TEST_F(StreamTest, OutputBeforeAWaitingOpenIsWritten) {
  box.write("a1.txt", "a1\n");
  box.write("n.txt", "a\n#Vfifo:2\nb\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string before;  // seen while the open waits
    std::string after;   // once the FIFO gave "f\n"
  } const cases[] = {
      {{"a1.txt", "fifo"}, "a1\n", "f\n"},
      {{"-v", "n.txt"}, "a\n  >>> fifo\n", "  f\n  <<< n.txt\nb\n"},
      // -M's list likewise: the names of the files already opened.
      {{"-M", "a1.txt", "fifo"}, "a1.txt\n", "fifo\n"},
      {{"-M", "-v", "n.txt"}, "n.txt\n", "fifo\n"},
  };
  const std::string fifo = box.directory() + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    Pipe output;
    ProgramSetup setup;
    setup.output_descriptor = output.ends[1];
    setup.while_running = [&] {
      output.end_close(1);
      // The open waits: nothing can be read from the FIFO before a writer.
      EXPECT_EQ(read_some(output.ends[0], c.before.size(), 20), c.before)
          << "output was held back while the open of a FIFO waited";
      const int writer = fifo_writer_open(fifo, 20);
      ASSERT_GE(writer, 0) << "the FIFO was never opened";
      write_all(writer, "f\n");
      close(writer);
      EXPECT_EQ(read_some(output.ends[0], SIZE_MAX, 20), c.after);
    };
    std::vector<std::string> arguments = {"-i", "flatten.ini"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult r = box.run(arguments, setup);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

// On one descriptor for both, every message comes after the output made
// before it: the warning of loading, a fatal error in the middle of a file.
TEST_F(StreamTest, MessagesFollowTheOutputBeforeThem) {
  box.write("e.txt", "first\n#SA:0\n");
  box.write(".flattenrc", ini);
  ProgramSetup joined;
  joined.errors_to_output = true;
  const ProgramResult fatal = box.run({"-i", "flatten.ini", "-f", "e.txt"}, joined);
  EXPECT_EQ(fatal.out,
            "first\n{{{ A\nflatten: e.txt:2: corrupt folded file, too many 'start folds'\n");
  EXPECT_EQ(fatal.status, 1);
  const ProgramResult warned = box.run({"-a", "-i", "none.ini", "-l", "e.txt"}, joined);
  EXPECT_EQ(warned.out, std::string("\x1b[37m\x1b[37m") +
                            "flatten: can't find user initialisation file none.ini\n"
                            "first\n"
                            "flatten: e.txt:2: corrupt folded file, too many 'start folds'\n");
  EXPECT_EQ(warned.status, 1);
}

}  // namespace
