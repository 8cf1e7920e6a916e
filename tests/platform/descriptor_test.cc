#include "platform/descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/support/temporary_stream.h"

namespace {

#if defined(_WIN32)
// The Windows C library's pipe, in binary mode as the POSIX one is.
int pipe(int ends[2]) {
  return _pipe(ends, 65536, _O_BINARY);
}
#endif

// A temporary file holding `text`, its offset at the start.
std::FILE* file_with(const std::string& text) {
  std::FILE* file = temporary_stream();
  EXPECT_NE(file, nullptr);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fflush(file);
  lseek(fileno(file), 0, SEEK_SET);
  return file;
}

std::string read_all(int descriptor, std::size_t piece) {
  std::string text;
  std::string buffer(piece, '\0');
  for (;;) {
    const std::ptrdiff_t got = descriptor_read(descriptor, buffer.data(), piece);
    EXPECT_GE(got, 0);
    if (got <= 0) return text;
    EXPECT_LE(static_cast<std::size_t>(got), piece);
    text.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

TEST(Descriptor, RegularFileIsReadSizedAndSetBack) {
  std::FILE* file = file_with("first\nsecond\n");
  const int descriptor = stream_descriptor(file);
  DescriptorStatus status;
  ASSERT_TRUE(descriptor_status(descriptor, status));
  EXPECT_TRUE(status.regular);
  EXPECT_EQ(status.size, 13);

  // Reads stop at `size` and at the end, which gives 0 from then on.
  EXPECT_EQ(read_all(descriptor, 4), "first\nsecond\n");
  char byte;
  EXPECT_EQ(descriptor_read(descriptor, &byte, 1), 0);

  ASSERT_TRUE(descriptor_seek_back(descriptor, 7));
  EXPECT_EQ(read_all(descriptor, 100), "second\n");
  // Not before the start.
  EXPECT_FALSE(descriptor_seek_back(descriptor, 14));
  EXPECT_EQ(read_all(descriptor, 100), "");
  std::fclose(file);
}

TEST(Descriptor, PipeIsNoRegularFileAndCannotBeSetBack) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_TRUE(descriptor_write(ends[1], "abc", 3));
  DescriptorStatus status;
  ASSERT_TRUE(descriptor_status(ends[0], status));
  EXPECT_FALSE(status.regular);

  // A read takes what has arrived, without waiting for more.
  char buffer[10];
  EXPECT_EQ(descriptor_read(ends[0], buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_FALSE(descriptor_seek_back(ends[0], 2));
  close(ends[1]);
  EXPECT_EQ(descriptor_read(ends[0], buffer, sizeof buffer), 0);
  close(ends[0]);
}

TEST(Descriptor, WriteDeliversEveryByteOfABlockLargerThanThePipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string block;
  for (int i = 0; block.size() < 3 * 1024 * 1024; ++i) block += std::to_string(i) + '\n';
  std::string received;
  std::thread reader([&] {
    received = read_all(ends[0], 4096);
    close(ends[0]);
  });
  const bool written = descriptor_write(ends[1], block.data(), block.size());
  close(ends[1]);
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_TRUE(received == block) << "received " << received.size() << " of " << block.size()
                                 << " bytes";
}

TEST(Descriptor, FailuresAreReportedNotTakenForSuccess) {
  // The reading end of a pipe can't be written.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(descriptor_write(ends[0], "x", 1));

  // Nor does a descriptor that is not open read, tell or seek.
  close(ends[0]);
  close(ends[1]);
  char byte;
  DescriptorStatus status;
  EXPECT_EQ(descriptor_read(ends[0], &byte, 1), -1);
  EXPECT_FALSE(descriptor_status(ends[0], status));
  EXPECT_FALSE(descriptor_seek_back(ends[0], 0));
  EXPECT_FALSE(descriptor_write(ends[1], "x", 1));
}

TEST(Descriptor, StandardOutputIsTheSystemsOwn) {
  EXPECT_EQ(stream_descriptor(stdout), standard_output_descriptor);
}

#if !defined(_WIN32)
volatile std::sig_atomic_t interrupts = 0;

// A timer signal every millisecond for a scope, delivered to the thread that
// makes it and not restarting what it interrupts: a blocked read or write
// comes back interrupted, or short once some bytes went through.
class Interruptions {
 public:
  Interruptions() {
    interrupts = 0;
    struct sigaction action = {};
    action.sa_handler = [](int) { interrupts = interrupts + 1; };
    sigaction(SIGALRM, &action, &previous_);
    const itimerval every_millisecond = {{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every_millisecond, nullptr);
  }
  ~Interruptions() {
    const itimerval off = {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }
  Interruptions(const Interruptions&) = delete;
  Interruptions& operator=(const Interruptions&) = delete;

  // Starts a thread the signal never goes to.
  template <typename Work>
  static std::thread thread_start(Work work) {
    sigset_t alarm, old;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &old);
    std::thread thread(work);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return thread;
  }

 private:
  struct sigaction previous_ = {};
};

TEST(Descriptor, InterruptedReadsAndWritesGoOn) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string block;
  for (int i = 0; block.size() < 4 * 1024 * 1024; ++i) block += std::to_string(i) + '\n';
  {
    const Interruptions interruptions;
    // A slow reader keeps the writer blocked on a full pipe.
    std::string received;
    std::thread reader = Interruptions::thread_start([&] {
      std::string buffer(65536, '\0');
      for (;;) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        const ssize_t got = read(ends[0], buffer.data(), buffer.size());
        if (got <= 0) break;
        received.append(buffer.data(), static_cast<std::size_t>(got));
      }
    });
    const bool written = descriptor_write(ends[1], block.data(), block.size());
    close(ends[1]);
    reader.join();
    EXPECT_GT(interrupts, 0) << "the write was never interrupted";
    EXPECT_TRUE(written);
    EXPECT_TRUE(received == block)
        << "received " << received.size() << " of " << block.size() << " bytes";
  }
  close(ends[0]);

  ASSERT_EQ(pipe(ends), 0);
  {
    const Interruptions interruptions;
    // The read waits for a late writer.
    std::thread writer = Interruptions::thread_start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_EQ(write(ends[1], "late", 4), 4);
    });
    char buffer[10];
    const std::ptrdiff_t got = descriptor_read(ends[0], buffer, sizeof buffer);
    writer.join();
    EXPECT_GT(interrupts, 0) << "the read was never interrupted";
    ASSERT_EQ(got, 4);
    EXPECT_EQ(std::string(buffer, 4), "late");
  }
  close(ends[0]);
  close(ends[1]);
}
#endif

#ifdef F_GETPIPE_SZ
TEST(Descriptor, PipeGrowsForLargeWritesWhereTheSystemAllows) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int before = fcntl(ends[1], F_GETPIPE_SZ);
  pipe_grow(ends[1]);
  const int after = fcntl(ends[1], F_GETPIPE_SZ);
  // An unprivileged process may grow a pipe only up to the system's limit.
  long limit = 0;
  if (std::FILE* setting = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
    if (std::fscanf(setting, "%ld", &limit) != 1) limit = 0;
    std::fclose(setting);
  }
  if (geteuid() == 0 || limit >= 1 << 20)
    EXPECT_EQ(after, 1 << 20);
  else
    EXPECT_EQ(after, before);
  // A regular file is left as it is.
  std::FILE* file = file_with("text");
  pipe_grow(stream_descriptor(file));
  EXPECT_EQ(read_all(stream_descriptor(file), 10), "text");
  std::fclose(file);
  close(ends[0]);
  close(ends[1]);
}
#endif

}  // namespace
