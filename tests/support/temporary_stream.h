// A temporary file opened for reading and writing, removed when closed.
//
// The Windows C library's tmpfile picks its name from the clock and opens it
// without asking for a new file, so test programs started in the same tick
// can pick the same name and one of them gets nothing. There the name holds
// a random number and the file must be new; elsewhere tmpfile is safe.
#pragma once

#include <cstdio>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#endif

// Null when no file could be made.
inline std::FILE* temporary_stream() {
#if defined(_WIN32)
  std::random_device random;
  std::error_code error;
  const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (error) return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        (directory / ("flatten_stream_" + std::to_string(random()) + ".tmp")).string();
    const int descriptor =
        _open(name.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY,
              _S_IREAD | _S_IWRITE);
    if (descriptor < 0) continue;
    if (std::FILE* stream = _fdopen(descriptor, "w+b")) return stream;
    _close(descriptor);
    return nullptr;
  }
  return nullptr;
#else
  return std::tmpfile();
#endif
}
