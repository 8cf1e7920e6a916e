# shellcheck shell=bash
# Sourced by each recipe test: a scratch directory, and flatten on PATH as
# if installed (the program with flatten.ini beside it), a clean HOME, and
# the contrib scripts on PATH.
#
#   source recipe_setup.sh FLATTEN_BINARY SOURCE_DIR TOOL...
# Exits 77 (skipped) when a TOOL is missing.
flatten=$1
source_dir=$2
shift 2
for tool; do
  command -v "$tool" >/dev/null || { echo "no $tool"; exit "${FLATTEN_SKIP_STATUS:-77}"; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flatten-recipe.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin" "$scratch/home"
ln -s "$flatten" "$scratch/bin/flatten"
ln -s "$source_dir/flatten.ini" "$scratch/bin/flatten.ini"
export HOME=$scratch/home
export PATH=$scratch/bin:$source_dir/contrib:/usr/bin:/bin
export LC_ALL=C
unset LESSOPEN LESSCLOSE

failures=0
fail() { echo "FAIL: $*"; ((failures++)); }
# expect_line TEXT NAME: TEXT (the output of a tool) has the whole line NAME.
expect_line() { grep -qxF -- "$2" <<<"$1" || fail "no line '$2' in:"$'\n'"$1"; }
# git_repo_enter DIR: makes DIR an empty git repository with a committer
# and enters it.
git_repo_enter() {
  mkdir -p "$1" && cd "$1" || exit 1
  git init -q
  git config user.name tester
  git config user.email tester@example.org
}
finish() {
  ((failures)) && { echo "$failures check(s) failed"; exit 1; }
  echo "all checks passed"
}
