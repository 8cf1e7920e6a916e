#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "files/dos_arguments.h"
#include "files/platform.h"
#include "files/windows_command_line.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

// Turns on the console's interpretation of the escapes when `handle` is a
// console; false when it is none (a file, a pipe, NUL) or the console can't.
// With `keep` false the console's mode is put back afterwards.
bool console_escapes_enable(HANDLE handle, bool keep) {
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode))
    return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (!SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  if (!keep) SetConsoleMode(handle, mode);
  return true;
}

// The files that `argument` names: visible, non-system files (no
// directories), matched without regard to case as the file system does.
std::vector<std::string> matches_find(std::string_view argument) {
  std::vector<std::string> found;
  const std::optional<DosArgumentParts> parts = dos_argument_split(argument, true);
  if (!parts) return found;
  const auto [prefix, pattern] = *parts;

  // Every entry is listed and matched here, so that short names and the
  // system's own wildcard quirks play no part.
  const std::string listing_pattern = std::string(prefix) + "*";
  WIN32_FIND_DATAA entry;
  const HANDLE listing = FindFirstFileA(listing_pattern.c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return found;
  constexpr DWORD left_out = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                             FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
  do {
    if ((entry.dwFileAttributes & left_out) != 0) continue;
    if (!dos_wildcard_match(pattern, entry.cFileName, true)) continue;
    found.push_back(std::string(prefix) + entry.cFileName);
  } while (FindNextFileA(listing, &entry));
  FindClose(listing);
  return found;
}

}  // namespace

void standard_streams_binary() {
  // The C library would otherwise write every LF as CR LF and read a
  // Ctrl-Z as the end of standard input.
  for (std::FILE* stream : {stdin, stdout, stderr}) _setmode(_fileno(stream), _O_BINARY);
}

// A console shows the escapes as colours only once told to; a console that
// can't be told gets none. NUL, files and pipes are no console.
bool colour_device_check() {
  return console_escapes_enable(GetStdHandle(STD_OUTPUT_HANDLE), false);
}

void colour_output_prepare() {
  console_escapes_enable(GetStdHandle(STD_OUTPUT_HANDLE), true);
}

// The C library's start-up leaves the wildcards alone; they are expanded
// here with the OS/2 rules. A word the user quoted reaches the program
// without its quotation marks, so the command line tells which were; when
// the two disagree (the vector is not this process's own) no word counts as
// quoted.
void arguments_expand(int& argc, char**& argv) {
  const std::vector<CommandWord> words = command_line_split(GetCommandLineA());
  bool known = words.size() == static_cast<std::size_t>(argc);
  for (int i = 1; known && i < argc; ++i) known = words[i].text == argv[i];
  std::vector<bool> quoted;
  for (const CommandWord& word : words) quoted.push_back(word.quoted);
  dos_arguments_expand(argc, argv, matches_find, known ? &quoted : nullptr);
}
