#!/usr/bin/env bash
# Two builds on the same inputs, side by side: BASE (any commit, built in a temporary git work tree
# that is removed however the script ends) and the current tree's release preset. Each reader's
# bench input is converted by the two in turn on one core (taskset), the order swapped every round,
# and the best of N rounds kept; one table gives the input MB/s of each and the ratio new/base (above
# 1, the current tree is faster), by the wall time and by the processor time, and a line the 5.x
# road beside wpd2text where that is installed.
#
#   bench/compare.sh [--size MB] [--rounds N] [--only FORMAT[,FORMAT...]] [--cpu N] [--jobs N] BASE
#
# Defaults: 16 MB, 5 rounds, every format below, the last processor this shell may run on, 4 jobs
# for the build of BASE. Formats: wp5 utf8 utf16le utf16be rtf html docbook abw t602 wp6 wp4 mac3
# svg wmf emf mtef. Taking turns on one core, both builds meet the same load, so their ratio holds on
# a shared machine where their MB/s do not.
set -euo pipefail

size=16 rounds=5 only="" cpu="" jobs=4
while [ $# -gt 0 ]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --only) only=",$2,"; shift 2 ;;
    --cpu) cpu="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -ne 1 ]; then
  echo "usage: bench/compare.sh [--size MB] [--rounds N] [--only FORMAT[,FORMAT...]] [--cpu N] [--jobs N] BASE" >&2
  exit 2
fi

here="$(cd "$(dirname "$0")" && pwd)"
base_commit="$(git -C "$here" rev-parse --verify --quiet "$1^{commit}")" || { echo "no commit named $1" >&2; exit 2; }
command -v taskset >/dev/null || { echo "needs taskset (util-linux)" >&2; exit 1; }
# The last processor of those this shell may run on ("pid N's current affinity list: 0-3,6").
[ -n "$cpu" ] || cpu="$(taskset -cp $$ | awk -F'[ ,-]' '{ print $NF }')"

# shellcheck source=bench/measure.sh
. "$here/measure.sh"
bench_start "$size"
base_tree="$work/base"
cleanup() {
  if [ -e "$base_tree" ]; then
    git -C "$root" worktree remove --force "$base_tree" 2>/dev/null || { rm -rf "$base_tree"; git -C "$root" worktree prune; }
  fi
  rm -rf "$work"
}
# A signal stops the build of the base too (it runs in a process group of its own, which the
# terminal's ^C does not reach), then the work tree goes.
build_group=""
stop() {
  if [ -n "$build_group" ]; then
    kill -TERM -- "-$build_group" 2>/dev/null || true
    wait "$build_group" 2>/dev/null || true
  fi
  exit "$1"
}
trap cleanup EXIT
trap 'stop 129' HUP
trap 'stop 130' INT
trap 'stop 143' TERM

echo "building $(git -C "$root" rev-parse --short "$base_commit") in $base_tree ..." >&2
git -C "$root" worktree add --detach --quiet "$base_tree" "$base_commit"
# The base's own release preset, where it has one; the tests are not built.
# shellcheck disable=SC2016
setsid bash -c 'cd "$1" && if [ -f CMakePresets.json ]; then cmake --preset release -DVARNELLE_TESTS=OFF; else
                  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNELLE_TESTS=OFF; fi &&
                cmake --build build/release -j "$2" --target varnelle' _ "$base_tree" "$jobs" >"$work/base-build.log" 2>&1 &
build_group=$!
if ! wait "$build_group"; then
  build_group=""
  tail -n 30 "$work/base-build.log" >&2
  echo "the build of $1 failed" >&2
  exit 1
fi
build_group=""
base_program="$base_tree/build/release/varnelle"
cd "$work"

# run COMMAND ...: one run on the chosen core, after the files of the run before are gone (a picture
# that finds its name taken does other work); sets $wall and $cpu_s, and $status.
run() {
  local TIMEFORMAT='%3R %3U %3S' real user system
  rm -f out.* ./*.eps pict*
  status=0
  { time taskset -c "$cpu" "$@" >/dev/null 2>&1; } 2>time.txt || status=$?
  read -r real user system <time.txt
  wall=$real
  cpu_s=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.3f", u + s }')
}

# less A B: whether A < B, for decimals.
less() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

formats=(wp5 utf8 utf16le utf16be rtf html docbook abw t602 wp6 wp4 mac3 svg wmf emf mtef)
peer_program="$(command -v wpd2text || true)"
describe() { git -C "$root" log -1 --format='%h %s' "$1" | cut -c1-90; }
echo "base: $(describe "$base_commit")"
new="$(describe HEAD)"
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] || new="$new, with changes not committed"
echo "new:  $new"
echo "core $cpu, best of $rounds rounds, $size MB of each input; load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-9s %6s %10s %10s %9s %8s %8s %9s\n' reader MB "base MB/s" "new MB/s" new/base "base cpu" "new cpu" "by cpu"
log_sum=0 log_count=0 cpu_log_sum=0
road_base="" road_new="" peer_best=""
for format in "${formats[@]}"; do
  if [ -n "$only" ] && [[ "$only" != *",$format,"* ]]; then continue; fi
  doc="$work/in.$(extension "$format")"
  make_input "$format" "$size" "$doc"
  bytes=$(stat -c %s "$doc")
  declare -A best=() best_cpu=() failed=()
  for ((round = 0; round < rounds; ++round)); do
    order=(base new)
    ((round % 2 == 0)) || order=(new base)
    if [ "$format" = wp5 ] && [ -n "$peer_program" ]; then order+=(peer); fi
    for who in "${order[@]}"; do
      case "$who" in
        base) run "$base_program" "$doc" out.tex -S ;;
        new) run "$program" "$doc" out.tex -S ;;
        peer) run "$peer_program" "$doc" ;;
      esac
      [ "$status" -eq 0 ] || failed[$who]=$status
      if [ -z "${best[$who]:-}" ] || less "$wall" "${best[$who]}"; then best[$who]=$wall; fi
      if [ -z "${best_cpu[$who]:-}" ] || less "$cpu_s" "${best_cpu[$who]}"; then best_cpu[$who]=$cpu_s; fi
    done
  done
  awk -v f="$format" -v b="$bytes" -v tb="${best[base]}" -v tn="${best[new]}" -v cb="${best_cpu[base]}" \
    -v cn="${best_cpu[new]}" -v fb="${failed[base]:-}" -v fn="${failed[new]:-}" 'BEGIN {
    mb = b / 1048576
    printf "%-9s %6.1f", f, mb
    printf (fb != "" ? " %10s" : " %10.1f"), (fb != "" ? "exit " fb : mb / tb)
    printf (fn != "" ? " %10s" : " %10.1f"), (fn != "" ? "exit " fn : mb / tn)
    if (fb != "" || fn != "") printf " %9s %8.3f %8.3f %9s\n", "-", cb, cn, "-"
    else printf " %9.2f %8.3f %8.3f %9.2f\n", tb / tn, cb, cn, (cn > 0 ? cb / cn : 0) }'
  if [ -z "${failed[base]:-}" ] && [ -z "${failed[new]:-}" ]; then
    read -r log_sum cpu_log_sum < <(awk -v s="$log_sum" -v c="$cpu_log_sum" -v tb="${best[base]}" -v tn="${best[new]}" \
      -v cb="${best_cpu[base]}" -v cn="${best_cpu[new]}" 'BEGIN { print s + log(tb / tn), c + log(cb / cn) }')
    log_count=$((log_count + 1))
  fi
  if [ "$format" = wp5 ]; then road_base=${best[base]} road_new=${best[new]} peer_best=${best[peer]:-}; fi
  unset best best_cpu failed
  rm -f "$doc"
done
if [ "$log_count" -gt 1 ]; then
  awk -v s="$log_sum" -v c="$cpu_log_sum" -v n="$log_count" \
    'BEGIN { printf "geometric mean of new/base over %d readers: %.2f by the wall time, %.2f by the processor time\n", n, exp(s / n), exp(c / n) }'
fi
if [ -n "$road_base" ]; then
  if [ -n "$peer_best" ]; then
    awk -v p="$peer_best" -v b="$road_base" -v n="$road_new" 'BEGIN {
      printf "the 5.x road beside wpd2text (%.3f s, the same input and core): base %.1fx, new %.1fx as fast\n", p, p / b, p / n }'
  else
    echo "the 5.x road beside wpd2text: wpd2text is not installed (Debian libwpd-tools)"
  fi
fi
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
