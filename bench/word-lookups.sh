#!/usr/bin/env bash
# Speed and memory of the Word formatting lookups: bench/word_lookups walks the main text of the
# generated Word 97 documents of bench/word.sh (1, 2, 4 and 8 MB of HTML) the way the Word reader
# does, with no output - at each position the section, paragraph and run around it with their
# properties, then on to the nearest end - beside `antiword -w 0 FILE`, which reads the same text
# and writes it out: best of three with the peak resident memory, then both on the document of the
# second size under hyperfine. The walk says how many pages it read of those the bin tables name.
#
#   bench/word-lookups.sh [HTML_MB ...]      (default: 1 2 4 8)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
# shellcheck source=bench/word-document.sh
. "$here/word-document.sh"
word_bench_start "$@"
(cd "$root" && cmake --build --preset release --target word_lookups >/dev/null)
walk="$root/build/release/bench/word_lookups"

peer="$(command -v antiword || true)"
printf '%8s %12s %10s %10s %14s %12s %12s\n' "HTML MB" "input bytes" "seconds" "MB/s" "peak RSS MB" "antiword s" \
  "antiword MB"
for mb in "${sizes[@]}"; do
  doc="$(word_document "$mb")" && [ -n "$doc" ] || exit 1
  bytes=$(stat -c %s "$doc")
  "$walk" "$doc" >&2 || echo "the walk failed on $doc" >&2
  read -r ours ours_mb < <(measure "$walk" "$doc")
  peer_s=- peer_mb=-
  if [ -n "$peer" ]; then read -r peer_s peer_mb < <(measure "$peer" -w 0 "$doc"); fi
  awk -v mb="$mb" -v b="$bytes" -v t="$ours" -v r="$ours_mb" -v ps="$peer_s" -v pr="$peer_mb" \
    'BEGIN { printf "%8s %12d %10.3f %10.2f %14.1f %12s %12s\n", mb, b, t, b / 1048576 / t, r, ps, pr }'
done

compare="${sizes[1]:-${sizes[0]}}"
if [ -n "$peer" ] && command -v hyperfine >/dev/null; then
  doc="$(word_document "$compare")" && [ -n "$doc" ] || exit 1
  hyperfine --warmup 1 --runs 10 --export-markdown "$work/hyperfine.md" "'$walk' '$doc'" "'$peer' -w 0 '$doc'" \
    >/dev/null 2>&1 || true
  cat "$work/hyperfine.md" 2>/dev/null || true
fi
