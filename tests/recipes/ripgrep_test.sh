#!/usr/bin/env bash
# rg --pre with the README's wrapper: a search sees the flattened text
# (decoded fold titles, the contents of closed folds, indentation); a file
# that flatten fails on, and a binary file, are searched as they stand.
#
#   ripgrep_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
# shellcheck source=recipe_setup.sh
source "$(dirname "$0")/recipe_setup.sh" "$@" rg

work=$scratch/work
mkdir -p "$work"
cp "$source_dir/examples/main.c" "$source_dir/examples/defs.h" "$work/"
printf '%s\n' 'echo start' '#@@>!not a kind letter' 'echo end' >"$work/bad.sh"
printf 'binary\0#@@>SPattern in a binary file:0\n' >"$work/data.bin"
cd "$work" || exit 1

search() { rg --no-heading --with-filename --sort path --pre flatten-rg-pre "$@" .; }

# A title with an escape (\58; is ':') is found as it reads.
out=$(search -F 'About this file: an example')
expect_line "$out" './main.c:{{{ About this file: an example for flatten'
[[ -z $(rg -F 'About this file: an example' .) ]] || fail "found in the folded text too"
# A line of a closed fold, indented as flattened, and no reserved comment.
out=$(search -F 'puts("nothing")')
expect_line "$out" './main.c:    puts("nothing");'
[[ -z $(search -F '/*@@') ]] || fail "reserved comments are searched"
# A virtual fold is a line of its own file, not expanded into main.c.
out=$(search 'MAX_COUNT 100')
expect_line "$out" './defs.h:#define MAX_COUNT 100'
[[ $(wc -l <<<"$out") == 1 ]] || fail "nested file searched twice: $out"
# Files that flatten does not take.
expect_line "$(search -F 'not a kind')" './bad.sh:#@@>!not a kind letter'
[[ $(search -c --binary -F 'Pattern in a binary') == './data.bin:1' ]] || fail "binary file not searched as it stands"

finish
