#!/usr/bin/env bash
# Large-text search: regex_search of this library against RE2 and the PCRE2
# interpreter on the same generated text, each engine in its own process,
# the engines taking turns in every round. Reports, per pattern and place of
# the match, the median of the rounds' time ratios to RE2 with their range,
# and this library's peak RSS against the text size.
#
#   bench/large_text/run.sh [-s MB] [-n ROUNDS] [-r REPEATS] [-d DRIVER]
#
#   -s MB       text size (default 10)
#   -n ROUNDS   rounds of every engine (default 5)
#   -r REPEATS  searches per process; the median counts (default 5)
#   -d DRIVER   the search_driver program (default build/bench/search_driver)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
size=10
rounds=5
repeats=5
driver=$root/build/bench/search_driver
while getopts "s:n:r:d:" option; do
  case $option in
    s) size=$OPTARG ;;
    n) rounds=$OPTARG ;;
    r) repeats=$OPTARG ;;
    d) driver=$OPTARG ;;
    *) sed -n '8,13p' "$0" >&2; exit 2 ;;
  esac
done
[[ -x $driver ]] || { echo "run.sh: no search driver at $driver (build the default preset)" >&2; exit 2; }

echo "| pattern | match near | flatten ms | RE2 ms | PCRE2 ms | flatten / RE2 | flatten / PCRE2 | flatten peak RSS / text |"
echo "| --- | --- | ---: | ---: | ---: | ---: | ---: | ---: |"
for pattern in 'hello' '[a-z]+x'; do
  for place in end start; do
    results=$(for ((i = 0; i < rounds; ++i)); do
      for engine in flatten re2 pcre2; do
        # A driver that finds no match, or can't compile, ends the run.
        "$driver" "$engine" "$pattern" "$size" "$place" "$repeats" || exit 1
      done
    done)
    awk -v pattern="$pattern" -v place="$place" -v size="$size" '
      function median(a, n,   i, j, t) {
        for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
      }
      function range(a, n,   i, lo, hi) {
        lo = hi = a[1]
        for (i = 2; i <= n; ++i) { if (a[i] < lo) lo = a[i]; if (a[i] > hi) hi = a[i] }
        return sprintf("%.2f to %.2f", lo, hi)
      }
      $1 == "flatten" { ++n; f[n] = $5; rss[n] = $7; at[n] = $6 }
      $1 == "re2" { r[n] = $5 }
      $1 == "pcre2" { p[n] = $5 }
      # The same work: every engine finds the match at the same place.
      $1 != "flatten" && $6 != at[n] {
        printf("run.sh: %s found `%s` at %s, flatten at %s\n", $1, pattern, $6, at[n]) > "/dev/stderr"
        failed = 1; exit 1
      }
      END {
        if (failed) exit 1
        for (i = 1; i <= n; ++i) { q[i] = f[i] / r[i]; s[i] = f[i] / p[i]; m[i] = rss[i] / (size * 1e6 / 1024) }
        split("", x); for (i = 1; i <= n; ++i) x[i] = q[i]; qr = range(x, n); qm = median(x, n)
        split("", x); for (i = 1; i <= n; ++i) x[i] = s[i]; sr = range(x, n); sm = median(x, n)
        split("", x); for (i = 1; i <= n; ++i) x[i] = m[i]; mm = median(x, n)
        split("", x); for (i = 1; i <= n; ++i) x[i] = f[i]; fm = median(x, n)
        split("", x); for (i = 1; i <= n; ++i) x[i] = r[i]; rm = median(x, n)
        split("", x); for (i = 1; i <= n; ++i) x[i] = p[i]; pm = median(x, n)
        printf("| `%s` | %s | %.3g | %.3g | %.3g | %.2f (%s) | %.3f (%s) | %.2f |\n",
               pattern, place, fm, rm, pm, qm, qr, sm, sr, mm)
      }' <<<"$results"
  done
done
