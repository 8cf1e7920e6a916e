// The sandbox on Windows: the test is a Windows program too, and starts
// flatten.exe with CreateProcess, its standard streams on files.
#include <fcntl.h>
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "tests/e2e/sandbox.h"
#include "tests/support/scratch.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(what);
}

// One argument as the C library's start-up splits the command line again.
std::string argument_quote(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

// An inheritable handle on `name`, for one of the child's standard streams:
// read, or written as the POSIX flags O_APPEND and O_TRUNC say (without
// either, from the start of the file as it is).
HANDLE stream_handle(const std::string& name, bool write, int flags = O_TRUNC) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const DWORD access = !write                    ? GENERIC_READ
                       : (flags & O_APPEND) != 0 ? FILE_APPEND_DATA
                                                 : GENERIC_WRITE;
  const DWORD disposition = !write                   ? OPEN_EXISTING
                            : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS
                                                     : OPEN_ALWAYS;
  const HANDLE handle =
      CreateFileA(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  check(handle != INVALID_HANDLE_VALUE, "CreateFile");
  return handle;
}

}  // namespace

Sandbox::Sandbox() {
  directory_ = scratch_directory_make("flatten-test-");
  check(!directory_.empty(), "sandbox directory");
  // The streams live beside the sandbox, so that no listing sees them.
  std::filesystem::create_directory(directory_ + ".io");
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
  std::filesystem::remove_all(directory_ + ".io", ignored);
}

std::string Sandbox::drive_prefix() const {
  return std::string(1,
                     static_cast<char>(std::tolower(static_cast<unsigned char>(directory_[0])))) +
         ":";
}

ProgramResult Sandbox::run(const std::vector<std::string>& arguments,
                           const ProgramSetup& setup) const {
  check(!setup.output_terminal && !setup.output_broken_pipe, "no such output on Windows");
  const std::string io = directory_ + ".io\\";
  {
    std::ofstream in(io + "in", std::ios::binary);
    in.write(setup.input.data(), static_cast<std::streamsize>(setup.input.size()));
  }
  const HANDLE input =
      stream_handle(setup.input_path.empty() ? io + "in" : setup.input_path, false);
  const HANDLE output = setup.output_path.empty()
                            ? stream_handle(io + "out", true)
                            : stream_handle(setup.output_path, true, setup.output_flags);
  const HANDLE error = stream_handle(io + "err", true);

  // What a Windows program needs to start, then HOME, PATH and the test's own.
  std::string block;
  for (const char* keep : {"SystemRoot", "windir", "TEMP", "TMP"}) {
    if (const char* value = std::getenv(keep)) block += std::string(keep) + "=" + value + '\0';
  }
  block += "HOME=" + directory_ + '\0' + "PATH=" + directory_ + "\\bin" + '\0';
  for (const auto& [name, value] : setup.environment) block += name + "=" + value + '\0';
  block += '\0';

  std::string command_line = "flatten";
  for (const std::string& argument : arguments) command_line += " " + argument_quote(argument);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessA(FLATTEN_BINARY, command_line.data(), nullptr, nullptr, TRUE,
                                      0, block.data(), directory_.c_str(), &startup, &process);
  for (HANDLE handle : {input, output, error}) CloseHandle(handle);
  check(started != 0, "CreateProcess");
  if (setup.while_running) setup.while_running();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  ProgramResult result;
  result.out = setup.output_path.empty() ? file_read(io + "out") : "";
  result.err = file_read(io + "err");
  result.status = static_cast<int>(status);
  return result;
}
