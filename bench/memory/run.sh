#!/usr/bin/env bash
# Peak memory of flatten where inputs are extreme, each measured on the
# program itself by bench/tools/measure (wait4's peak RSS, and /proc samples
# over time), with pass or FAIL against its target:
#   - one single line of LINE MB, streamed from a pipe: a plain line, and a
#     fold start whose title is that long (target: peak RSS ≤ 8 MB);
#   - SECONDS of /dev/zero through a virtual fold naming a symlink to it, and
#     through "flatten -": memory must stay flat, the program must run until
#     stopped, beside cat /dev/zero for the throughput;
#   - the initialisation file: one line of LINE MB, from a FIFO (target: peak
#     RSS ≤ 8 MB); -i naming a symlink to /dev/zero for SECONDS (flat, and
#     running until stopped); 100,000 languages, listed with -r (target: ≤
#     256 bytes a language) and all compiled for a name none matches;
#   - a chain of DEPTH nested files, each expanding the next: peak RSS and
#     its cost per open file (target: a few KB, checked at ≤ 16 KB), then the
#     same chain under a descriptor limit of half its depth, which must end
#     with a one-line message, status 1 and the output so far intact.
# A run whose memory passes CAP MB is killed and counted as a FAIL, so that an
# unbounded program cannot take the machine with it. Prints a Markdown report.
#
#   bench/memory/run.sh [--quick] [--check] [-l MB] [-t SECONDS] [-d DEPTH]
#                       [-k CAP] [-o FILE] [-b FLATTEN | FLATTEN]
#
#   --quick     a smoke run for CI: -l 16 -t 2 -d 100 -k 256
#   --check     exit with status 1 when a target is missed
#   -l MB       length of the single line in MiB (default 1024)
#   -t SECONDS  how long /dev/zero runs (default 10)
#   -d DEPTH    files in the nested chain (default 1000)
#   -k CAP      memory in MiB at which a run is killed (default 1024)
#   -o FILE     also write the report to FILE
#   FLATTEN     the program (default: build-bench/flatten, else build/flatten)
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"

line_mb=1024 seconds=10 depth=1000 cap_mb=1024 check=0 report_file="" flatten_arg=""
while (($#)); do
  case $1 in
    --quick) line_mb=16 seconds=2 depth=100 cap_mb=256 ;;
    -l) line_mb=$2; shift ;;
    -t) seconds=$2; shift ;;
    -d) depth=$2; shift ;;
    -k) cap_mb=$2; shift ;;
    *) bench_option 17,28 "$@"; shift $((bench_words - 1)) ;;
  esac
  shift
done
for number in "$line_mb" "$seconds" "$depth" "$cap_mb"; do
  [[ $number =~ ^[1-9][0-9]*$ ]] || bench_die "-l, -t, -d and -k want positive whole numbers"
done
((depth >= 4)) || bench_die "-d wants a chain of at least 4 files"
flatten=$(bench_flatten "$flatten_arg")
bench_require head tr cat awk sort grep cmp ln
bench_workdir memory
bench_build_measure
cd "$work"
cap_kb=$((cap_mb * 1024))
rss_limit_kb=8192

# The result line of measure's output (after any samples).
result_of() { grep '^wall=' <<<"$1" || true; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MB", k / 1024 }'; }
# The first line of a program's messages, without the scratch directory.
message_of() { head -1 "$1" | sed "s|$work/||g"; }

report() { echo "$*" >>"$work/report.md"; }
: >"$work/report.md"
report "## Memory of flatten at the edges"
report
report "$(bench_machine)"
report "$(bench_program "$flatten")"
report "Peak RSS is the program's own (wait4); runs over $cap_mb MB are killed (\"capped\")."

# One single line -------------------------------------------------------------
long_line() {  # prefix suffix options: the line streamed into flatten
  local bytes=$((line_mb * 1048576))
  { printf '%s' "$1"; head -c "$bytes" /dev/zero | tr '\0' a; printf '%s\n' "$2"; } |
    "$measure" -k "$cap_kb" -- "$flatten" -i "$bench_ini" "$3" - 2>"$work/stderr" || true
}
report
report "### A single line of $line_mb MiB, from a pipe"
report
report "| input | status | peak RSS | bytes written | target ≤ $(mib $rss_limit_kb) |"
report "|---|---|---:|---:|---|"
for kind in plain title; do
  echo "single line: $kind" >&2
  if [[ $kind == plain ]]; then
    line=$(result_of "$(long_line "" "" -F)") label="plain line, -F"
  else
    line=$(result_of "$(long_line '#@@>S' $':0\n#@@>E' -F)") label="fold start with that title, -F"
  fi
  kb=$(bench_field maxrss_kb "$line") status=$(bench_field status "$line")
  written=$(bench_field written "$line")
  bench_verdict "$kb" "$rss_limit_kb"
  [[ $status == exit:0 ]] || bench_fail
  # Small memory counts only with the whole output: the plain line whole
  # with its newline; for the title, its fold lines, the title cut short.
  if [[ $kind == plain ]]; then
    [[ $written == $((line_mb * 1048576 + 1)) ]] || bench_fail
  else
    [[ $written =~ ^[0-9]+$ ]] && ((written > 500 && written < 1024)) || bench_fail
  fi
  report "| $label | $status | $(mib "$kb") | $written | $verdict |"
done

# /dev/zero for a while -------------------------------------------------------
ln -s /dev/zero z
printf '#@@>Vz:0\n' >zero.txt
step_ms=$((seconds * 100))
endless() {  # measure options... -- program...: samples and result
  "$measure" -p 1048576 -t "$seconds" -s "$step_ms" -k "$cap_kb" "$@" 2>"$work/stderr" || true
}
report
report "### $seconds s of /dev/zero into a 1 MB pipe"
report
report "Flat: no sample after the first second (or half the run) more than 1 MB above it, and running until stopped."
report
report "| command | status | RSS kB sampled every $step_ms ms | peak RSS | GB/s | GB/s / cat | flat |"
report "|---|---|---|---:|---:|---:|---|"
cat_rate=""
for kind in cat virtual stdin; do
  echo "/dev/zero: $kind" >&2
  case $kind in
    cat) output=$(endless -- cat /dev/zero) label="cat /dev/zero" ;;
    virtual) output=$(endless -- "$flatten" -i "$bench_ini" -v zero.txt) label="flatten -v, #@@>Vz:0, z → /dev/zero" ;;
    stdin) output=$(endless -i /dev/zero -- "$flatten" -i "$bench_ini" -) label="flatten - </dev/zero" ;;
  esac
  line=$(result_of "$output")
  samples=$(awk '$1 == "sample" { printf "%s ", $3 }' <<<"$output")
  growth=$(awk -v from=$((seconds * 1000 < 2000 ? seconds * 500 : 1000)) '
    $1 == "sample" && $2 >= from { if (base == "") base = $3; if ($3 > top) top = $3 }
    END { print (base == "") ? 0 : top - base }' <<<"$output")
  rate=$(awk -v b="$(bench_field written "$line")" -v s="$(bench_field wall "$line")" 'BEGIN { printf "%.2f", b / s / 1e9 }')
  [[ $kind == cat ]] && cat_rate=$rate
  bench_verdict "$growth" 1024
  status=$(bench_field status "$line")
  [[ $status == timeout ]] || bench_fail
  [[ $status == exit:* && -s $work/stderr ]] && status="$status: $(message_of "$work/stderr")"
  report "| $label | $status | $samples| $(mib "$(bench_field maxrss_kb "$line")") | $rate" \
         "| $(awk -v r="$rate" -v c="$cat_rate" 'BEGIN { printf "%.2f", (c > 0) ? r / c : 0 }') | $verdict |"
done

# The initialisation file ------------------------------------------------------
printf 'plain\n' >plain.txt
report
report "### The initialisation file"
report
report "| input | status | peak RSS | target | verdict |"
report "|---|---|---:|---|---|"
echo "initialisation file: one line" >&2
mkfifo line.ini
{ printf 'language_create "top" "#@@>" "" ""\n'
  head -c $((line_mb * 1048576)) /dev/zero | tr '\0' ' '; printf '"x" "y" "z" "w"\n'; } >line.ini &
line=$(result_of "$("$measure" -k "$cap_kb" -- "$flatten" -i line.ini plain.txt 2>"$work/stderr" || true)")
wait
kb=$(bench_field maxrss_kb "$line") status=$(bench_field status "$line")
bench_verdict "$kb" "$rss_limit_kb"
[[ $status == exit:0 ]] || bench_fail
report "| -i, a line of $line_mb MiB of blanks, from a FIFO | $status | $(mib "$kb") | ≤ $(mib $rss_limit_kb) | $verdict |"

echo "initialisation file: /dev/zero" >&2
output=$(endless -- "$flatten" -i z plain.txt)
line=$(result_of "$output")
growth=$(awk -v from=$((seconds * 1000 < 2000 ? seconds * 500 : 1000)) '
  $1 == "sample" && $2 >= from { if (base == "") base = $3; if ($3 > top) top = $3 }
  END { print (base == "") ? 0 : top - base }' <<<"$output")
bench_verdict "$growth" 1024
status=$(bench_field status "$line")
[[ $status == timeout ]] || bench_fail
[[ $status == exit:* && -s $work/stderr ]] && status="$status: $(message_of "$work/stderr")"
report "| -i z, z → /dev/zero, $seconds s | $status | $(mib "$(bench_field maxrss_kb "$line")") | flat, until stopped | $verdict |"

# Every pattern can end with the name's last two bytes, so that none is ruled
# out before it is compiled, and none matches it.
awk 'BEGIN { print "language_create \"top\" \"#@@>\" \"\" \"\""
  for (i = 0; i < 100000; ++i) printf "language_create \"l%d\" \"#@@\" \"\" \".*\\\\.%dxt\"\n", i, i }' >many.ini
echo "initialisation file: 100,000 languages" >&2
small=$(result_of "$("$measure" -k "$cap_kb" -- "$flatten" -i "$bench_ini" plain.txt 2>/dev/null || true)")
listed=$(result_of "$("$measure" -k "$cap_kb" -o many.out -- "$flatten" -i many.ini -r 2>/dev/null || true)")
guessed=$(result_of "$("$measure" -k "$cap_kb" -- "$flatten" -i many.ini plain.txt 2>/dev/null || true)")
per_language=$(awk -v a="$(bench_field maxrss_kb "$listed")" -v b="$(bench_field maxrss_kb "$small")" \
  'BEGIN { printf "%.0f", (a - b) * 1024 / 100000 }')
bench_verdict "$per_language" 256
[[ $(bench_field status "$listed") == exit:0 ]] && grep -q '^100001 languages' many.out || bench_fail
report "| 100,000 languages (-r) | $(bench_field status "$listed") | $(mib "$(bench_field maxrss_kb "$listed")"): $per_language bytes a language | ≤ 256 bytes a language | $verdict |"
per_compiled=$(awk -v a="$(bench_field maxrss_kb "$guessed")" -v b="$(bench_field maxrss_kb "$small")" \
  'BEGIN { printf "%.0f", (a - b) * 1024 / 100000 }')
report "| 100,000 languages, a name none matches (each compiled) | $(bench_field status "$guessed") | $(mib "$(bench_field maxrss_kb "$guessed")"): $per_compiled bytes a language | - | - |"

# A chain of nested files -----------------------------------------------------
for ((i = 0; i < depth; ++i)); do
  if ((i + 1 < depth)); then
    printf 'level %d\n#@@>Vc%04d.txt:0\n' "$i" $((i + 1)) >"$(printf c%04d.txt "$i")"
  else
    printf 'level %d\n' "$i" >"$(printf c%04d.txt "$i")"
  fi
done
chain() {  # descriptor-limit output first-file
  (ulimit -n "$1" && "$measure" -o "$2" -k "$cap_kb" -- "$flatten" -i "$bench_ini" -v "$3") \
    2>"$work/stderr" || true
}
hard=$(ulimit -Hn)
limit=$((depth + 32))
[[ $hard == unlimited ]] || ((limit <= hard)) || limit=$hard
((limit >= depth + 8)) || bench_die "the hard descriptor limit $hard is too low for a chain of $depth"
echo "nested chain of $depth" >&2
base=$(chain "$limit" single.out "$(printf c%04d.txt $((depth - 1)))")
full=$(chain "$limit" full.out c0000.txt)
full_status=$(bench_field status "$full")
full_levels=$(grep -c '^level' full.out || true)
per_level=$(awk -v a="$(bench_field maxrss_kb "$full")" -v b="$(bench_field maxrss_kb "$base")" -v d="$depth" \
  'BEGIN { printf "%.1f", (a - b) / (d - 1) }')
bench_verdict "$per_level" 16
[[ $full_status == exit:0 && $full_levels == "$depth" ]] || bench_fail
report
report "### A chain of $depth nested files, each expanding the next (-v)"
report
report "- Whole chain (descriptor limit $limit): $full_status, $full_levels of $depth files written," \
       "peak RSS $(mib "$(bench_field maxrss_kb "$full")") against $(mib "$(bench_field maxrss_kb "$base")")" \
       "for the last file alone: $per_level kB per open nested file (target: a few KB, ≤ 16 KB): $verdict"

near_limit=$((depth / 2))
near=$(chain "$near_limit" near.out c0000.txt)
near_status=$(bench_field status "$near")
near_levels=$(grep -c '^level' near.out || true)
message_lines=$(wc -l <"$work/stderr")
prefix=no
cmp -s -n "$(stat -c %s near.out)" near.out full.out && prefix=yes
verdict=pass
if [[ $near_status != exit:1 || $message_lines != 1 || $prefix != yes ]] ||
   ! grep -q '^flatten: ' "$work/stderr"; then
  bench_fail
fi
report "- Under a descriptor limit of $near_limit: $near_status after $near_levels files," \
       "$((near_limit - near_levels)) descriptors held besides one per open file;" \
       "$message_lines line(s) of message: \`$(message_of "$work/stderr")\`;" \
       "output a prefix of the whole chain's: $prefix. Expected: status 1, one line, a prefix: $verdict"

cat "$work/report.md"
bench_finish
exit 0
