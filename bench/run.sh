#!/usr/bin/env bash
# Speed and memory of a conversion: builds the release program, writes documents of 5, 10, 20 and
# 40 MB with bench/gen_FORMAT.py and converts each once under /usr/bin/time -v, printing input MB/s
# and peak resident memory. Linear cost shows as a steady MB/s, flat memory as a steady peak.
#
#   bench/run.sh [--format FORMAT] [--password PASSWORD] [SIZE_MB ...]      (default: wp5; 5 10 20 40)
#
# --password protects each document with the password (tools/wp_protect.py; formats wp5, mac3, wp4)
# and converts it with -s; wpd2text gets --password.
set -euo pipefail

format=wp5
password=""
while [ $# -gt 0 ]; do
  case "$1" in
    --format) format="$2"; shift 2 ;;
    --password) password="$2"; shift 2 ;;
    *) break ;;
  esac
done

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
bench_start "$@"

# wpd2text (libwpd-tools) reads the same files; when it is installed its time and memory on the same
# document stand beside ours.
peer="$(command -v wpd2text || true)"
printf '%8s %12s %10s %10s %14s %8s %12s %12s\n' "size MB" "input bytes" "seconds" "MB/s" "peak RSS MB" "status" \
  "wpd2text s" "wpd2text MB"
for mb in "${sizes[@]}"; do
  doc="$work/doc$mb.wp"
  python3 "$here/gen_$format.py" "$doc" "$mb"
  if [ -n "$password" ]; then
    python3 "$root/tools/wp_protect.py" "$format" "$doc" "$doc.protected" "$password"
    mv "$doc.protected" "$doc"
  fi
  bytes=$(stat -c %s "$doc")
  start=$(date +%s.%N)
  set +e
  (cd "$work" && /usr/bin/time -v -o "time$mb.txt" "$program" "doc$mb.wp" "doc$mb.tex" -S ${password:+-s "$password"} >/dev/null 2>&1)
  status=$?
  set -e
  end=$(date +%s.%N)
  rss_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time$mb.txt")
  peer_s=-1
  peer_kb=0
  if [ -n "$peer" ]; then
    peer_start=$(date +%s.%N)
    /usr/bin/time -v -o "$work/peer$mb.txt" "$peer" ${password:+--password "$password"} "$doc" >/dev/null 2>&1 || true
    peer_end=$(date +%s.%N)
    peer_s=$(awk -v s="$peer_start" -v e="$peer_end" 'BEGIN { printf "%.2f", e - s }')
    peer_kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/peer$mb.txt")
  fi
  awk -v mb="$mb" -v b="$bytes" -v s="$start" -v e="$end" -v r="$rss_kb" -v st="$status" -v ps="$peer_s" \
    -v pr="$peer_kb" 'BEGIN {
    t = e - s; printf "%8s %12d %10.2f %10.2f %14.1f %8d", mb, b, t, b / 1048576 / t, r / 1024, st
    if (ps >= 0) printf " %12.2f %12.1f\n", ps, pr / 1024; else printf " %12s %12s\n", "-", "-" }'
  # The figures go too: the next document would replace them rather than write new ones.
  rm -f "$doc" "$work/doc$mb.tex" "$work"/*.eps
done
