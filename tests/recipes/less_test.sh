#!/usr/bin/env bash
# less with the LESSOPEN preprocessor of the README, in a real terminal
# (tmux): a folded file shows flattened, fold lines in colour when LESS has
# -R and without escapes when it has not; a file that flatten fails on, or
# that holds no reserved comment of its language, shows as it stands; q
# quits. The lesspipe recipe's ~/.lessfilter too, when lesspipe is there.
#
#   less_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
# shellcheck source=recipe_setup.sh
source "$(dirname "$0")/recipe_setup.sh" "$@" less tmux python3
# shellcheck source=../support/tmux_session.sh
source "$source_dir/tests/support/tmux_session.sh"
trap 'tmux_stop; rm -rf "$scratch"' EXIT

work=$scratch/work
mkdir -p "$work"
cp "$source_dir/examples/main.c" "$source_dir/examples/defs.h" "$work/"
printf '%s\n' 'echo start' '#@@>!not a kind letter' 'echo end' >"$work/bad.sh"
# Reserved comments of C in a file of another language: no fold of its own.
printf '%s\n' 'notes' '/*@@SNot a fold here:2*/' 'end' >"$work/notes.txt"
printf 'no line end' >"$work/open.txt"
cd "$work" || exit 1

# What the preprocessor writes, and its status, for each setting of LESS.
# Nothing, with status 1, leaves the file to less as it stands.
escape=$'\e'
for file in notes.txt open.txt bad.sh; do
  out=$(LESS=-R flatten-lessopen "$file")
  status=$?
  [[ -z $out && $status == 1 ]] || fail "$file: status $status, output '$out'"
done
while IFS='|' read -r less_setting colour; do
  out=$(LESS=$less_setting flatten-lessopen main.c) || fail "LESS '$less_setting': status $?"
  grep -qF '{{{ Count the arguments' <<<"$out" || fail "LESS '$less_setting': not flattened"
  if [[ $colour == yes ]]; then
    [[ $out == "$escape"* ]] || fail "LESS '$less_setting': no colour"
  else
    [[ $out != *"$escape"* ]] || fail "LESS '$less_setting': colour escapes"
  fi
done <<'EOF_CASES'
-R|yes
-r|yes
FRX|yes
-i -MR|yes
--RAW-CONTROL-CHARS|yes
--raw-control-chars|yes
-|no
-i|no
-R -+R|no
-PReading|no
--quit-if-one-screen|no
EOF_CASES
# Options of the user's own still follow LESS.
out=$(LESS='' flatten-lessopen -F -a main.c) || fail "own options: status $?"
[[ $out != *"$escape"* ]] || fail "own -a wrote colour without -R in LESS"
out=$(LESS=-R flatten-lessopen -F -a main.c) || fail "own options: status $?"
[[ $out == "$escape"* ]] || fail "own options: no colour with -R in LESS"

tmux_start "$scratch" env TERM=xterm "LESSOPEN=||flatten-lessopen %s" LESS=-R \
  bash -c 'less main.c; less bad.sh; less notes.txt; env -u LESS less main.c
           echo "last less ended"; sleep 60'

# The open folds, the closed fold and the expanded virtual fold.
tmux_wait_for '<<< main.c' || exit 1
screen=$(tmux_screen)
expect_line "$screen" '  {{{ Count the arguments'
expect_line "$screen" '  ... Say "nothing" when there are none'
expect_line "$screen" '>>> defs.h the shared definitions'
expect_line "$screen" '#define MAX_COUNT 100'
grep -F '/*@@' <<<"$screen" && fail "less shows reserved comments"
# Fold lines in yellow, every other line not.
colours=$(tmux_screen -e | python3 "$source_dir/tests/support/screen_colours.py")
wrong=$(awk -F '\t' '{ fold = $2 ~ /^ *({{{|}}}|\.\.\.|>>>|<<<)/ }
                    fold != ($1 == 33) { print }' <<<"$colours")
[[ -z $wrong ]] || fail "lines in the wrong colour:"$'\n'"$wrong"
grep -q '^33' <<<"$colours" || fail "no colour at all"

tmux_keys q
# The second less takes the screen as soon as the first has quit, so its
# text, not the line echoed between them, shows that q quit the first.
tmux_wait_for '#@@>!not a kind letter' ||
  fail "q did not quit less, or the file flatten fails on is not shown as it stands"
tmux_keys q
tmux_wait_for '/*@@SNot a fold here:2*/' || fail "a file with no fold of its own is not shown as it stands"
# Plain less, with no -R: flattened, and no escape shown as text.
tmux_keys q
tmux_wait_for '<<< main.c' || exit 1
screen=$(tmux_screen)
expect_line "$screen" '  {{{ Count the arguments'
grep -F 'ESC' <<<"$screen" && fail "plain less shows escapes as text"
tmux_keys q
tmux_wait_for 'last less ended' || fail "q did not quit the last less"

# lesspipe's user filter: flattened output, or nothing and lesspipe goes on.
if command -v lesspipe >/dev/null; then
  # shellcheck disable=SC2016 # the filter's own $1
  printf '%s\n' '#!/bin/sh' 'exec flatten-lessopen "$1"' >"$HOME/.lessfilter"
  chmod +x "$HOME/.lessfilter"
  out=$(LESS=-R lesspipe main.c)
  grep -qF '>>> defs.h the shared definitions' <<<"$out" || fail "lesspipe: not flattened"
  [[ $out == "$escape"* ]] || fail "lesspipe: no colour with -R in LESS"
  out=$(LESS=-R lesspipe notes.txt)
  [[ -z $out ]] || fail "lesspipe: a file with no fold of its own came out as '$out'"
fi

finish
