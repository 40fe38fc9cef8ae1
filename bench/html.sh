#!/usr/bin/env bash
# Speed and memory of the HTML reader: documents of 5, 10, 20 and 40 MB from bench/gen_html.py, each
# converted once under /usr/bin/time -v (input MB/s and peak resident memory); then, on the first
# size, the program and pandoc (-f html -t latex) side by side under hyperfine when both are there.
#
#   bench/html.sh [SIZE_MB ...]      (default: 5 10 20 40)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
bench_start "$@"

printf '%8s %12s %10s %10s %14s %8s\n' "size MB" "input bytes" "seconds" "MB/s" "peak RSS MB" "status"
for mb in "${sizes[@]}"; do
  python3 "$here/gen_html.py" "$work/doc$mb.html" "$mb"
  bytes=$(stat -c %s "$work/doc$mb.html")
  start=$(date +%s.%N)
  set +e
  (cd "$work" && /usr/bin/time -v -o "time$mb.txt" "$program" "doc$mb.html" "doc$mb.tex" -S >/dev/null 2>&1)
  status=$?
  set -e
  end=$(date +%s.%N)
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time$mb.txt")
  awk -v b="$bytes" -v s="$start" -v e="$end" -v k="$rss_kb" -v mb="$mb" -v st="$status" 'BEGIN {
    t = e - s; printf "%8s %12d %10.2f %10.1f %14.1f %8d\n", mb, b, t, b / 1048576 / t, k / 1024, st }'
done

first="${sizes[0]}"
if command -v hyperfine >/dev/null && command -v pandoc >/dev/null; then
  (cd "$work" && hyperfine --runs 1 --export-markdown "$work/hyperfine.md" \
    "'$program' doc$first.html v.tex -S" "pandoc -f html -t latex -o h.tex doc$first.html" >/dev/null 2>&1 || true)
  cat "$work/hyperfine.md" 2>/dev/null || true
  /usr/bin/time -v -o "$work/pandoc.txt" pandoc -f html -t latex -o "$work/h.tex" "$work/doc$first.html" 2>/dev/null || true
  awk -F': ' '/Maximum resident set size/ { printf "pandoc peak RSS: %.1f MB\n", $2 / 1024 }' "$work/pandoc.txt"
fi
