// The file layer's results in a form that tests compare easily.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/scratch.h"
#if defined(FLATTEN_TARGET_OS2)
#include "files/os2_services.h"
#endif

// The layer's result as a string, with null shown as nullopt.
inline std::optional<std::string> result_of(const char* result) {
  if (result == nullptr) return std::nullopt;
  return std::string(result);
}

// What the start-up wildcard expansion `expand` makes of `arguments`; the
// vector it leaves must still end in a null pointer.
inline std::vector<std::string> arguments_expanded(void (*expand)(int&, char**&),
                                                   std::vector<std::string> arguments) {
  std::vector<char*> vector;
  for (std::string& argument : arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  char** argv = vector.data();
  expand(argc, argv);
  std::vector<std::string> result;
  for (int i = 0; i < argc; ++i) result.emplace_back(argv[i]);
  EXPECT_EQ(argv[argc], nullptr);
  return result;
}

#if defined(FLATTEN_DOS_RULES)
// Makes `letter` the current drive for a scope: the stand-in's answer on
// OS/2, a change to that drive's root on Windows. file_services_start
// records it.
class CurrentDrive {
 public:
  explicit CurrentDrive(char letter) {
#if defined(FLATTEN_TARGET_OS2)
    os2_host_drive_set(letter);
#else
    old_ = std::filesystem::current_path();
    std::error_code error;
    std::filesystem::current_path(std::string(1, letter) + ":\\", error);
    if (error) ADD_FAILURE() << "no drive " << letter << ": here";
#endif
  }
  ~CurrentDrive() {
#if defined(FLATTEN_TARGET_OS2)
    os2_host_drive_set('c');
#else
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
#endif
  }
  CurrentDrive(const CurrentDrive&) = delete;
  CurrentDrive& operator=(const CurrentDrive&) = delete;

 private:
  std::filesystem::path old_;
};
#endif
