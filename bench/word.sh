#!/usr/bin/env bash
# Speed and memory of the Word reader: Word 97 documents that LibreOffice writes from 1, 2, 4 and 8 MB
# of bench/gen_html.py's HTML (kept between runs: bench/word-document.sh), each converted by the
# program and by wvLatex (package wv), best of three with the peak resident memory; then the document
# of the second size by both under hyperfine.
#
#   bench/word.sh [HTML_MB ...]      (default: 1 2 4 8)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
# shellcheck source=bench/word-document.sh
. "$here/word-document.sh"
word_bench_start "$@"

peer="$(command -v wvLatex || true)"
mkdir -p "$work/wv"
printf '%8s %12s %10s %10s %14s %8s %12s %12s\n' "HTML MB" "input bytes" "seconds" "MB/s" "peak RSS MB" "status" \
  "wvLatex s" "wvLatex MB"
for mb in "${sizes[@]}"; do
  doc="$(word_document "$mb")" && [ -n "$doc" ] || exit 1
  bytes=$(stat -c %s "$doc")
  read -r ours ours_mb < <(measure "$program" "$doc" "$work/v.tex" -S)
  # measure keeps no exit status: one more run says whether the conversion succeeded.
  status=0
  "$program" "$doc" "$work/v.tex" -S >/dev/null 2>&1 || status=$?
  [ -s "$work/v.tex" ] || status="none"
  peer_s=- peer_mb=-
  if [ -n "$peer" ]; then read -r peer_s peer_mb < <(measure "$peer" --targetdir="$work/wv" "$doc" out.tex); fi
  awk -v mb="$mb" -v b="$bytes" -v t="$ours" -v r="$ours_mb" -v st="$status" -v ps="$peer_s" -v pr="$peer_mb" \
    'BEGIN { printf "%8s %12d %10.2f %10.2f %14.1f %8s %12s %12s\n", mb, b, t, b / 1048576 / t, r, st, ps, pr }'
  rm -f "$work/v.tex" "$work"/*.eps "$work/wv"/*
done

compare="${sizes[1]:-${sizes[0]}}"
if [ -n "$peer" ] && command -v hyperfine >/dev/null; then
  doc="$(word_document "$compare")" && [ -n "$doc" ] || exit 1
  (cd "$work" && hyperfine --runs 3 --export-markdown "$work/hyperfine.md" \
    "'$program' '$doc' v.tex -S" "'$peer' --targetdir='$work/wv' '$doc' out.tex" >/dev/null 2>&1 || true)
  cat "$work/hyperfine.md" 2>/dev/null || true
fi
