# Sourced by the benchmark scripts; needs GNU time (/usr/bin/time) and $work, their scratch directory.
# measure COMMAND ...: prints "seconds MB", the best wall time of three runs (milliseconds) and the
# largest peak resident memory of them.
measure() {
  local best=999999 peak=0 start end t kb
  for _ in 1 2 3; do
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
