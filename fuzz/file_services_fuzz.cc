// The file layer's name services against models written from their
// definitions, in the flavour the target is built for: the extension (the
// last '.' that no '/' follows), the backup name (".bak" in place of the
// extension or after the name; none for a name that already is one, and in
// the Unix flavours none for an empty last part and no extension from a
// hidden file's leading dot), and the comparison and copying of names
// (byte for byte in the Unix flavours, without regard to case on OS/2).
// Names of more than 500 characters, and backup names that would grow past
// 500, give none.
//
// Input: a name, a NUL and a second name.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "files/files.h"

namespace {

#if defined(FLATTEN_TARGET_OS2)
constexpr bool dos_rules = true;
#else
constexpr bool dos_rules = false;
#endif

// Where the extension begins in `name`, if it has one.
std::optional<std::size_t> model_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return {};
  return dot;
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
  std::string out;
  for (const char c : text) out += lower(c);
  return out;
}

std::optional<std::string> model_backup(std::string_view name) {
  if (name.size() > filename_limit) return {};
  std::optional<std::size_t> extension;
  if (dos_rules) {
    extension = model_extension(name);
  } else {
    const std::size_t slash = name.rfind('/');
    const std::size_t component = slash == std::string_view::npos ? 0 : slash + 1;
    if (component == name.size()) return {};
    if (const auto found = model_extension(name.substr(component + 1))) {
      extension = component + 1 + *found;
    }
  }
  std::string kept(name);
  if (extension) {
    const std::string_view written = name.substr(*extension);
    if (written == ".bak" || (dos_rules && lowered(written) == ".bak")) return {};
    kept.resize(*extension);
  }
  kept += ".bak";
  if (kept.size() > filename_limit) return {};
  return kept;
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

int model_compare(std::string_view first, std::string_view second) {
  const std::string a = dos_rules ? lowered(first) : std::string(first);
  const std::string b = dos_rules ? lowered(second) : std::string(second);
  return sign(a.compare(b) == 0 ? 0 : (a < b ? -1 : 1));
}

bool ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 128) return false;
  }
  return true;
}

[[noreturn]] void differ(const char* what, const std::string& name, const char* ours,
                         const char* expected) {
  std::fprintf(stderr, "%s of \"%s\": \"%s\", expected \"%s\"\n", what, name.c_str(),
               ours ? ours : "(none)", expected ? expected : "(none)");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find('\0');
  const std::string name(input.substr(0, cut));
  const std::string_view after = cut == std::string_view::npos ? "" : input.substr(cut + 1);
  const std::string second(after.substr(0, after.find('\0')));

  const char* extension = extension_find(name.c_str());
  const auto expected_extension = model_extension(name);
  if ((extension == nullptr) != !expected_extension ||
      (extension != nullptr && extension != name.c_str() + *expected_extension)) {
    differ("the extension", name, extension,
           expected_extension ? name.c_str() + *expected_extension : nullptr);
  }

  const char* backup = backup_filename_make(name.c_str());
  const std::optional<std::string> expected_backup = model_backup(name);
  if ((backup == nullptr) != !expected_backup ||
      (backup != nullptr && *expected_backup != backup)) {
    differ("the backup name", name, backup, expected_backup ? expected_backup->c_str() : nullptr);
  }

  // The case rule of the DOS flavours is the system's table, checked here
  // on the letters every table shares.
  if (!dos_rules || (ascii(name) && ascii(second))) {
    if (sign(filename_compare(name.c_str(), second.c_str())) != model_compare(name, second)) {
      differ("the comparison with the second name", name, nullptr, second.c_str());
    }
    std::string copy(name.size() + 1, '\x7f');
    if (filename_copy(name.c_str(), copy.data()) != copy.data() ||
        copy != (dos_rules ? lowered(name) : name) + '\0') {
      differ("the copy", name, copy.c_str(), nullptr);
    }
  }
  return 0;
}
