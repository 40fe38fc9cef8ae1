#!/usr/bin/env bash
# Speed and memory of the AbiWord, T602 and Unicode text readers. An AbiWord document that AbiWord
# itself writes from 2 MB of bench/gen_html.py's HTML (about 4.8 MB), converted by the program and by
# `abiword --to=tex` side by side under hyperfine; then T602, UTF-8 and UTF-16 text of 5, 10, 20 and
# 40 MB from bench/gen_text.py, each converted once under /usr/bin/time -v (input MB/s and peak
# resident memory).
#
#   bench/abw.sh [SIZE_MB ...]      (default: 5 10 20 40)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
bench_start "$@"

if command -v abiword >/dev/null; then
  python3 "$here/gen_html.py" "$work/doc.html" 2
  (cd "$work" && abiword --to=abw -o doc.abw doc.html >/dev/null 2>&1)
  printf 'AbiWord document: %d bytes\n' "$(stat -c %s "$work/doc.abw")"
  read -r seconds rss < <(measure "$program" "$work/doc.abw" "$work/v.tex" -S)
  printf 'varnelle: %s s, peak RSS %s MB\n' "$seconds" "$rss"
  read -r seconds rss < <(measure abiword --to=tex -o "$work/a.tex" "$work/doc.abw")
  printf 'abiword --to=tex: %s s, peak RSS %s MB\n' "$seconds" "$rss"
  if command -v hyperfine >/dev/null; then
    (cd "$work" && hyperfine --runs 3 --export-markdown "$work/hyperfine.md" \
      "'$program' doc.abw v.tex -S" "abiword --to=tex -o a.tex doc.abw" >/dev/null 2>&1 || true)
    cat "$work/hyperfine.md" 2>/dev/null || true
  fi
fi

printf '%8s %8s %12s %10s %10s %14s %8s\n' "kind" "size MB" "input bytes" "seconds" "MB/s" "peak RSS MB" "status"
for kind in t602 utf8 utf16le utf16be; do
  for mb in "${sizes[@]}"; do
    python3 "$here/gen_text.py" "$work/doc$mb" "$mb" "$kind"
    bytes=$(stat -c %s "$work/doc$mb")
    start=$(date +%s.%N)
    set +e
    (cd "$work" && /usr/bin/time -v -o "time$mb.txt" "$program" "doc$mb" "doc$mb.tex" -S >/dev/null 2>&1)
    status=$?
    set -e
    end=$(date +%s.%N)
    rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time$mb.txt")
    awk -v kind="$kind" -v b="$bytes" -v s="$start" -v e="$end" -v k="$rss_kb" -v mb="$mb" -v st="$status" 'BEGIN {
      t = e - s; printf "%8s %8s %12d %10.2f %10.1f %14.1f %8d\n", kind, mb, b, t, b / 1048576 / t, k / 1024, st }'
    rm -f "$work/doc$mb" "$work/doc$mb.tex"
  done
done
