#!/usr/bin/env bash
# Runs .ci/real-code-check on small trees: one of plain code, which must pass
# (a Perl banner, a file without a final newline), and one whose lines
# flatten reads as reserved comments, which must fail and name each line.
#
#   real_code_check_test.sh FLATTEN_BINARY SOURCE_DIR
set -uo pipefail
flatten=$1
source_dir=$2
check=("$source_dir/.ci/real-code-check" --flatten "$flatten" --ini "$source_dir/flatten.ini")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/flatten-real-code.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/plain" "$scratch/folded"
printf '%s\n' 'package Pod::Like;' '#@@@@@@@@@@@@@@@@@@@@@@@@' 'sub new { }' >"$scratch/plain/Like.pm"
printf '#!/bin/sh\necho no final newline' >"$scratch/plain/run.sh"
printf '%s\n' '/*@{*/' 'int x;' '  /*@@Sindented, so plain:0*/' >"$scratch/plain/group.h"
printf '%s\n' '/*@@Sa fold:0*/' 'int x;' '/*@@E*/' >"$scratch/folded/fold.c"
# A start past column 500 is no line start: only line 2 is reported.
{ printf '%0500d' 0; printf '#@@>Snot at a line start:0\n#@@>!\n'; } >"$scratch/folded/long.py"

failures=0
fail() { echo "FAIL: $*"; ((failures++)); }

out=$("${check[@]}" "$scratch/plain") || fail "plain code fails: $out"
[[ $out == *"3 files under $scratch/plain; "*"0 files with 0 lines read as reserved comments"* ]] ||
  fail "plain code summary: $out"

out=$("${check[@]}" "$scratch/folded") && fail "folded code passes: $out"
expected="$scratch/folded/fold.c:1:1: [c] begins with '/*@@': fold line (kind S): /*@@Sa fold:0*/
$scratch/folded/fold.c:3:1: [c] begins with '/*@@': fold line (kind E): /*@@E*/
$scratch/folded/long.py:2:1: [python] begins with '#@@>': bad reserved comment: #@@>!"
got=$(grep -v '^real-code-check:' <<<"$out" | LC_ALL=C sort)
[[ $got == "$expected" ]] || fail "folded code report:"$'\n'"$got"$'\n'"expected:"$'\n'"$expected"
[[ $out == *"2 files with 3 lines read as reserved comments"* ]] || fail "folded code summary: $out"

# The same banner under a start that it begins with.
sed 's/"#@@>"/"#@@" /' "$source_dir/flatten.ini" >"$scratch/old.ini"
out=$("${check[@]}" --ini "$scratch/old.ini" "$scratch/plain/Like.pm") && fail "banner passes the old start"
[[ $out == *"Like.pm:2:1: [perl] begins with '#@@': bad reserved comment"* ]] || fail "banner report: $out"

((failures)) && exit 1
echo "all cases passed"
