#!/usr/bin/env bash
# Benchmark of the WordPerfect graphics decoder: not a test; run it by hand from the repository root.
#
#   bench/wpg.sh [OBJECTS ...]      (default: 10000 40000 160000)
#
# Writes level-2 pictures of that many objects with bench/gen_wpg.py and decodes each into an EPS
# figure with bench/wpg_decode (release preset), beside libwpg's wpg2svg (libwpg-tools) on the same
# file when it is installed: the best wall time of three runs and the peak resident memory of both,
# and our microseconds per object. Needs GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 40000 160000)
cmake --preset release >/dev/null
cmake --build --preset release --target wpg_decode >/dev/null
tool=$PWD/build/release/bench/wpg_decode
peer=$(command -v wpg2svg || true)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/measure.sh
source bench/measure.sh

printf '%8s %8s %10s %10s %12s %12s %12s\n' objects MB seconds "peak MB" "us/object" "wpg2svg s" "wpg2svg MB"
for n in "${counts[@]}"; do
  python3 bench/gen_wpg.py "$work/p$n.wpg" "$n"
  mb=$(stat -c %s "$work/p$n.wpg" | awk '{ printf "%.2f", $1 / 1048576 }')
  read -r ours ours_mb < <(measure "$tool" "$work/p$n.wpg" "$work/p$n.eps")
  theirs="-"
  theirs_mb="-"
  [ -n "$peer" ] && read -r theirs theirs_mb < <(measure sh -c "\"$peer\" \"$work/p$n.wpg\" > \"$work/p$n.svg\"")
  per=$(awk -v t="$ours" -v n="$n" 'BEGIN { printf "%.2f", t / n * 1e6 }')
  printf '%8d %8s %10s %10s %12s %12s %12s\n' "$n" "$mb" "$ours" "$ours_mb" "$per" "$theirs" "$theirs_mb"
done
