#!/usr/bin/env bash
# The git recipe over a history: flatten-textconv shows a broken version as
# it stands, so git log -p reaches the oldest commit; the xfuncname setting
# puts the nearest fold title in each hunk header; git blame keeps the
# file's own line numbers.
#
#   git_history_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
# shellcheck source=recipe_setup.sh
source "$(dirname "$0")/recipe_setup.sh" "$@" git

repo=$scratch/repo
git_repo_enter "$repo"
printf '%s\n' '*.[ch] diff=flatten' >.gitattributes

cp "$source_dir/examples/main.c" main.c
git add . && git commit -qm 'the oldest version'
# Edited by hand: a fold end lost, so flatten fails on this version.
sed -i '14d' main.c
git commit -qam 'a broken version'
git show HEAD~:main.c >main.c
sed -i 's/puts("nothing")/puts("none")/' main.c
git commit -qam 'mended'

# Without the wrapper git stops at the broken version.
git config diff.flatten.textconv 'flatten -F -A'
git log -p >/dev/null 2>&1 && fail "git log -p with plain flatten passes over the broken version"

# The recipe.
git config diff.flatten.textconv flatten-textconv
git config diff.flatten.xfuncname '^[[:space:]]*(\{\{\{ .*)$'
log=$(git log -p 2>"$scratch/log.err") || fail "git log -p fails: $(cat "$scratch/log.err")"
expect_line "$log" '    the oldest version'
expect_line "$log" '    a broken version'
expect_line "$log" '+    puts("none");'
# The broken version's own text is shown as it stands, and flatten said why.
expect_line "$log" '+/*@@SCount the arguments:2*/'
grep -q "too many 'start folds'" "$scratch/log.err" || fail "no message for the broken version: $(cat "$scratch/log.err")"

# A hunk header holds the nearest fold title above the hunk: with one line
# of context, that of the fold around the change; with git's three, that of
# the fold before it.
header() { git diff "$@" HEAD~2 HEAD | grep -E '^@@ ' | sed -E 's/^@@ [^@]* @@ ?//'; }
expect_line "$(header -U1)" '{{{ Say "nothing" when there are none'
expect_line "$(header)" '{{{ Count the arguments'

# With -F and no expansion every input line gives one output line, so blame
# over the flattened text keeps the file's line numbers.
blame=$(git blame --textconv -s -n HEAD -- main.c) || fail "git blame fails"
[[ $(wc -l <<<"$blame") -eq $(wc -l <main.c) ]] || fail "blame has $(wc -l <<<"$blame") lines for $(wc -l <main.c)"
expect_line "$(grep -F 'puts("none")' <<<"$blame" | sed -E 's/^[0-9a-f]+ +//')" '17 17)     puts("none");'

finish
