// Runs the built flatten program in a temporary directory of its own, with
// HOME pointing there and a PATH that finds nothing, and collects what it
// writes and how it ends.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct ProgramResult {
  std::string out;
  std::string err;
  int status;  // the exit status, or 128 + the signal that ended it
};

struct ProgramSetup {
  std::string input;                // standard input, from a file
  std::string input_path;           // or this file instead, when set
  std::string output_path;          // standard output to this file, when set,
  int output_flags = 0;             // opened O_WRONLY with these (O_APPEND, O_TRUNC)
  int input_descriptor = -1;        // standard input from this descriptor, when set
  int output_descriptor = -1;       // standard output to it (then `out` stays empty)
  bool errors_to_output = false;    // standard error joins standard output, as 2>&1
  bool output_terminal = false;     // standard output to a terminal
  bool output_broken_pipe = false;  // standard output to a pipe nobody reads
  std::vector<std::pair<std::string, std::string>> environment;  // added to HOME and PATH
  std::function<void()> while_running;  // called while the program runs, when set
  bool no_program_name = false;         // an empty argument vector, not even the name
  std::string program;                  // another build of flatten to run, when set
};

// Whether this machine can give a test a terminal (a pseudo-terminal). There
// is none on Windows, where the program's console can't be read back: the
// suites leave the terminal cases out there.
#if !defined(FLATTEN_TARGET_WINDOWS)
bool terminal_available();
#endif

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& directory() const { return directory_; }

  // What a name without a drive gets in front when the program normalises
  // it: nothing on Unix, the sandbox's drive ("c:") on Windows.
  std::string drive_prefix() const;

  // Writes a file, relative to the directory; parent directories are made.
  void write(const std::string& name, const std::string& content) const;

  // Runs flatten (invoked as "flatten") with `arguments` in the directory.
  ProgramResult run(const std::vector<std::string>& arguments,
                    const ProgramSetup& setup = {}) const;

 private:
  std::string directory_;
};

inline void Sandbox::write(const std::string& name, const std::string& content) const {
  const std::filesystem::path path = std::filesystem::path(directory_) / name;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!file.good()) throw std::runtime_error("write");
}

// The whole content of the file at `path`, empty when there is none.
inline std::string file_read(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// Checks everything the program wrote and how it ended.
inline void result_expect(const ProgramResult& r, const std::string& out, const std::string& err,
                          int status) {
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, status);
}
