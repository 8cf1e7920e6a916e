#!/usr/bin/env bash
# Runs the bash completion function on a table of command lines and compares
# COMPREPLY with the words expected.
#
#   bash_completion_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
flatten=$1
source_dir=$2

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flatten-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/bin" "$scratch/work/sub"
ln -s "$flatten" "$scratch/bin/flatten"
export PATH=$scratch/bin:$PATH
cd "$scratch/work" || exit 1
export HOME=$scratch/home
# The default search finds ~/.flattenrc first; a name longer than the
# listing's column pushes the rest of its line to the right.
printf '%s\n' 'language_create "alpha" "#@@>" "" ".*\\.a"' \
  'language_create "averyverylonglanguagename" "//@@" "" ".*\\.b"' >"$HOME/.flattenrc"
printf '%s\n' 'language_create "epsilon" "#@@>" "" ""' >"$HOME/extra.ini"
printf '%s\n' '; two languages' 'language_create "gamma" "#@@>" "" ""' \
  'language_create "delta" "%@@" "" ""' >my.ini
printf '%s\n' 'language_create "spaced" "#@@>" "" ""' >"my file.ini"
touch a.c b.h -- -x.c

# shellcheck source=/dev/null
source "$source_dir/contrib/completion/flatten.bash" || exit 1

failures=0
program=$flatten # the first word of the command lines
# check_at CWORD EXPECTED WORD... : WORD number CWORD (from 1) is the one
# being completed; EXPECTED is the sorted COMPREPLY joined by '|'.
check_at() {
  local cword=$1 expected=$2
  shift 2
  COMP_WORDS=("$program" "$@")
  COMP_CWORD=$cword
  COMPREPLY=()
  _flatten
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: flatten $* (word $cword) -> '$got', expected '$expected'"
    ((failures++))
  fi
}
# check EXPECTED WORD... : the last WORD is the one being completed.
check() { check_at $(($# - 1)) "$@"; }

all_files='-x.c|a.c|b.h|my file.ini|my.ini|sub'
all_options='--|-A|-F|-L|-M|-V|-a|-d|-f|-i|-l|-r|-v'

# After -d: the languages of the file the run would read.
check 'alpha|averyverylonglanguagename' -d ''
check 'alpha|averyverylonglanguagename' -d a
check 'averyverylonglanguagename' -d av
check '' -d z
check 'delta|gamma' -i my.ini -d ''
check 'delta|gamma' -f -i my.ini -F -d ''
check_at 2 'delta|gamma' -d '' -i my.ini
check_at 2 'gamma' -d g -i my.ini a.c
check 'delta|gamma' -ixyz my.ini -d ''
check 'gamma' -i my.ini -dxyz g
check 'spaced' -i "'my file.ini'" -d ''
check 'spaced' -i 'my\ file.ini' -d ''
# shellcheck disable=SC2088 # the tilde as typed, for flatten to expand
check 'epsilon' -i '~/extra.ini' -d ''
# shellcheck disable=SC2088
check 'epsilon' -i my.ini -i '~/extra.ini' -d ''
check 'alpha|averyverylonglanguagename' -i missing.ini -d ''
# After -i: file names.
check "$all_files" -i ''
check 'my file.ini|my.ini' -i m
check "$all_files" -i -d ''
check "$all_options" -d -- -
# Option letters while options may still come.
check "$all_options" -
check '-V' -f -V
check "$all_options" -fv -
check "$all_options" -d c -
check "$all_options" -i my.ini -
# File names once the options have ended, also for words that begin with -.
check "$all_files" ''
check "$all_files" -f ''
check 'sub' -f s
check '-x.c' -- -
check '-x.c' --foo -
check '-x.c' a.c -
check '-x.c' - -
check '-x.c' a.c -d -

# Through an alias, the flatten on PATH is asked; so is it by its name.
shopt -s expand_aliases
alias myflatten=flatten
program=myflatten
check 'alpha|averyverylonglanguagename' -d ''
program=flatten
check 'delta|gamma' -i my.ini -d ''

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
