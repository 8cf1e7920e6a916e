#!/usr/bin/env bash
# git diff and git log -p through the textconv driver of the README: a
# changed fold title and a changed line inside a closed fold show as
# flattened lines, from the work tree and from two commits (where git hands
# the driver temporary files that keep only the base name).
#
#   git_diff_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
# shellcheck source=recipe_setup.sh
source "$(dirname "$0")/recipe_setup.sh" "$@" git

repo=$scratch/repo
git_repo_enter "$repo"
mkdir -p src
# The recipe.
git config diff.flatten.textconv flatten-textconv
printf '%s\n' '*.[ch] diff=flatten' 'CMakeLists.txt diff=flatten' >.gitattributes

cp "$source_dir/examples/main.c" "$source_dir/examples/defs.h" src/
printf '%s\n' '#@@>SThe program:0' 'project(demo C)' '#@@>E' >CMakeLists.txt
git add . && git commit -qm first

sed -i 's/SCount the arguments:/SCount every argument:/; s/puts("nothing")/puts("none")/' src/main.c
sed -i 's/SThe program:/SOne program:/' CMakeLists.txt

check_diff() {
  local what=$1 diff=$2
  expect_line "$diff" '-  {{{ Count the arguments'
  expect_line "$diff" '+  {{{ Count every argument'
  expect_line "$diff" '-    puts("nothing");'
  expect_line "$diff" '+    puts("none");'
  expect_line "$diff" '-{{{ The program'
  expect_line "$diff" '+{{{ One program'
  grep -E '^[-+ ](/\*@@|#@@)' <<<"$diff" && fail "$what shows reserved comments"
}
check_diff 'git diff' "$(git diff)"
git commit -qam second
check_diff 'git diff HEAD~ HEAD' "$(git diff HEAD~ HEAD)"
check_diff 'git log -p' "$(git log -p -1)"
check_diff 'git show' "$(git show)"
# The folded text itself is still there for patches.
expect_line "$(git diff --no-textconv HEAD~ HEAD)" '+/*@@SCount every argument:2*/'
expect_line "$(git format-patch -1 --stdout)" '+/*@@SCount every argument:2*/'

finish
