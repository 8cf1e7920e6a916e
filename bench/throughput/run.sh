#!/usr/bin/env bash
# Throughput of flatten on one generated folded C file, side by side with its
# peers: into a pipe against cat writing into a pipe of the same size (1 MB,
# what flatten grows its own pipe to), against plain cat (the kernel's default
# pipe), grep -v and awk; into a regular file against dd bs=1M and cat. Every
# program is timed and measured on its own by bench/tools/measure (wall time,
# user+system CPU time, peak RSS from wait4), the commands interleaved, run
# after run. Prints a Markdown report.
#
#   bench/throughput/run.sh [--quick] [--check] [-s MB] [-m MB] [-n RUNS]
#                           [-S SHAPE] [-B OTHER] [-o FILE] [-b FLATTEN | FLATTEN]
#
#   --quick    a smoke run for CI: -s 20 -m 2 -n 3
#   --check    exit with status 1 when a target is missed
#   -s MB      size of the timed file (default 200)
#   -m MB      size of the smaller file of the memory comparison (default 20)
#   -n RUNS    runs of every command (default 11)
#   -S SHAPE   the generated file: mixed (default), folds (a third of the
#              lines fold lines) or short (plain lines of 11 bytes)
#   -B OTHER   a second flatten program timed beside the first (-F rows),
#              to compare two builds in one run
#   -o FILE    also write the report to FILE
#   FLATTEN    the program (default: build-bench/flatten, else build/flatten)
set -euo pipefail
# shellcheck source=bench/lib.sh
source "$(dirname "$0")/../lib.sh"

size=200 small=20 runs=11 shape=mixed check=0 other="" report_file="" flatten_arg=""
while (($#)); do
  case $1 in
    --quick) size=20 small=2 runs=3 ;;
    -s) size=$2; shift ;;
    -m) small=$2; shift ;;
    -n) runs=$2; shift ;;
    -S) shape=$2; shift ;;
    -B) other=$(bench_flatten "$2"); shift ;;
    *) bench_option 10,23 "$@"; shift $((bench_words - 1)) ;;
  esac
  shift
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || bench_die "-n wants a positive number of runs"
[[ $shape =~ ^(mixed|folds|short)$ ]] || bench_die "-S wants mixed, folds or short"
flatten=$(bench_flatten "$flatten_arg")
bench_require python3 cat grep awk dd sort
bench_workdir throughput
bench_build_measure
cd "$work"

echo "generating ${size} MB and ${small} MB files ($shape) in $work" >&2
python3 "$bench_dir/throughput/generate.py" --shape "$shape" "$size" big.c
python3 "$bench_dir/throughput/generate.py" --shape "$shape" "$small" small.c

mb=1048576
# name | where the output goes (pipe:BYTES, 0 for the kernel's default, or
# file) | command, whose words are evaluated with $f naming the input.
rows=(
  "cat, 64 KB pipe|pipe:0|cat \"\$f\""
  "cat, 1 MB pipe|pipe:$mb|cat \"\$f\""
  "grep -v|pipe:0|grep -v '^/\\*@@' \"\$f\""
  "awk|pipe:0|awk '!/^\\/\\*@@/' \"\$f\""
  "flatten -F|pipe:0|\"\$flatten\" -i \"\$bench_ini\" -F \"\$f\""
  "flatten|pipe:0|\"\$flatten\" -i \"\$bench_ini\" \"\$f\""
  "flatten -f -l|pipe:0|\"\$flatten\" -i \"\$bench_ini\" -f -l \"\$f\""
  "dd bs=1M|file|dd if=\"\$f\" bs=1M status=none"
  "dd bs=1M, as much as -F writes|file|dd if=\"\${f%.c}.flat\" bs=1M status=none"
  "cat|file|cat \"\$f\""
  "flatten -F|file|\"\$flatten\" -i \"\$bench_ini\" -F \"\$f\""
)
if [[ -n $other ]]; then
  rows+=("other flatten -F|pipe:0|\"\$other\" -i \"\$bench_ini\" -F \"\$f\""
         "other flatten -F|file|\"\$other\" -i \"\$bench_ini\" -F \"\$f\"")
fi
names=() sinks=() commands=()
for row in "${rows[@]}"; do
  IFS='|' read -r name sink command <<<"$row"
  names+=("$name") sinks+=("$sink") commands+=("$command")
done
row_index() {  # name sink
  local i
  for i in "${!names[@]}"; do
    [[ ${names[$i]} == "$1" && ${sinks[$i]} == "$2"* ]] && { echo "$i"; return; }
  done
}

run_row() {  # index input: one measure line
  # shellcheck disable=SC2034  # f is named by the evaluated command
  local f=$2 sink=${sinks[$1]}
  eval "set -- ${commands[$1]}"
  case $sink in
    pipe:*) "$measure" -p "${sink#pipe:}" -- "$@" ;;
    # The last run's dirty pages are written back and freed first, so that
    # no command pays for the one before it.
    file) rm -f "$work/out" && sync && "$measure" -o "$work/out" -- "$@" ;;
  esac
}

declare -A wall cpu rss pipe writes written small_rss
# What flatten -F writes, for the dd that writes as many bytes as it does.
for input in small.c big.c; do
  "$flatten" -i "$bench_ini" -F "$input" >"${input%.c}.flat" || bench_die "flatten -F $input failed"
done
# Warms the page cache, checks that every command runs clean, and takes the
# peak memory at the smaller size.
for i in "${!names[@]}"; do
  line=$(run_row "$i" small.c) || bench_die "${names[$i]} failed: $line"
  small_rss[$i]=$(bench_field maxrss_kb "$line")
  line=$(run_row "$i" big.c) || bench_die "${names[$i]} failed: $line"
done
count=${#names[@]}
for ((run = 0; run < runs; ++run)); do
  echo "run $((run + 1)) of $runs" >&2
  # Interleaved, starting one command later each run, so that a slow phase
  # of the machine hits every command alike.
  for ((k = 0; k < count; ++k)); do
    i=$(((k + run) % count))
    line=$(run_row "$i" big.c) || bench_die "${names[$i]} failed: $line"
    wall[$i]+="$(bench_field wall "$line") "
    cpu[$i]+="$(bench_field cpu "$line") "
    rss[$i]+="$(bench_field maxrss_kb "$line") "
    pipe[$i]=$(bench_field pipe_bytes "$line")
    writes[$i]=$(bench_field writes "$line")
    written[$i]=$(bench_field written "$line")
  done
done
rm -f "$work/out"

seconds() { bench_format %.3f "$(bench_stats <<<"$1")"; }
peak() { bench_stats <<<"$1" | cut -d' ' -f3; }
write_size() {  # index: number of writes and their mean size
  awk -v n="${writes[$1]}" -v b="${written[$1]}" \
    'BEGIN { if (n > 0) printf "%d × %.0f KB", n, b / n / 1024; else print "?" }'
}
pipe_size() {
  awk -v b="${pipe[$1]}" 'BEGIN { if (b >= 1048576) printf "%g MB", b / 1048576; else printf "%g KB", b / 1024 }'
}

cat64=$(row_index "cat, 64 KB pipe" pipe)
cat1m=$(row_index "cat, 1 MB pipe" pipe)
dd=$(row_index "dd bs=1M" file)
dd_same=$(row_index "dd bs=1M, as much as -F writes" file)
catfile=$(row_index cat file)
flat_pipe=$(row_index "flatten -F" pipe)
flat_file=$(row_index "flatten -F" file)
bytes=$(stat -c %s big.c)

{
  echo "## Throughput of flatten"
  echo
  echo "File ($shape): $(awk -v b="$bytes" 'BEGIN { printf "%.0f MB", b / 1e6 }'), $(wc -l <big.c) lines," \
       "$(grep -c '^/\*@@' big.c) fold lines. $runs interleaved runs of every command;" \
       "each figure is the median (min–max); a ratio is taken run by run against the" \
       "peer's run beside it. CPU is user+system of the program alone; peak RSS is its own."
  bench_machine
  bench_program "$flatten"
  [[ -n $other ]] && bench_program "$other"
  echo "Scratch directory on $(stat -f -c %T "$work"); awk is $(readlink -f "$(command -v awk)" | xargs basename)."
  echo
  echo "### Into a pipe (read by \`cat >/dev/null\`)"
  echo
  echo "Pipe: the size at the end of each run; flatten grows its own with F_SETPIPE_SZ."
  echo
  echo "| command | pipe | wall s | CPU s | wall / cat 1 MB | CPU / cat 1 MB | wall / cat 64 KB | peak RSS kB at ${small} / ${size} MB | writes |"
  echo "|---|---|---:|---:|---:|---:|---:|---:|---:|"
  for i in "${!names[@]}"; do
    [[ ${sinks[$i]} == pipe:* ]] || continue
    echo "| ${names[$i]} | $(pipe_size "$i") | $(seconds "${wall[$i]}") | $(seconds "${cpu[$i]}")" \
         "| $(bench_ratio "${wall[$i]}" "${wall[$cat1m]}") | $(bench_ratio "${cpu[$i]}" "${cpu[$cat1m]}")" \
         "| $(bench_ratio "${wall[$i]}" "${wall[$cat64]}") | ${small_rss[$i]} / $(peak "${rss[$i]}") | $(write_size "$i") |"
  done
  echo
  echo "### Into a regular file"
  echo
  echo "| command | wall s | CPU s | wall / dd | CPU / dd | wall / cat | peak RSS kB at ${small} / ${size} MB | writes |"
  echo "|---|---:|---:|---:|---:|---:|---:|---:|"
  for i in "${!names[@]}"; do
    [[ ${sinks[$i]} == file ]] || continue
    echo "| ${names[$i]} | $(seconds "${wall[$i]}") | $(seconds "${cpu[$i]}")" \
         "| $(bench_ratio "${wall[$i]}" "${wall[$dd]}") | $(bench_ratio "${cpu[$i]}" "${cpu[$dd]}")" \
         "| $(bench_ratio "${wall[$i]}" "${wall[$catfile]}") | ${small_rss[$i]} / $(peak "${rss[$i]}") | $(write_size "$i") |"
  done
  if [[ -n $other ]]; then
    other_pipe=$(row_index "other flatten -F" pipe)
    other_file=$(row_index "other flatten -F" file)
    echo
    echo "Other program against the first, -F: into a pipe, wall" \
         "$(bench_ratio "${wall[$other_pipe]}" "${wall[$flat_pipe]}"), CPU $(bench_ratio "${cpu[$other_pipe]}" "${cpu[$flat_pipe]}");" \
         "into a regular file, wall $(bench_ratio "${wall[$other_file]}" "${wall[$flat_file]}")," \
         "CPU $(bench_ratio "${cpu[$other_file]}" "${cpu[$flat_file]}")."
  fi
  echo
  echo "### Against the targets (medians)"
  echo
  # The peer is the cat whose pipe was as large as the one flatten wrote into.
  peer=$cat1m
  [[ ${pipe[$flat_pipe]} == "${pipe[$cat64]}" ]] && peer=$cat64
  # A third of the lines fold lines is work beyond the copy: a looser bound.
  cpu_limit=1.2 wall_limit=1.1
  [[ $shape == folds ]] && cpu_limit=1.5 wall_limit=1.5
  value=$(bench_median_ratio "${cpu[$flat_pipe]}" "${cpu[$peer]}")
  bench_verdict "$value" "$cpu_limit"
  echo "- flatten -F into a pipe, CPU time / cat into the same $(pipe_size "$peer") pipe: $(printf %.2f "$value") (target ≤ $cpu_limit): $verdict"
  value=$(bench_median_ratio "${wall[$flat_pipe]}" "${wall[$peer]}")
  bench_verdict "$value" "$wall_limit"
  echo "- flatten -F into a pipe, wall time / cat into the same $(pipe_size "$peer") pipe: $(printf %.2f "$value") (target ≤ $wall_limit): $verdict"
  # The peer writes as many bytes as flatten does (indentation makes more).
  value=$(bench_median_ratio "${wall[$flat_file]}" "${wall[$dd_same]}")
  bench_verdict "$value" 1.5
  echo "- flatten -F into a regular file, wall time / dd bs=1M of a file as large as its output ($(awk -v b="$(stat -c %s big.flat)" 'BEGIN { printf "%.0f MB", b / 1e6 }')): $(printf %.2f "$value") (target ≤ 1.5): $verdict"
  for i in "${!names[@]}"; do
    [[ ${names[$i]} == *flatten* ]] || continue
    growth=$(($(peak "${rss[$i]}") - small_rss[$i]))
    bench_verdict "$growth" 1024
    echo "- ${names[$i]} (${sinks[$i]%%:*}), peak RSS at ${size} MB − at ${small} MB: ${growth} kB (flat: ≤ 1024 kB): $verdict"
  done
} >"$work/report.md"
cat "$work/report.md"
bench_finish
exit 0
