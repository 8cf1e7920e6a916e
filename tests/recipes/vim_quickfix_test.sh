#!/usr/bin/env bash
# Vim's quickfix list reads flatten's messages: with the errorformat line of
# the README, :cfile lands on the file and line each message names, for an
# input, a nested file, a fold left open and the initialisation file.
#
#   vim_quickfix_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
# shellcheck source=recipe_setup.sh
source "$(dirname "$0")/recipe_setup.sh" "$@" vim

work=$scratch/work
mkdir -p "$work/inc"
cd "$work" || exit 1
printf '%s\n' 'int a;' '/*@@Vinc/defs.h:0*/' 'int b;' >main.c
printf '%s\n' '/* defs */' 'int d;' '/*@@Sdefinitions:0*/' 'int e;' >inc/defs.h
printf '%s\n' 'x' '/*@@Xwhat*/' >bad.c
printf '%s\n' '; mine' 'language_create "c" "/*@@" "*/"' >bad.ini

# where ARGS...: the file and line Vim's quickfix list puts the cursor on for
# the message of `flatten ARGS`.
where() {
  flatten "$@" >/dev/null 2>messages && { echo "flatten $*: no message"; return; }
  rm -f place
  vim -es -N -u NONE -i NONE -c 'set efm^=flatten:\ %f:%l:\ %m' -c 'cfile messages' \
    -c 'call writefile([expand("%") . ":" . line(".")], "place")' -c 'qa!' </dev/null
  cat place 2>/dev/null || echo "vim wrote no place for: $(cat messages)"
}

while IFS='|' read -r arguments expected; do
  # shellcheck disable=SC2086
  got=$(where $arguments)
  [[ $got == "$expected" ]] || fail "flatten $arguments: vim is at '$got', expected '$expected' ($(cat messages))"
done <<'CASES'
-v main.c|inc/defs.h:3
bad.c|bad.c:2
-i bad.ini main.c|bad.ini:2
CASES
finish
