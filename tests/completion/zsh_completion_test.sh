#!/usr/bin/env bash
# Types command lines into an interactive zsh in a tmux terminal, presses Tab
# and checks what the completion shows or writes on the line.
#
#   zsh_completion_test.sh FLATTEN_BINARY SOURCE_DIR
# Exits 77 (skipped) without zsh or tmux.
set -uo pipefail
flatten=$1
source_dir=$2
if ! command -v zsh >/dev/null || ! command -v tmux >/dev/null; then echo "no zsh or tmux"; exit "${FLATTEN_SKIP_STATUS:-77}"; fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flatten-zsh.XXXXXX")
# shellcheck source=../support/tmux_session.sh
source "$source_dir/tests/support/tmux_session.sh"
trap 'tmux_stop; rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/bin" "$scratch/work/sub"
ln -s "$flatten" "$scratch/bin/flatten"
printf '%s\n' 'language_create "alpha" "#@@>" "" ".*\\.a"' \
  'language_create "averyverylonglanguagename" "//@@" "" ".*\\.b"' >"$scratch/home/.flattenrc"
printf '%s\n' 'language_create "gamma" "#@@>" "" ""' 'language_create "delta" "%@@" "" ""' \
  >"$scratch/work/my.ini"
touch "$scratch/work/a.c" "$scratch/work/-x.c"
cat >"$scratch/home/.zshrc" <<ZSHRC
fpath=("$source_dir/contrib/completion" \$fpath)
autoload -Uz compinit && compinit -u -d "$scratch/home/.zcompdump"
PS1='%% '
ZSHRC

cd "$scratch/work" || exit 1
# When one command of a pipeline ends, zsh sends SIGCONT to the others; one
# that arrives while the leak checker of a sanitizer build stops flatten at
# its exit cancels that stop, and flatten then spins for ever. The completion
# drops flatten's messages, so no leak report would be seen there anyway.
tmux_start "$scratch" env -i TERM=xterm HOME="$scratch/home" PATH="$scratch/bin:/usr/bin:/bin" \
  ASAN_OPTIONS=detect_leaks=0 zsh --no-globalrcs -i
tmux_wait_for '%' || exit 1

failures=0
# complete TYPED EXPECTED...: types TYPED on a fresh screen, then for each
# EXPECTED presses Tab and waits for it. zsh shows no list while keys are
# pending, so each Tab waits for the one before. The screen comes without
# trailing blanks, so the space after a completed word does not show.
complete() {
  tmux_keys C-u C-l
  # A shell that never clears its line answers no later case either.
  tmux_wait_for_screen '%' || exit 1
  tmux_keys -l "$1"
  shift
  local expected
  for expected; do
    tmux_keys Tab
    tmux_wait_for "$expected" || { ((failures++)); return; }
  done
}

complete 'flatten -d ' '% flatten -d a' 'averyverylonglanguagename'
complete 'flatten -d av' '% flatten -d averyverylonglanguagename'
complete 'flatten -i my.ini -d g' '% flatten -i my.ini -d gamma'
complete 'flatten -i m' '% flatten -i my.ini'
complete 'flatten -' 'show the contents of open folds'
complete 'flatten -d c -' 'expand all virtual folds'
complete 'flatten -f -' 'write line markers for compilers'
complete 'flatten -- -' '% flatten -- -x.c'
complete 'flatten a.c -' '% flatten a.c -x.c'

if ((failures)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
