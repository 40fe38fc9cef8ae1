#!/usr/bin/env bash
# Benchmark of the OLE stream reader: not a test; run it by hand from the repository root.
#
#   bench/ole.sh [MEGABYTES [SMALL_STREAMS]]      (default: 64 MB, 3000 small streams)
#
# Writes a compound file with bench/gen_ole.py (big streams of 8 MB and many small ones, none of
# them a document) and walks it with the program (release preset), which copies every stream and
# runs detection on it; beside it `gsf cat FILE STREAM` (Debian libgsf-bin) over every stream one
# after another. Prints the best wall time of three runs and the peak resident memory of both (for
# gsf, of its largest single run). Needs GNU time (/usr/bin/time).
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
if command -v gsf >/dev/null; then
  gsf list "$file" | awk '$1 == "f" { print $NF }' > "$work/names"
  cat > "$work/gsf-all.sh" <<SCRIPT
while read -r name; do gsf cat "$file" "\$name"; done < "$work/names" > /dev/null
SCRIPT
  read -r theirs theirs_mb < <(measure bash "$work/gsf-all.sh")
fi
printf '%8s %8s %10s %10s %10s %10s\n' MB streams seconds "peak MB" "gsf s" "gsf MB"
printf '%8s %8s %10s %10s %10s %10s\n' "$mb" "$(gsf list "$file" 2>/dev/null | grep -c '^f' || echo -)" "$ours" \
  "$ours_mb" "$theirs" "$theirs_mb"
