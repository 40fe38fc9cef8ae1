#!/usr/bin/env bash
# Benchmark of the OLE stream reader: not a test; run it by hand from the repository root.
#
#   bench/ole.sh [MEGABYTES [SMALL_STREAMS]]      (default: 64 MB, 3000 small streams)
#
# Writes a compound file with bench/gen_ole.py (big streams of 8 MB and many small ones, none of
# them a document) and walks it with the program (release preset), which copies every stream and
# runs detection on it; beside it `gsf cat FILE STREAM` (Debian libgsf-bin) over the streams one
# after another (see SAMPLE below). Prints our best wall time of three runs, gsf's time scaled to
# every stream, and the peak resident memory of both (for gsf, of its largest single run). Needs GNU
# time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
megabytes=${1:-64}
small=${2:-3000}
cmake --preset release >/dev/null
cmake --build --preset release --target varnelle >/dev/null
program=$PWD/build/release/varnelle
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/measure.sh
source bench/measure.sh

file=$work/bench.ole
python3 bench/gen_ole.py "$file" "$megabytes" "$small"
mb=$(stat -c %s "$file" | awk '{ printf "%.1f", $1 / 1048576 }')
read -r ours ours_mb < <(cd "$work" && measure "$program" "$file" "$work/out.tex" -S)
theirs="-"
theirs_mb="-"
# gsf opens the whole file for every stream, half a second each on a loaded machine: it reads the
# big streams and SAMPLE small ones (default 100), once, and the total is scaled to every stream.
sample=${SAMPLE:-100}
if command -v gsf >/dev/null; then
  gsf list "$file" | awk '$1 == "f" { print $NF }' > "$work/names"
  { grep '^big' "$work/names"; grep '^small' "$work/names" | head -n "$sample"; } > "$work/sample"
  cat > "$work/gsf-all.sh" <<SCRIPT
while read -r name; do gsf cat "$file" "\$name"; done < "$work/sample" > /dev/null
SCRIPT
  start=$(date +%s.%N)
  /usr/bin/time -v -o "$work/time" bash "$work/gsf-all.sh"
  end=$(date +%s.%N)
  streams=$(wc -l < "$work/names")
  read_count=$(wc -l < "$work/sample")
  theirs=$(awk -v s="$start" -v e="$end" -v n="$streams" -v r="$read_count" 'BEGIN { printf "%.1f", (e - s) * n / r }')
  theirs_mb=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f", $2 / 1024 }' "$work/time")
fi
printf '%8s %8s %10s %10s %14s %10s\n' MB streams seconds "peak MB" "gsf s (scaled)" "gsf MB"
printf '%8s %8s %10s %10s %14s %10s\n' "$mb" "$(grep -c . "$work/names" 2>/dev/null || echo -)" "$ours" "$ours_mb" \
  "$theirs" "$theirs_mb"
