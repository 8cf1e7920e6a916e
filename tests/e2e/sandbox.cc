/*
 * Runs a program as a child process on Unix and gathers its output, its messages and how it ended.
 * The constructor makes a fresh directory, each run uses that directory as the child's working
 * directory, and the destructor removes it. A run prepares streams, environment and arguments
 * before fork, redirects descriptors in the child, then waits and reads the results back. Unless
 * the setup redirects them, the streams are temporary files, so the child can write any amount
 * before the parent reads.
 */
#include "tests/e2e/sandbox.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

std::string descriptor_read_all(int descriptor) {
  std::string text;
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(descriptor, block, sizeof block);
    if (got <= 0) break;  // a terminal reports EIO once its other side closed
    text.append(block, static_cast<std::size_t>(got));
  }
  return text;
}

std::string file_read_all(std::FILE* file) {
  std::fflush(file);
  // The child writes through a duplicate of this descriptor, which shares one file offset, so
  // after a run it stands at the end of the output.
  lseek(fileno(file), 0, SEEK_SET);
  return descriptor_read_all(fileno(file));
}

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

}  // namespace

bool terminal_available() {
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) return false;
  const bool usable = grantpt(terminal) == 0 && unlockpt(terminal) == 0;
  close(terminal);
  return usable;
}

Sandbox::Sandbox() {
  const char* tmp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so the string then holds
  // the real name.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/flatten-test-XXXXXX";
  check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  directory_ = pattern;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string Sandbox::drive_prefix() const {
  return "";
}

ProgramResult Sandbox::run(const std::vector<std::string>& arguments,
                           const ProgramSetup& setup) const {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::FILE* in = std::tmpfile();
  check(out && err && in, "tmpfile");
  std::fwrite(setup.input.data(), 1, setup.input.size(), in);
  std::fflush(in);
  // The child inherits this offset too; without the rewind it would meet end of file at once.
  lseek(fileno(in), 0, SEEK_SET);

  int terminal = -1;
  std::string terminal_name;
  if (setup.output_terminal) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY);
    check(terminal >= 0 && grantpt(terminal) == 0 && unlockpt(terminal) == 0, "openpt");
    terminal_name = ptsname(terminal);
  }
  int broken[2] = {-1, -1};
  if (setup.output_broken_pipe) {
    check(pipe(broken) == 0, "pipe");
    close(broken[0]);  // before the child exists, so that it never has a reader
  }

  std::vector<std::string> environment = {"HOME=" + directory_, "PATH=" + directory_ + "/bin"};
  for (const char* keep : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(keep))
      environment.push_back(std::string(keep) + "=" + value);
  }
  for (const auto& [name, value] : setup.environment) environment.push_back(name + "=" + value);
  // These pointers lead into the strings of `environment`, which must not grow or change from here
  // until execve. The same holds for `words` and `argv`.
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words;
  if (!setup.no_program_name) words.push_back("flatten");
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  check(child >= 0, "fork");
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    int input = fileno(in);
    if (!setup.input_path.empty()) input = open(setup.input_path.c_str(), O_RDONLY);
    // Later choices override earlier ones: the temporary file, output_path, the terminal, the
    // broken pipe, then output_descriptor.
    int output = fileno(out);
    if (!setup.output_path.empty())
      output = open(setup.output_path.c_str(), O_WRONLY | setup.output_flags);
    if (setup.output_terminal) {
      output = open(terminal_name.c_str(), O_RDWR | O_NOCTTY);
      termios mode;
      if (output >= 0 && tcgetattr(output, &mode) == 0) {
        // Raw mode stops the terminal from turning each "\n" into "\r\n", so the bytes read back
        // are those written.
        cfmakeraw(&mode);
        tcsetattr(output, TCSANOW, &mode);
      }
    }
    if (setup.output_broken_pipe) output = broken[1];
    if (setup.input_descriptor >= 0) input = setup.input_descriptor;
    if (setup.output_descriptor >= 0) output = setup.output_descriptor;
    // Descriptor 1 is redirected before 2 may copy it. chdir comes after the opens, so relative
    // paths in the setup start from the test's own working directory.
    if (input < 0 || output < 0 || dup2(input, 0) < 0 || dup2(output, 1) < 0 ||
        dup2(setup.errors_to_output ? 1 : fileno(err), 2) < 0 || chdir(directory_.c_str()) != 0)
      _exit(126);
    signal(SIGPIPE, SIG_DFL);  // as a shell starts its commands
    // The usual default stack, so that deep nesting is tried as users meet it.
    rlimit stack;
    if (getrlimit(RLIMIT_STACK, &stack) == 0) {
      stack.rlim_cur = 8 * 1024 * 1024;
      // An unprivileged process can't exceed the hard limit: with a hard limit of 4 MiB, the stack
      // gets 4 MiB, not 8.
      if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < stack.rlim_cur)
        stack.rlim_cur = stack.rlim_max;
      setrlimit(RLIMIT_STACK, &stack);
    }
    execve(setup.program.empty() ? FLATTEN_BINARY : setup.program.c_str(), argv.data(),
           envp.data());
    _exit(127);
  }
  if (setup.output_broken_pipe) close(broken[1]);
  if (setup.while_running) setup.while_running();
  int status = 0;
  waitpid(child, &status, 0);
  ProgramResult result;
  result.out = setup.output_terminal ? descriptor_read_all(terminal) : file_read_all(out);
  result.err = file_read_all(err);
  // A child ended by SIGPIPE, signal 13, gives 141. Status 126 can also mean the redirection
  // failed, and 127 that execve did.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (terminal >= 0) close(terminal);
  std::fclose(out);
  std::fclose(err);
  std::fclose(in);
  return result;
}
