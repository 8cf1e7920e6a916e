// Texts that the program writes in every flavour, and which flavour the
// suite runs against.
#pragma once

#include <string>

#if defined(FLATTEN_TARGET_WINDOWS)
// A constant rather than a macro, so tests can choose expected text with a plain condition; both
// branches must then compile on every platform.
constexpr bool windows = true;
#else
// Any build that leaves FLATTEN_TARGET_WINDOWS undefined lands here.
constexpr bool windows = false;
#endif

// The colour escapes of normal text and of fold lines.
inline const std::string normal = "\x1b[37m";
// Expected after a fold line's indentation and undone by `normal` before the newline, as in "  " +
// fold + "... body" + normal + "\n".
inline const std::string fold = "\x1b[33m";

// Compared byte for byte, so a changed option or space in the program's usage must be repeated
// here. The same text is expected on standard output with status 0 for --help, and on standard
// error with status 1 after a usage error.
inline const std::string usage_text =
    "usage: flatten [-f] [-F] [-v] [-V] [-l] [-L] [-a|-A] [-r] [-M] [-i inifn] [-d lang] {fn}\n"
    "flags: -f        display contents of open folds\n"
    "       -F        display contents of all folds (implies -f)\n"
    "       -v        display contents of open virtual folds\n"
    "       -V        display contents of all virtual folds (implies -v)\n"
    "       -l        disable output of fold lines\n"
    "       -L        write line markers that name the file and line of the source\n"
    "       -a -A     highlight output in colour, or don't (ANSI)\n"
    "       -r        show reserved comment start rules first\n"
    "       -M        list the files read instead of flattening them\n"
    "       -i inifn  specify initialisation file to scan for language info\n"
    "       -d lang   override default language (used if can't guess the language\n"
    "                 from the name, or if reading stdin, default is \"top\")\n"
    "       fn        filename(s), no extension assumed (- for stdin)\n"
    "       --help    write this text to standard output (first argument only)\n"
    "       --version write the version and copyright (first argument only)\n";

// What --version writes.
inline const std::string version_text =
    "flatten " FLATTEN_VERSION "\nCopyright 2026 Seed beeed483 maintainers\n";
