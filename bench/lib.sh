# shellcheck shell=bash disable=SC2034
# Shared by the benchmark scripts under bench/: finding the program, a
# scratch directory that goes away on exit, the measure runner, and the
# statistics of repeated runs. Sourced, not run; it sets globals for its
# callers ($work, $measure, $verdict).

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bench_root=$(cd "$bench_dir/.." && pwd)
bench_ini=$bench_root/flatten.ini

bench_die() {
  echo "$(basename "$0"): $*" >&2
  exit 2
}

bench_require() {  # tool...
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || bench_die "$tool is missing"
  done
}

# The program to measure as an absolute path: the given one, else the
# Release build of the README's benchmark command, else the default preset's.
bench_flatten() {  # [path]
  local candidate=${1:-}
  if [[ -z $candidate ]]; then
    for candidate in "$bench_root/build-bench/flatten" "$bench_root/build/flatten"; do
      [[ -x $candidate ]] && break
    done
  fi
  [[ -x $candidate && -f $candidate ]] || bench_die "no flatten program at '${candidate}' (pass its path)"
  echo "$(cd "$(dirname "$candidate")" && pwd)/$(basename "$candidate")"
}

# The options every script takes, for the last branch of its own loop over
# "$@": --check, -o FILE, -b FLATTEN or a bare FLATTEN, -h and --help (the
# usage, LINES of the script), and any other option as a usage error. Sets
# $check, $report_file or $flatten_arg, and $bench_words to the words used.
bench_option() {  # lines word [next]
  bench_words=1
  case $2 in
    --check) check=1 ;;
    -b) flatten_arg=$3 bench_words=2 ;;
    -o) report_file=$3 bench_words=2 ;;
    -h | --help) sed -n "$1p" "$0"; exit 0 ;;
    -*) sed -n "$1p" "$0" >&2; exit 2 ;;
    *) flatten_arg=$2 ;;
  esac
}

# Creates $work and removes it whatever way the script ends.
bench_workdir() {  # name
  work=$(mktemp -d "${TMPDIR:-/tmp}/flatten-$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  trap 'exit 130' INT TERM
}

# Builds the runner that times a program and reads its own peak memory.
bench_build_measure() {
  local compiler
  for compiler in "${CXX:-}" c++ g++ clang++; do
    [[ -n $compiler ]] && command -v "$compiler" >/dev/null && break
  done
  command -v "$compiler" >/dev/null || bench_die "no C++ compiler for bench/tools/measure.cc"
  "$compiler" -std=c++20 -O2 -o "$work/measure" "$bench_dir/tools/measure.cc" ||
    bench_die "could not build bench/tools/measure.cc"
  measure=$work/measure
}

# The value of KEY in a line of measure's key=value pairs.
bench_field() {  # key line
  local pair
  for pair in $2; do
    [[ $pair == "$1="* ]] && { echo "${pair#*=}"; return; }
  done
}

# "median min max" of the numbers on standard input, one or more per line.
bench_stats() {
  tr ' ' '\n' | sed '/^$/d' | sort -g | awk '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print "nan nan nan"; exit }
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      print m, v[1], v[NR]
    }'
}

# The element-wise quotients of two equally long lists of numbers.
bench_ratios() {  # "a1 a2 ..." "b1 b2 ..."
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); split(b, y, " ")
    # No ratio to a peer that took no time: "nan", which fails a target when
    # it becomes the median.
    for (i = 1; i <= n; ++i) printf "%s%s", (i > 1 ? " " : ""), (y[i] > 0 ? sprintf("%.6f", x[i] / y[i]) : "nan")
    print ""
  }'
}

# The ratios of two lists run by run: "median (min–max)", or the median alone.
bench_ratio() { bench_format %.2f "$(bench_stats <<<"$(bench_ratios "$1" "$2")")"; }
bench_median_ratio() { bench_stats <<<"$(bench_ratios "$1" "$2")" | cut -d' ' -f1; }

# "median (min–max)" with the given printf format for each number.
bench_format() {  # format "median min max"
  local median low high
  read -r median low high <<<"$2"
  # shellcheck disable=SC2059
  printf "$1 ($1–$1)" "$median" "$low" "$high"
}

# Sets $verdict to pass or FAIL for value <= limit and counts failures for
# --check. Called directly, not in $(...), so that the count survives.
bench_failures=0
bench_verdict() {  # value limit
  if awk -v v="$1" -v l="$2" 'BEGIN { exit !(v <= l) }'; then
    verdict=pass
  else
    bench_fail
  fi
}

# Sets $verdict to FAIL and counts the failure, as bench_verdict does.
bench_fail() {
  bench_failures=$((bench_failures + 1))
  verdict=FAIL
}

# Copies the report to -o's file, and with --check ends with status 1 when a
# target was missed.
bench_finish() {
  if [[ -n $report_file ]]; then cp "$work/report.md" "$report_file"; fi
  if ((check && bench_failures)); then exit 1; fi
}

bench_machine() {
  echo "Machine: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(nproc) CPUs," \
       "load average $(cut -d' ' -f1-3 /proc/loadavg | tr ' ' '/') (1/5/15 min)."
}

# Names the program and the shared libraries it loads (start-up costs).
bench_program() {  # flatten
  local libraries="unknown (no ldd)"
  if command -v ldd >/dev/null; then
    libraries=$(ldd "$1" 2>/dev/null | awk '$1 ~ /^lib/ { sub(/\.so.*/, "", $1); printf "%s%s", n++ ? ", " : "", $1 }' || true)
  fi
  echo "Program: ${1#"$bench_root"/}; shared libraries: ${libraries:-none}."
}
