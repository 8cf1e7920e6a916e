#!/usr/bin/env bash
# The line markers of -L, read by the real compilers: a folded C file
# expands a nested header that holds an error, and gcc -fsyntax-only on
# flatten -L -F -l -V output reports the header's own name and line, and the
# main file's lines after the header and after folds that -l drops; so does
# perl -c for Perl. A name with a double quote and a blank reaches gcc whole
# (a backslash never does: names are normalised to slashes).
#
#   line_markers_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
# shellcheck source=recipe_setup.sh
source "$(dirname "$0")/recipe_setup.sh" "$@" gcc perl

work=$scratch/work
mkdir -p "$work/inc" "$work/lib"
cd "$work" || exit 1

# An error in the header at its line 4, and in main.c at lines 10 and 14:
# after the nested file, and after a closed fold whose lines -l keeps but
# whose fold lines it drops.
printf '%s\n' '/* defs.h */' '/*@@Sdeclarations:0*/' 'int defined_here;' 'int in_header = missing_one;' \
  '/*@@E*/' >inc/defs.h
printf '%s\n' '/* main.c */' 'int before;' '/*@@Vinc/defs.h:0*/' 'int after;' \
  '/*@@sa closed fold:0*/' 'int in_fold;' '' '' '/*@@E*/' 'int main_error = missing_two;' \
  '/*@@Sopen:4*/' '    int open;' '/*@@E*/' 'int last = missing_three;' >main.c
out=$(flatten -L -F -l -V main.c | gcc -fsyntax-only -x c - 2>&1)
expect_line "$(grep -o '^[^ ]*:[0-9]*:[0-9]*: error' <<<"$out")" "inc/defs.h:4:17: error"
expect_line "$(grep -o '^[^ ]*:[0-9]*:[0-9]*: error' <<<"$out")" "main.c:10:18: error"
expect_line "$(grep -o '^[^ ]*:[0-9]*:[0-9]*: error' <<<"$out")" "main.c:14:12: error"

# A name with a double quote and a blank (quoted in the title): the marker
# escapes the quote for the string literal.
printf '%s\n' 'int ok;' 'int odd = missing_four;' >'inc/q"u ote.h'
printf '%s\n' 'int x;' "/*@@Vinc/q\"u' ote.h:0*/" >'my "odd".c'
out=$(flatten -L -F -l -V 'my "odd".c' | gcc -fsyntax-only -x c - 2>&1)
grep -qF 'inc/q"u ote.h:2:11: error' <<<"$out" || fail "odd name: $out"
# The preprocessor gives the name back as it read it, escaped again.
printf '%s\n' 'const char *f = __FILE__;' >>'inc/q"u ote.h'
out=$(flatten -L -F -l -V 'my "odd".c' | gcc -E -P -x c - 2>&1 | grep -F 'const char *f')
[[ $out == 'const char *f = "inc/q\"u ote.h";' ]] || fail "__FILE__: $out"

# Perl: a module folded in, and the script's own lines after it.
printf '%s\n' 'package Helper;' 'use strict;' 'sub one { return 1 }' 'sub two { my $x = ; }' '1;' \
  >lib/Helper.pm
printf '%s\n' 'use strict;' '#@@>Vlib/Helper.pm:0' '#@@>sunused:0' 'my $z = 1;' '#@@>E' \
  'my $y = ;' >main.pl
out=$(flatten -L -F -l -V main.pl | perl -c - 2>&1)
grep -q 'at lib/Helper.pm line 4' <<<"$out" || fail "perl, module: $out"
grep -q 'at main.pl line 6' <<<"$out" || fail "perl, script: $out"
finish
