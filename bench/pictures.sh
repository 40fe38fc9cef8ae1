#!/usr/bin/env bash
# Benchmark of the picture figures: not a test; run it by hand from the repository root.
#
#   bench/pictures.sh
#
# Builds bench/picture_convert and bench/vector_export (release preset), makes PNG pictures of
# 0.75, 3 and 12 megapixels with ImageMagick - photo-like (plasma, 8 bits a channel) and flat (at
# most 255 colours, a palette file) - and writes each corpus PNG and each of them as an EPS figure
# with `picture_convert IN out.eps` beside `convert IN eps2:im.eps`, printing the best wall time of
# three runs in seconds and the peak resident memory in MB of both, our seconds per megapixel, and
# the sizes of both files against the raw samples (width x height x 1 for gray, 3 for colour).
# Then it writes drawings of 10^4, 10^5 and 10^6 mixed vector objects, built only and built and
# written, so that time per object and the memory beyond the objects show.
# Needs ImageMagick and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target picture_convert vector_export >/dev/null
tool=$PWD/build/release/bench/picture_convert
vector=$PWD/build/release/bench/vector_export
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # prints "seconds MB": the best time of three runs and their largest peak
  : >"$work/times"
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    cat "$work/time" >>"$work/times"
  done
  awk 'NR == 1 || $1 < s { s = $1 } $2 > m { m = $2 } END { printf "%s %.1f", s, m / 1024 }' "$work/times"
}

for size in 1000x750 2000x1500 4000x3000; do
  convert -seed 1 -size "$size" plasma:fractal -depth 8 "$work/photo-$size.png"
  convert -seed 1 -size "$size" plasma:fractal -colors 255 -depth 8 "png8:$work/flat-$size.png"
done

printf "%-32s %6s  %7s %7s  %7s %7s  %8s  %9s %9s %9s\n" picture MP ours/s ours/MB magick/s magick/MB \
  "ours s/MP" "raw/KB" "ours/KB" "magick/KB"
for file in ../shared/corpus/png/*.png "$work"/photo-*.png "$work"/flat-*.png; do
  read -r w h space < <(identify -format "%w %h %[colorspace]\n" "$file[0]" 2>/dev/null | head -1)
  channels=3
  [ "$space" = Gray ] && channels=1
  mp=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.2f", w * h / 1e6 }')
  read -r ours_s ours_mb <<<"$(measure "$tool" "$file" "$work/out.eps")"
  read -r im_s im_mb <<<"$(measure convert "$file" "eps2:$work/im.eps")"
  per=$(awk -v s="$ours_s" -v mp="$mp" 'BEGIN { printf "%.3f", s / mp }')
  raw=$((w * h * channels))
  printf "%-32s %6s  %7s %7s  %7s %7s  %8s  %9d %9d %9d\n" "$(basename "$file")" "$mp" "$ours_s" "$ours_mb" \
    "$im_s" "$im_mb" "$per" $((raw / 1024)) $(($(stat -c %s "$work/out.eps") / 1024)) \
    $(($(stat -c %s "$work/im.eps") / 1024))
done

printf "\n%-10s  %8s %8s  %8s %8s  %10s  %9s\n" objects build/s build/MB write/s write/MB "us/object" "EPS/MB"
for n in 10000 100000 1000000; do
  read -r build_s build_mb <<<"$(measure "$vector" "$n" -)"
  read -r write_s write_mb <<<"$(measure "$vector" "$n" "$work/vector.eps")"
  per=$(awk -v s="$write_s" -v n="$n" 'BEGIN { printf "%.2f", s / n * 1e6 }')
  printf "%-10s  %8s %8s  %8s %8s  %10s  %9d\n" "$n" "$build_s" "$build_mb" "$write_s" "$write_mb" "$per" \
    $(($(stat -c %s "$work/vector.eps") / 1048576))
done
