#!/usr/bin/env bash
# less with the LESSOPEN preprocessor of the README, in a real terminal
# (tmux): a folded file shows flattened, fold lines in colour; a file that
# flatten fails on shows as it stands; q quits.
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
cd "$work" || exit 1

tmux_start "$scratch" env TERM=xterm "LESSOPEN=||flatten-lessopen %s" \
  bash -c 'less -R main.c; less -R bad.sh; echo "second less ended"; sleep 60'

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
tmux_wait_for 'second less ended' || fail "q did not quit the second less"

finish
