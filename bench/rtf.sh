#!/usr/bin/env bash
# Speed and memory of the RTF reader: builds the release program, writes documents of 5, 10, 20 and
# 40 MB with bench/gen_rtf.py and converts each (best of three), printing input MB/s, the processor
# seconds (user and system) of the last run, which stay steady where the wall time follows the load
# of a shared machine, and peak resident memory. On the 20 MB document unrtf --latex (when
# installed) runs beside it, measured the same way, and hyperfine (when installed) compares the two;
# unrtf takes minutes there, so it runs on that size only.
#
#   bench/rtf.sh [SIZE_MB ...]      (default: 5 10 20 40)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
bench_start "$@"

peer="$(command -v unrtf || true)"
# Each run starts without the pictures of the one before (unrtf writes its own, pict*, here too).
measure_before='rm -f "$work"/*.tex "$work"/*.eps "$work"/pict*'
printf '%8s %12s %10s %10s %8s %14s %10s %12s\n' "size MB" "input bytes" "seconds" "MB/s" "cpu s" "peak RSS MB" "unrtf s" "unrtf MB"
for mb in "${sizes[@]}"; do
  doc="$work/doc$mb.rtf"
  python3 "$here/gen_rtf.py" "$doc" "$mb"
  bytes=$(stat -c %s "$doc")
  read -r ours ours_mb < <(cd "$work" && measure "$program" "doc$mb.rtf" "doc$mb.tex" -S)
  cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$work/time")
  peer_s=- peer_mb=-
  if [ -n "$peer" ] && [ "$mb" = 20 ]; then read -r peer_s peer_mb < <(cd "$work" && measure sh -c "'$peer' --latex '$doc' > u.tex"); fi
  awk -v mb="$mb" -v b="$bytes" -v t="$ours" -v c="$cpu" -v r="$ours_mb" -v ps="$peer_s" -v pr="$peer_mb" \
    'BEGIN { printf "%8s %12d %10.2f %10.2f %8.2f %14.1f %10s %12s\n", mb, b, t, b / 1048576 / t, c, r, ps, pr }'
  if [ "$mb" = 20 ] && [ -n "$peer" ] && command -v hyperfine >/dev/null; then
    (cd "$work" && hyperfine --runs 2 --prepare "rm -f '$work'/*.tex '$work'/*.eps '$work'/pict*" \
      "'$program' doc20.rtf doc20.tex -S" "'$peer' --latex doc20.rtf > u.tex")
  fi
  rm -f "$doc"
  eval "$measure_before"
done
