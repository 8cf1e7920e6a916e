#!/usr/bin/env bash
# Throughput of flatten against cat, grep -v and awk on one generated folded C
# file, every command through the same pipe, and peak memory of flatten at two
# file sizes. Prints a Markdown report on standard output.
#
#   bench/throughput/run.sh [-s MB] [-m MB] [-n REPS] [-b FLATTEN] [-o FILE]
#
#   -s MB      size of the timed file (default 200)
#   -m MB      size of the smaller file of the memory test (default 20)
#   -n REPS    repetitions of every command; the median counts (default 11)
#   -b FLATTEN the program to measure (default: build-bench/flatten, else
#              build/flatten, under the repository root)
#   -o FILE    also write the report to FILE
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
size=200
small=20
reps=11
flatten=""
report_file=""
while getopts "s:m:n:b:o:" option; do
  case $option in
    s) size=$OPTARG ;;
    m) small=$OPTARG ;;
    n) reps=$OPTARG ;;
    b) flatten=$OPTARG ;;
    o) report_file=$OPTARG ;;
    *) sed -n '6,13p' "$0" >&2; exit 2 ;;
  esac
done
if [[ -z $flatten ]]; then
  for candidate in "$root/build-bench/flatten" "$root/build/flatten"; do
    [[ -x $candidate ]] && { flatten=$candidate; break; }
  done
fi
[[ -n $flatten && -x $flatten ]] || { echo "run.sh: no flatten program (use -b)" >&2; exit 2; }
flatten=$(cd "$(dirname "$flatten")" && pwd)/$(basename "$flatten")
[[ -x /usr/bin/time ]] || { echo "run.sh: /usr/bin/time is missing (Debian package time)" >&2; exit 2; }
ini=$root/flatten.ini

work=$(mktemp -d "${TMPDIR:-/tmp}/flatten-throughput.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

echo "generating ${size} MB and ${small} MB files in $work" >&2
python3 "$here/generate.py" "$size" big.c
python3 "$here/generate.py" "$small" small.c

# Every command reads the file named by $f and writes into the same pipe.
names=(cat "grep -v" awk "flatten -F" flatten "flatten -f -l")
commands=(
  'cat "$f"'
  'grep -v "^/\*@@" "$f"'
  'awk "!/^\/\*@@/" "$f"'
  '"$flatten" -i "$ini" -F "$f"'
  '"$flatten" -i "$ini" "$f"'
  '"$flatten" -i "$ini" -f -l "$f"'
)
export flatten ini

pipe_run() {  # command, file: runs it into the pipe, fails if any stage fails
  f=$2 bash -o pipefail -c "$1 | cat >/dev/null"
}

now() { date +%s%N; }

# Warm the page cache and check that every command runs clean.
for command in "${commands[@]}"; do pipe_run "$command" big.c; done

declare -A times
for ((rep = 0; rep < reps; ++rep)); do
  # Interleaved, so that a slow phase of the machine hits every command.
  for i in "${!commands[@]}"; do
    start=$(now)
    pipe_run "${commands[$i]}" big.c
    times[$i]+="$(( $(now) - start )) "
  done
done

median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Peak memory in kB of one run of the command, and its CPU seconds (user plus
# system; the pipe's consumer not included).
resources() {  # command, file
  f=$2 /usr/bin/time -v -o "$work/time.txt" bash -c "exec $1" | cat >/dev/null
  awk -F': ' '/Maximum resident set size/ { kb = $2 } /User time|System time/ { cpu += $2 }
              END { printf "%d %.3f\n", kb, cpu }' "$work/time.txt"
}

bytes=$(stat -c %s big.c)
{
  echo "## Throughput"
  echo
  echo "File: $(awk -v b="$bytes" 'BEGIN { printf "%.0f MB", b / 1e6 }'), $(wc -l <big.c) lines," \
       "$(grep -c '^/\*@@' big.c) fold lines; median of $reps runs; every command piped into cat."
  echo "Machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) CPUs," \
       "load average $(cut -d' ' -f1 /proc/loadavg) at the end; awk is" \
       "$(readlink -f "$(command -v awk)" | xargs basename)."
  echo
  echo "| command | seconds | MB/s | time / cat |"
  echo "|---|---:|---:|---:|"
  cat_ns=$(median <<<"${times[0]}")
  for i in "${!commands[@]}"; do
    ns=$(median <<<"${times[$i]}")
    awk -v n="${names[$i]}" -v ns="$ns" -v c="$cat_ns" -v b="$bytes" \
      'BEGIN { printf "| %s | %.3f | %.0f | %.2f |\n", n, ns / 1e9, b / 1e6 / (ns / 1e9), ns / c }'
  done
  echo
  echo "## Peak memory (maximum resident set size, kB) and CPU time"
  echo
  echo "| command | kB at ${small} MB | kB at ${size} MB | CPU s at ${size} MB |"
  echo "|---|---:|---:|---:|"
  for i in "${!commands[@]}"; do
    read -r small_kb _ < <(resources "${commands[$i]}" small.c)
    read -r big_kb big_cpu < <(resources "${commands[$i]}" big.c)
    echo "| ${names[$i]} | $small_kb | $big_kb | $big_cpu |"
  done
} | tee ${report_file:+"$report_file"}
