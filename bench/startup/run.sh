#!/usr/bin/env bash
# Start-up cost of flatten against cat: COUNT invocations of each on the same
# small file, one after the other from bench/tools/measure (posix_spawn and
# wait4, no shell in between), in interleaved rounds. A round's ratio is the
# time of flatten's COUNT invocations over cat's in the same round. Two names
# are measured: small.c, whose language the first pattern of flatten.ini
# after the default one finds, and small.txt, which no pattern matches (so
# every pattern is tried). Prints a Markdown report.
#
#   bench/startup/run.sh [--quick] [--check] [-c COUNT] [-n ROUNDS] [-o FILE]
#                        [-b FLATTEN | FLATTEN]
#
#   --quick    a smoke run for CI: -c 200 -n 2
#   --check    exit with status 1 when a target is missed
#   -c COUNT   invocations of every command in a round (default 10000)
#   -n ROUNDS  rounds (default 5)
#   -o FILE    also write the report to FILE
#   FLATTEN    the program (default: build-bench/flatten, else build/flatten)
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"

count=10000 rounds=5 check=0 report_file="" flatten_arg=""
while (($#)); do
  case $1 in
    --quick) count=200 rounds=2 ;;
    -c) count=$2; shift ;;
    -n) rounds=$2; shift ;;
    *) bench_option 10,18 "$@"; shift $((bench_words - 1)) ;;
  esac
  shift
done
[[ $count =~ ^[1-9][0-9]*$ && $rounds =~ ^[1-9][0-9]*$ ]] || bench_die "-c and -n want positive numbers"
flatten=$(bench_flatten "$flatten_arg")
bench_require cat awk sort
bench_workdir startup
bench_build_measure
cd "$work"

# The same twelve lines of folded text in the two languages' comment forms.
write_small() {  # start end file
  {
    echo "first line"
    echo "${1}SA fold:2${2}"
    printf '  line %d\n' 1 2 3
    echo "${1}sB closed fold:2${2}"
    echo "  hidden"
    echo "${1}E${2}"
    echo "${1}E${2}"
    printf 'last line %d\n' 1 2 3
  } >"$3"
}
write_small '#@@>' '' small.txt
write_small '/*@@' '*/' small.c

names=("cat" "flatten small.c" "flatten small.txt")
# shellcheck disable=SC2016  # evaluated later, by run_command
commands=('cat small.txt' '"$flatten" -i "$bench_ini" small.c' '"$flatten" -i "$bench_ini" small.txt')
run_command() {  # index times
  local times=$2
  eval "set -- ${commands[$1]}"
  "$measure" -r "$times" -- "$@"
}
declare -A wall cpu rss
for i in "${!names[@]}"; do  # a clean run of each, warming the caches
  line=$(run_command "$i" 1) || bench_die "${names[$i]} failed: $line"
done
for ((round = 0; round < rounds; ++round)); do
  echo "round $((round + 1)) of $rounds" >&2
  for ((k = 0; k < ${#names[@]}; ++k)); do
    i=$(((k + round) % ${#names[@]}))
    line=$(run_command "$i" "$count") || bench_die "${names[$i]} failed: $line"
    wall[$i]+="$(bench_field wall "$line") "
    cpu[$i]+="$(bench_field cpu "$line") "
    rss[$i]+="$(bench_field maxrss_kb "$line") "
  done
done

per_call_ms() {  # seconds for COUNT invocations
  bench_format %.3f "$(awk -v c="$count" '{ for (i = 1; i <= NF; ++i) printf "%.6f ", $i * 1000 / c }' <<<"$1" | bench_stats)"
}

{
  echo "## Start-up of flatten against cat"
  echo
  echo "$count invocations of every command per round, $rounds interleaved rounds; each figure is" \
       "the median (min–max) over the rounds, a ratio taken round by round. The input is a" \
       "12-line folded file; output goes to /dev/null; flatten reads flatten.ini (-i)."
  bench_machine
  bench_program "$flatten"
  echo
  echo "| command | wall ms per call | CPU ms per call | wall / cat | CPU / cat | peak RSS kB |"
  echo "|---|---:|---:|---:|---:|---:|"
  for i in "${!names[@]}"; do
    echo "| ${names[$i]} | $(per_call_ms "${wall[$i]}") | $(per_call_ms "${cpu[$i]}")" \
         "| $(bench_ratio "${wall[$i]}" "${wall[0]}") | $(bench_ratio "${cpu[$i]}" "${cpu[0]}")" \
         "| $(bench_stats <<<"${rss[$i]}" | cut -d' ' -f3) |"
  done
  echo
  echo "### Against the target (medians)"
  echo
  for i in 1 2; do
    value=$(bench_median_ratio "${wall[$i]}" "${wall[0]}")
    bench_verdict "$value" 1.15
    echo "- ${names[$i]}: $count invocations take $(printf %.2f "$value") times cat's (target ≤ 1.15): $verdict"
  done
} >"$work/report.md"
cat "$work/report.md"
bench_finish
exit 0
