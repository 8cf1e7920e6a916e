// Runs one program (or the same program N times) and reports its own costs:
// wall time, user and system CPU time and peak resident memory from wait4,
// so that no shell or helper process is counted. The benchmark scripts build
// it with the system's C++ compiler and parse its one line of key=value pairs.
//
//   measure [-i IN] [-o OUT | -p BYTES] [-r N] [-t SEC] [-s MS] [-k KB] -- PROGRAM ARGS...
//
//   -i IN     standard input from IN (default: inherited)
//   -o OUT    standard output into OUT, truncated before the clock starts
//             (default: /dev/null)
//   -p BYTES  standard output into a pipe read by `cat >/dev/null`; a BYTES
//             above 0 grows the pipe first with F_SETPIPE_SZ, 0 leaves the
//             kernel's default. The size seen when the program ends is reported.
//   -r N      run the program N times one after the other; times are totals
//   -t SEC    stop the program with SIGTERM after SEC seconds (status timeout)
//   -s MS     sample resident memory every MS ms: "sample MS KB" lines
//   -k KB     kill the program once its resident memory exceeds KB (status capped)
//
// Exit status 0 when every run ended with status 0 or by -t, 1 otherwise,
// 2 on a usage or system error.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  const char* input = nullptr;
  const char* output = "/dev/null";
  std::optional<long> pipe_bytes;
  long repeats = 1;
  double timeout_seconds = 0;
  long sample_ms = 0;
  long cap_kb = 0;
  char** program = nullptr;
};

struct Result {
  double user = 0, sys = 0;
  long max_rss_kb = 0;
  std::string status = "exit:0";
  bool ok = true;
};

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "measure: %s: %s\n", what, std::strerror(errno));
  std::exit(2);
}

[[noreturn]] void usage() {
  std::fputs(
      "usage: measure [-i IN] [-o OUT | -p BYTES] [-r N] [-t SEC] [-s MS] [-k KB] -- PROGRAM "
      "ARGS...\n",
      stderr);
  std::exit(2);
}

long number(const char* text) {
  long value = 0;
  std::string_view view(text);
  auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  if (error != std::errc() || end != view.data() + view.size() || value < 0) usage();
  return value;
}

Options parse(int argc, char** argv) {
  Options options;
  int option;
  while ((option = getopt(argc, argv, "+i:o:p:r:t:s:k:")) != -1) {
    switch (option) {
      case 'i':
        options.input = optarg;
        break;
      case 'o':
        options.output = optarg;
        break;
      case 'p':
        options.pipe_bytes = number(optarg);
        break;
      case 'r':
        options.repeats = number(optarg);
        break;
      case 't':
        options.timeout_seconds = std::strtod(optarg, nullptr);
        break;
      case 's':
        options.sample_ms = number(optarg);
        break;
      case 'k':
        options.cap_kb = number(optarg);
        break;
      default:
        usage();
    }
  }
  if (optind >= argc || options.repeats < 1) usage();
  options.program = argv + optind;
  return options;
}

// Closes a descriptor on every path out of the scope that opened it.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// One "KEY: VALUE" field of a /proc file of the process, or -1.
long proc_field(pid_t pid, const char* file, std::string_view key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.starts_with(key) && line.size() > key.size() && line[key.size()] == ':')
      return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

pid_t spawn(char** argv, int in_fd, int out_fd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in_fd >= 0) posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  pid_t pid;
  int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    errno = error;
    die(argv[0]);
  }
  return pid;
}

// Waits for the program, sampling and enforcing -t and -k meanwhile. Leaves
// it a zombie, so that its /proc/PID/io can still be read.
std::string watch(pid_t pid, const Options& options, Clock::time_point start) {
  const bool polling = options.timeout_seconds > 0 || options.sample_ms > 0 || options.cap_kb > 0;
  const auto step = std::chrono::milliseconds(options.sample_ms > 0 ? options.sample_ms : 10);
  auto next_sample = start;
  std::string verdict;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, pid, &info, WEXITED | WNOWAIT | (polling ? WNOHANG : 0)) != 0) die("waitid");
    if (info.si_pid == pid) return verdict;
    const auto now = Clock::now();
    const long rss = proc_field(pid, "status", "VmRSS");  // -1 once it is exiting
    if (options.sample_ms > 0 && now >= next_sample && rss >= 0) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
      std::printf("sample %lld %ld\n", static_cast<long long>(ms), rss);
      next_sample += step;
    }
    if (verdict.empty() && options.cap_kb > 0 && rss > options.cap_kb) {
      verdict = "capped";
      kill(pid, SIGKILL);
    } else if (verdict.empty() && options.timeout_seconds > 0 &&
               now - start >= std::chrono::duration<double>(options.timeout_seconds)) {
      verdict = "timeout";
      kill(pid, SIGTERM);
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(step, std::chrono::milliseconds(10)));
  }
}

void reap(pid_t pid, const std::string& verdict, Result& result) {
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) die("wait4");
  result.user += static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  result.sys += static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  result.max_rss_kb = std::max(result.max_rss_kb, usage.ru_maxrss);
  if (!verdict.empty()) {
    result.status = verdict;
    result.ok = result.ok && verdict == "timeout";
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    result.status = "exit:" + std::to_string(WEXITSTATUS(status));
    result.ok = false;
  } else if (WIFSIGNALED(status)) {
    result.status = "signal:" + std::to_string(WTERMSIG(status));
    result.ok = false;
  }
}

int open_or_die(const char* name, int flags) {
  int fd = open(name, flags | O_CLOEXEC, 0644);
  if (fd < 0) die(name);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parse(argc, argv);
  // The program gets standard input, output and error only, whatever this
  // runner inherited, so that descriptor counts mean the same everywhere.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  signal(SIGPIPE, SIG_IGN);  // a consumer that dies must not take us along

  Fd pipe_read, pipe_write, out;
  pid_t consumer = -1;
  if (options.pipe_bytes) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) die("pipe");
    pipe_read = Fd(ends[0]);
    pipe_write = Fd(ends[1]);
    if (*options.pipe_bytes > 0 &&
        fcntl(pipe_write.get(), F_SETPIPE_SZ, static_cast<int>(*options.pipe_bytes)) < 0)
      die("F_SETPIPE_SZ");
    char cat[] = "cat";
    char* consumer_argv[] = {cat, nullptr};
    Fd null(open_or_die("/dev/null", O_WRONLY));
    consumer = spawn(consumer_argv, pipe_read.get(), null.get());
  } else {
    out = Fd(open_or_die(options.output, O_WRONLY | O_CREAT | O_TRUNC));
  }
  const int out_fd = options.pipe_bytes ? pipe_write.get() : out.get();

  Result result;
  long writes = -1, written = -1;
  const auto start = Clock::now();
  for (long run = 0; run < options.repeats; ++run) {
    Fd in(options.input ? open_or_die(options.input, O_RDONLY) : -1);
    const pid_t pid = spawn(options.program, in.get(), out_fd);
    const std::string verdict = watch(pid, options, start);
    if (options.repeats == 1) {
      writes = proc_field(pid, "io", "syscw");
      written = proc_field(pid, "io", "wchar");
    }
    reap(pid, verdict, result);
  }
  long pipe_size = -1;
  if (options.pipe_bytes) {
    pipe_size = fcntl(pipe_read.get(), F_GETPIPE_SZ);
    pipe_write.reset();  // the consumer sees the end of its input
    int status = 0;
    if (waitpid(consumer, &status, 0) != consumer) die("waitpid");
  }
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();

  std::printf(
      "wall=%.6f cpu=%.6f user=%.6f sys=%.6f maxrss_kb=%ld pipe_bytes=%ld writes=%ld "
      "written=%ld status=%s\n",
      wall, result.user + result.sys, result.user, result.sys, result.max_rss_kb, pipe_size, writes,
      written, result.status.c_str());
  return result.ok ? 0 : 1;
}
