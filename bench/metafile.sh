#!/usr/bin/env bash
# Benchmark of the metafile readers: not a test; run it by hand from the repository root.
#
#   bench/metafile.sh wmf|emf [POLYGONS ...]      (default: wmf 20000 80000 320000; emf 20000 80000)
#
# Writes metafiles of that many filled polygons with bench/gen_wmf.py or gen_emf.py and converts each
# as a document into its EPS figure (release preset), beside a peer reading the same file when it is
# installed: libwmf's `wmf2eps` for WMF, LibreOffice's SVG export for EMF. Prints the best wall time
# of three runs and the peak resident memory of both, and our microseconds per polygon. Needs GNU
# time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:?wmf or emf}
shift
counts=("$@")
if [ ${#counts[@]} -eq 0 ]; then
  counts=(20000 80000)
  [ "$kind" = wmf ] && counts+=(320000)
fi
cmake --preset release >/dev/null
cmake --build --preset release --target varnelle >/dev/null
program=$PWD/build/release/varnelle
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/measure.sh
source bench/measure.sh

peer() {  # the peer's command line for file, or nothing
  case "$kind" in
    wmf) command -v wmf2eps >/dev/null && echo "wmf2eps -o $work/peer.eps $1" ;;
    emf) command -v soffice >/dev/null &&
      echo "soffice -env:UserInstallation=file://$work/lo-profile --headless --norestore --convert-to svg --outdir $work/peer $1" ;;
  esac
  return 0
}

printf '%9s %8s %10s %10s %12s %10s %10s\n' polygons MB seconds "peak MB" "us/polygon" "peer s" "peer MB"
for n in "${counts[@]}"; do
  file=$work/p$n.$kind
  python3 "bench/gen_$kind.py" "$file" "$n"
  mb=$(stat -c %s "$file" | awk '{ printf "%.2f", $1 / 1048576 }')
  read -r ours ours_mb < <(cd "$work" && measure "$program" "$file" "$work/p$n.tex" -S)
  theirs="-"
  theirs_mb="-"
  command=$(peer "$file")
  # shellcheck disable=SC2086
  [ -n "$command" ] && read -r theirs theirs_mb < <(measure $command)
  per=$(awk -v t="$ours" -v n="$n" 'BEGIN { printf "%.2f", t / n * 1e6 }')
  printf '%9d %8s %10s %10s %12s %10s %10s\n' "$n" "$mb" "$ours" "$ours_mb" "$per" "$theirs" "$theirs_mb"
done
