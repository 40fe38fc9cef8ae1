#!/usr/bin/env bash
# Every reader on its bench input at 1, 4 and 16 MB beside its peer, in one table: the input MB/s,
# that speed as a share of the WordPerfect 5.x road's at the same size (the road runs first), the
# peak resident memory, and the peer's time as a multiple of ours with its own peak; then every
# reader's peaks side by side by size, with what the largest takes beyond the smallest. Each run is
# timed once (--rounds N: the best of N) under GNU time; the processor seconds are printed too,
# since on a shared machine they follow the work where the wall time follows the load.
#
#   bench/readers.sh [--rounds N] [--only FORMAT[,FORMAT...]] [SIZE_MB ...]    (default 1 4 16)
#
# Formats: wp5 wp6 wp4 mac3 rtf html docbook t602 utf8 utf16le utf16be abw svg wmf emf mtef, and word when
# LibreOffice can write its documents (bench/word-document.sh; the size is then MB of HTML). A peer
# that is not installed shows as "-".
set -euo pipefail

rounds=1
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --rounds) rounds="$2"; shift 2 ;;
    --only) only=",$2,"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || set -- 1 4 16

here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
# shellcheck source=bench/word-document.sh
. "$here/word-document.sh"
bench_start "$@"

# timed COMMAND ...: "wall_seconds cpu_seconds peak_MB" of the best of $rounds runs, in $work.
timed() {
  local best="" cpu="" peak=0 t c kb start end
  for ((round = 0; round < rounds; ++round)); do
    rm -f "$work"/*.eps "$work"/out.* "$work"/pict*
    # GNU time gives the wall time in hundredths only: too coarse for a megabyte.
    start=$(date +%s.%N)
    (cd "$work" && /usr/bin/time -f '%U %S %M' -o "$work/time" "$@" >/dev/null 2>&1) || true
    end=$(date +%s.%N)
    read -r u s kb < <(tail -n 1 "$work/time")
    t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t cpu=$c; fi
    [ "$kb" -gt "$peak" ] && peak=$kb
  done
  awk -v t="$best" -v c="$cpu" -v k="$peak" 'BEGIN { printf "%s %s %.1f\n", t, c, k / 1024 }'
}

# peer FORMAT PATH: the command line of the format's peer, empty when it is not installed.
peer() {
  local format="$1" path="$2" tool=""
  case "$format" in
    wp5 | wp6 | wp4 | mac3) tool=wpd2text ;;
    rtf) tool=unrtf ;;
    html | docbook) tool=pandoc ;;
    t602 | utf8 | utf16le | utf16be) tool=iconv ;;
    abw) tool=abiword ;;
    svg) tool=rsvg-convert ;;
    wmf) tool=wmf2eps ;;
    word) tool=wvLatex ;;
  esac
  [ -n "$tool" ] && command -v "$tool" >/dev/null || return 0
  case "$format" in
    wp5 | wp6 | wp4 | mac3) echo "wpd2text $path" ;;
    rtf) echo "sh -c 'unrtf --latex $path > out.u'" ;;
    html) echo "pandoc -f html -t latex -o out.p.tex $path" ;;
    docbook) echo "pandoc -f docbook -t latex -o out.p.tex $path" ;;
    t602) echo "iconv -f CP852 -t UTF-8 $path" ;;
    utf8) echo "iconv -f UTF-8 -t UTF-16LE $path" ;;
    utf16le) echo "iconv -f UTF-16LE -t UTF-8 $path" ;;
    utf16be) echo "iconv -f UTF-16BE -t UTF-8 $path" ;;
    abw) echo "abiword --to=tex -o out.a.tex $path" ;;
    svg) echo "rsvg-convert -f eps -o out.r.eps $path" ;;
    wmf) echo "wmf2eps -o out.w.eps $path" ;;
    word) echo "wvLatex --targetdir=$work $path out.w.tex" ;;
  esac
}

formats=(wp5 wp6 wp4 mac3 rtf html docbook t602 utf8 utf16le utf16be abw svg wmf emf mtef)
command -v soffice >/dev/null && formats+=(word)

printf '%-8s %5s %10s %8s %8s %7s %7s %8s %-13s %9s %9s %8s\n' format MB bytes seconds "cpu s" "MB/s" "x wp5" \
  "RSS MB" peer "peer s" "peer/us" "peer MB"
declare -A road peaks
for format in "${formats[@]}"; do
  if [ -n "$only" ] && [ "$format" != wp5 ] && [[ "$only" != *",$format,"* ]]; then continue; fi
  for mb in "${sizes[@]}"; do
    doc="$work/in$mb.$(extension "$format")"
    make_input "$format" "$mb" "$doc"
    bytes=$(stat -c %s "$doc")
    read -r secs cpu rss < <(timed "$program" "$doc" "$work/out.tex" -S)
    mbs=$(awk -v b="$bytes" -v t="$secs" 'BEGIN { printf "%.2f", (t > 0 ? b / 1048576 / t : 0) }')
    [ "$format" = wp5 ] && road[$mb]=$mbs
    peaks[$format]="${peaks[$format]:-} $rss"
    command_line="$(peer "$format" "$doc")"
    peer_s=- peer_mb=- name=-
    if [ -n "$command_line" ]; then
      name="${command_line%% *}"
      [ "$name" = sh ] && name=unrtf
      read -r peer_s _ peer_mb < <(eval "timed $command_line")
    fi
    awk -v f="$format" -v mb="$mb" -v b="$bytes" -v t="$secs" -v c="$cpu" -v m="$mbs" -v w="${road[$mb]:-0}" \
      -v r="$rss" -v n="$name" -v ps="$peer_s" -v pr="$peer_mb" 'BEGIN {
      printf "%-8s %5s %10d %8.3f %8.2f %7.1f %7.2f %8.1f %-13s", f, mb, b, t, c, m, (w > 0 ? m / w : 0), r, n
      if (ps == "-") printf " %9s %9s %8s\n", "-", "-", "-"
      else printf " %9.3f %9.2f %8.1f\n", ps, (t > 0 ? ps / t : 0), pr }'
    rm -f "$doc"
  done
done

# The peaks again, one line a reader, and what the largest size takes beyond the smallest: flat
# memory shows as a small growth.
echo
printf '%-8s' "RSS MB"
for mb in "${sizes[@]}"; do printf ' %7s' "$mb MB"; done
printf ' %8s\n' growth
for format in "${formats[@]}"; do
  [ -n "${peaks[$format]:-}" ] || continue
  # shellcheck disable=SC2086
  set -- ${peaks[$format]}
  printf '%-8s' "$format"
  for rss in "$@"; do printf ' %7s' "$rss"; done
  awk -v a="$1" -v b="${!#}" 'BEGIN { printf " %8.1f\n", b - a }'
done
