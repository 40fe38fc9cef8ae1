#!/usr/bin/env bash
# A tiny document's whole run, start-up included: each reader's smallest corpus document (or, for a
# reader the corpus lacks, a few kilobytes from its bench generator) converted to standard output
# and to a named file, beside /bin/true and the small C converters on their own tiny documents
# (unrtf on the smallest RTF, antiword on the smallest Word 97 document it converts, each the one our
# row of its format converts too). Prints the median of hyperfine's runs in milliseconds and each as
# a multiple of /bin/true's.
#
#   bench/start.sh [--runs N]          (default 200 runs each; needs hyperfine)
set -euo pipefail

runs=200
[ "${1:-}" = --runs ] && runs="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=bench/measure.sh
. "$here/measure.sh"
bench_start 1
command -v hyperfine >/dev/null || { echo "needs hyperfine" >&2; exit 1; }
corpus="$root/../shared/corpus"
[ -d "$corpus" ] || { echo "needs ../shared/corpus beside the tree" >&2; exit 1; }

# smallest FOLDER [GLOB]: the smallest document of a corpus folder (not the peers' text oracles).
smallest() {
  find "$corpus/$1" -maxdepth 1 -type f -name "${2:-*}" ! -name '*.txt' -printf '%s %p\n' | sort -n | head -n 1 |
    cut -d' ' -f2-
}

# peer_smallest PEER FOLDER GLOB: the smallest document of a folder that the peer converts without a
# complaint; antiword refuses some small Word documents at once ("too small to handle"), and timing
# that refusal would time nothing. Without the peer, or when it converts none, the smallest document.
peer_smallest() {
  local path paths
  command -v "$1" >/dev/null || { smallest "$2" "$3"; return; }
  mapfile -t paths < <(find "$corpus/$2" -maxdepth 1 -type f -name "$3" -printf '%s %p\n' | sort -n | cut -d' ' -f2-)
  for path in "${paths[@]}"; do
    [ -z "$("$1" "$path" 2>&1 >/dev/null </dev/null)" ] && { echo "$path"; return; }
  done
  smallest "$2" "$3"
}
rtf="$(peer_smallest unrtf rtf '*.rtf')" doc="$(peer_smallest antiword doc-word97-2003 '*.doc')"

inputs=()
for folder in wp4 wp5 wp6 rtf html doc-word2 doc-word6-95 doc-word97-2003 ole2 mtef svg wmf emf wpg png bmp utf16; do
  case "$folder" in
    rtf) path="$rtf" ;;
    doc-word97-2003) path="$doc" ;;
    *) path="$(smallest "$folder")" ;;
  esac
  [ -n "$path" ] && inputs+=("$folder=$path")
done
python3 "$here/gen_mac3.py" "$work/tiny.mac3" 0.002
python3 "$here/gen_abw.py" "$work/tiny.abw" 0.002
python3 "$here/gen_text.py" "$work/tiny.t602" 0.002 t602
python3 "$here/gen_text.py" "$work/tiny.utf8" 0.002 utf8
inputs+=("mac3=$work/tiny.mac3" "abw=$work/tiny.abw" "t602=$work/tiny.t602" "utf8=$work/tiny.utf8")

# median COMMAND: hyperfine's median of the command, in milliseconds; a figure's files and the
# named output are removed between runs, so that every run does the same work.
median() {
  hyperfine -N -i -w 10 -r "$runs" --prepare "rm -rf $work/out $work/out.tex" --export-json "$work/h.json" "$1" \
    >/dev/null 2>&1 || { echo "-"; return; }
  python3 -c 'import json,sys; print("%.2f" % (json.load(open(sys.argv[1]))["results"][0]["median"] * 1000))' \
    "$work/h.json"
}

cd "$work"
true_ms="$(median /bin/true)"
printf '%-16s %8s %10s %8s %10s %8s\n' input bytes "stdout ms" "x true" "file ms" "x true"
ratio() { awk -v a="$1" -v b="$true_ms" 'BEGIN { if (a == "-") print "-"; else printf "%.2f", a / b }'; }
for entry in "${inputs[@]}"; do
  name="${entry%%=*}" path="${entry#*=}"
  out="$(median "$program $path - -S")"
  file="$(median "$program $path $work/out.tex -S")"
  printf '%-16s %8s %10s %8s %10s %8s\n' "$name" "$(stat -c %s "$path")" "$out" "$(ratio "$out")" "$file" \
    "$(ratio "$file")"
done
printf '%-16s %8s %10s %8s\n' /bin/true - "$true_ms" 1.00
if command -v unrtf >/dev/null; then
  ms="$(median "unrtf --latex $rtf")"
  printf '%-16s %8s %10s %8s\n' unrtf "$(stat -c %s "$rtf")" "$ms" "$(ratio "$ms")"
fi
if command -v antiword >/dev/null; then
  ms="$(median "antiword $doc")"
  printf '%-16s %8s %10s %8s\n' antiword "$(stat -c %s "$doc")" "$ms" "$(ratio "$ms")"
fi
