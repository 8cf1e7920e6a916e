#!/usr/bin/env bash
# The texts of the Windows zip: the README and the Windows manual end every
# line in CR LF, and the manual tells of nothing Windows lacks.
#
#   windows_texts_test.sh MANUAL README
set -uo pipefail
manual=$1
readme=$2
failures=0
fail() { echo "FAIL: $*"; ((failures++)); }

for text in "$manual" "$readme"; do
  [[ -s $text ]] || { fail "$text is missing or empty"; continue; }
  bare=$(grep -c $'[^\r]$\|^$' "$text")
  ((bare == 0)) || fail "$text: $bare lines without CR LF"
  [[ $(tail -c 2 "$text" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "$text: last line not ended"
done
for word in '~' HOME TERM .flattenrc; do
  grep -nF -- "$word" "$manual" && fail "the Windows manual names $word"
done
for word in flatten.exe NO_COLOR --version 'printable ASCII'; do
  grep -qF -- "$word" "$manual" || fail "the Windows manual lacks $word"
done
((failures)) && { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
