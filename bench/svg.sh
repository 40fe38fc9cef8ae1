#!/usr/bin/env bash
# Benchmark of the SVG reader: not a test; run it by hand from the repository root.
#
#   bench/svg.sh [ELEMENTS ...]      (default: 10000 40000 160000)
#
# Writes drawings of that many elements with bench/gen_svg.py (rectangles, circles, curved paths,
# groups with text) and converts each as the document into its EPS figure (release preset), beside
# librsvg's `rsvg-convert -f eps` (librsvg2-bin) on the same file, under hyperfine (mean of three
# runs); the peak resident memory of both from one run under GNU time, and our microseconds per
# element, of wall time and of processor time. Then drawings of 10^4 and 4*10^4 definitions, each placed by one use (half of the uses
# before the definitions), the same way. Needs hyperfine and GNU time (/usr/bin/time).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
bench_start "$@"
[ $# -gt 0 ] || sizes=(10000 40000 160000)
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
peer=$(command -v rsvg-convert || true)

# mean_seconds COMMAND ...: the mean wall time of three runs under hyperfine; a run of the program
# starts without the figure of the one before, which it would otherwise have to check and replace.
mean_seconds() {
  hyperfine --runs 3 --prepare "rm -f '$work'/*.eps '$work'/*.tex" --export-json "$work/h.json" \
    "$*" >/dev/null 2>&1
  python3 -c 'import json,sys; print("%.3f" % json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/h.json"
}

# cpu_and_peak COMMAND ...: the processor time (user and system, s) and the peak resident memory (MB)
# of one run: on a machine shared with other builds the processor time wobbles less than the wall time.
cpu_and_peak() {
  rm -f "$work"/*.eps "$work"/*.tex
  /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.2f %.1f", $1 + $2, $3 / 1024 }' "$work/time"
}

run() {
  local kind=$1 n=$2 file="$work/d$2.svg"
  if [ "$kind" = use ]; then python3 "$here/gen_svg.py" "$file" "$n" --use; else python3 "$here/gen_svg.py" "$file" "$n"; fi
  local mb ours ours_cpu ours_mb per cpu_per theirs="-" theirs_cpu theirs_mb="-"
  mb=$(stat -c %s "$file" | awk '{ printf "%.2f", $1 / 1048576 }')
  ours=$(cd "$work" && mean_seconds "'$program' '$file' '$work/d.tex' -S")
  read -r ours_cpu ours_mb < <(cd "$work" && cpu_and_peak "$program" "$file" "$work/d.tex" -S)
  if [ -n "$peer" ]; then
    theirs=$(mean_seconds "'$peer' -f eps '$file' -o '$work/r.eps'")
    read -r theirs_cpu theirs_mb < <(cpu_and_peak "$peer" -f eps "$file" -o "$work/r.eps")
  fi
  per=$(awk -v t="$ours" -v n="$n" 'BEGIN { printf "%.2f", t / n * 1e6 }')
  cpu_per=$(awk -v t="$ours_cpu" -v n="$n" 'BEGIN { printf "%.2f", t / n * 1e6 }')
  printf '%6s %8d %8s %10s %10s %10s %12s %12s %12s\n' "$kind" "$n" "$mb" "$ours" "$ours_mb" "$per" "$cpu_per" "$theirs" \
    "$theirs_mb"
  rm -f "$file"
}

printf '%6s %8s %8s %10s %10s %10s %12s %12s %12s\n' kind elements MB seconds "peak MB" "us/element" "cpu us/el." \
  "rsvg s" "rsvg MB"
for n in "${sizes[@]}"; do run shapes "$n"; done
for n in 10000 40000; do run use "$n"; done
