// Texts that the program writes in every flavour.
#pragma once

#include <string>

// Holds the usage message as one string, for tests to compare with what the program writes. The
// compiler joins the adjacent literals, so each must bring its own newline and indentation. Being
// inline, it can be included in several sources without a duplicate definition.
inline const std::string usage_text =
    "usage: flatten [-f] [-F] [-v] [-V] [-l] [-a|-A] [-r] [-i inifn] [-d lang] {fn}\n"
    "flags: -f        display contents of open folds\n"
    "       -F        display contents of all folds (implies -f)\n"
    "       -v        display contents of open virtual folds\n"
    "       -V        display contents of all virtual folds (implies -v)\n"
    "       -l        disable output of fold lines\n"
    "       -a -A     highlight output in colour, or don't (ANSI)\n"
    "       -r        show reserved comment start rules first\n"
    "       -i inifn  specify initialisation file to scan for language info\n"
    "       -d lang   override default language (used if can't guess the language\n"
    "                 from the name, or if reading stdin, default is \"top\")\n"
    "       fn        filename(s), no extension assumed (- for stdin)\n";
