// Runs the built flatten program in a temporary directory of its own, with
// HOME pointing there and a PATH that finds nothing, and collects what it
// writes and how it ends.
#pragma once

#include <gtest/gtest.h>

#include <functional>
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
  std::string output_path;          // standard output to this file, when set
  bool output_terminal = false;     // standard output to a terminal
  bool output_broken_pipe = false;  // standard output to a pipe nobody reads
  std::vector<std::pair<std::string, std::string>> environment;  // added to HOME and PATH
  std::function<void()> while_running;  // called while the program runs, when set
};

// Whether this machine can give a test a terminal (a pseudo-terminal).
bool terminal_available();

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::string& directory() const { return directory_; }

  // Writes a file, relative to the directory; parent directories are made.
  void write(const std::string& name, const std::string& content) const;

  // Runs flatten (invoked as "flatten") with `arguments` in the directory.
  ProgramResult run(const std::vector<std::string>& arguments,
                    const ProgramSetup& setup = {}) const;

 private:
  std::string directory_;
};

// Checks everything the program wrote and how it ended.
inline void result_expect(const ProgramResult& r, const std::string& out, const std::string& err,
                          int status) {
  EXPECT_EQ(r.out, out);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.status, status);
}
