#!/usr/bin/env bash
# The make rule of the README: a listing depends on the files flatten -M
# names, so touching a nested file makes it again, and nothing else does.
#
#   make_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
# shellcheck source=recipe_setup.sh
source "$(dirname "$0")/recipe_setup.sh" "$@" make

work=$scratch/work
mkdir -p "$work"
cd "$work" || exit 1
cp "$source_dir/examples/main.c" "$source_dir/examples/defs.h" .
printf '%s\n' 'main.txt: main.c $(shell flatten -M -f -V main.c)' \
  "$(printf '\t')flatten -f -V main.c > \$@" >Makefile

made() { make -s --no-print-directory 2>&1 && [[ -f main.txt ]]; }
out=$(made) || fail "make fails: $out"
expect_line "$(cat main.txt)" '>>> defs.h the shared definitions'
out=$(make --no-print-directory 2>&1)
expect_line "$out" "make: 'main.txt' is up to date."
# Some file systems keep whole seconds: the listing and main.c are made
# older than the nested file touched now.
touch -d '-5 seconds' main.txt main.c
touch defs.h
out=$(make --no-print-directory 2>&1)
expect_line "$out" 'flatten -f -V main.c > main.txt'
out=$(make --no-print-directory 2>&1)
expect_line "$out" "make: 'main.txt' is up to date."

finish
