# Sourced by the benchmark scripts; needs GNU time (/usr/bin/time) and $work, their scratch directory.

# bench_start [SIZE_MB ...]: the start of a benchmark by document size, for a script that has set
# $here to its folder: the release program built ($program), the sizes (default 5 10 20 40) in
# $sizes, and a scratch directory $work removed on exit. Sets $root, the source tree.
bench_start() {
  root="$(dirname "$here")"
  sizes=("$@")
  [ ${#sizes[@]} -gt 0 ] || sizes=(5 10 20 40)
  [ -x /usr/bin/time ] || { echo "needs /usr/bin/time (GNU time)" >&2; exit 1; }
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target varnelle >/dev/null)
  program="$root/build/release/varnelle"
  work="$(mktemp -d /tmp/varnelle-bench-XXXXXX)"
  trap 'rm -rf "$work"' EXIT
}

# measure COMMAND ...: prints "seconds MB", the best wall time of three runs (milliseconds) and the
# largest peak resident memory of them. $measure_before, when set, runs before each run, untimed: a
# run that meets the files of the one before does other work (a picture finds its name taken).
measure() {
  local best=999999 peak=0 start end t kb
  for _ in 1 2 3; do
    if [ -n "${measure_before:-}" ]; then eval "$measure_before"; fi
    start=$(date +%s.%N)
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    t=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }')
    kb=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time")
    best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (b < a ? b : a) }')
    peak=$(awk -v a="$peak" -v b="$kb" 'BEGIN { print (b > a ? b : a) }')
  done
  awk -v t="$best" -v k="$peak" 'BEGIN { printf "%s %.1f\n", t, k / 1024 }'
}

# make_input FORMAT MB PATH: writes the format's bench input with its generator; drawings are sized
# by their objects, about as many as make MB megabytes; word needs bench/word-document.sh sourced.
make_input() {
  local format="$1" mb="$2" path="$3"
  case "$format" in
    wp5 | wp6 | wp4 | mac3 | rtf | html | docbook | abw | mtef) python3 "$here/gen_$format.py" "$path" "$mb" ;;
    t602 | utf8 | utf16le | utf16be) python3 "$here/gen_text.py" "$path" "$mb" "$format" ;;
    svg) python3 "$here/gen_svg.py" "$path" "$(awk -v m="$mb" 'BEGIN { printf "%d", m * 11900 }')" ;;
    wmf) python3 "$here/gen_wmf.py" "$path" "$(awk -v m="$mb" 'BEGIN { printf "%d", m * 13900 }')" ;;
    emf) python3 "$here/gen_emf.py" "$path" "$(awk -v m="$mb" 'BEGIN { printf "%d", m * 8700 }')" ;;
    word) cp "$(word_document "$mb")" "$path" ;;
  esac
}

# extension FORMAT: the file name extension of its bench input.
extension() {
  case "$1" in utf8 | utf16le | utf16be | t602) echo txt ;; wp6 | wp4 | mac3) echo wp ;; docbook) echo xml ;; *) echo "$1" ;; esac
}
