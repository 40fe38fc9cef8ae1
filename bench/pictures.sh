#!/usr/bin/env bash
# Benchmark of the picture loading: not a test; run it by hand from the repository root.
#
#   bench/pictures.sh
#
# Builds bench/picture_convert (release preset), makes pictures of 0.75, 3 and 12 megapixels with
# ImageMagick - PNG photo-like (plasma, 8 bits a channel) and flat (at most 255 colours, a palette
# file); GIF (flat), PCX (24-bit, run-length), TGA (24-bit, run-length) and binary PPM of the photo -
# and reads each with `picture_convert IN out.ppm` beside `convert IN ppm:/dev/null`,
# printing the best wall time of three runs in seconds and the peak resident memory in MB of both, and our seconds per
# megapixel. Needs ImageMagick and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target picture_convert >/dev/null
tool=$PWD/build/release/bench/picture_convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # prints "seconds MB": the best time of three runs and their largest peak
  : >"$work/times"
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>&1
    cat "$work/time" >>"$work/times"
  done
  awk 'NR == 1 || $1 < s { s = $1 } $2 > m { m = $2 } END { printf "%s %.0f", s, m / 1024 }' "$work/times"
}

printf "%-20s %6s  %8s %8s  %8s %8s  %8s\n" picture MP ours/s ours/MB magick/s magick/MB "ours s/MP"
for size in 1000x750 2000x1500 4000x3000; do
  w=${size%x*}
  h=${size#*x}
  mp=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.2f", w * h / 1e6 }')
  convert -seed 1 -size "$size" plasma:fractal -depth 8 "$work/photo-$size.png"
  convert -seed 1 -size "$size" plasma:fractal -colors 255 -depth 8 "png8:$work/flat-$size.png"
  convert "$work/flat-$size.png" "$work/flat-$size.gif"
  convert "$work/photo-$size.png" "$work/photo-$size.pcx"
  convert "$work/photo-$size.png" -compress RLE "$work/photo-$size.tga"
  convert "$work/photo-$size.png" "$work/photo-$size.ppm"
  for kind in photo.png flat.png flat.gif photo.pcx photo.tga photo.ppm; do
    file="$work/${kind%.*}-$size.${kind#*.}"
    read -r ours_s ours_mb <<<"$(measure "$tool" "$file" "$work/out.ppm")"
    read -r im_s im_mb <<<"$(measure convert "$file" ppm:/dev/null)"
    per=$(awk -v s="$ours_s" -v mp="$mp" 'BEGIN { printf "%.3f", s / mp }')
    printf "%-20s %6s  %8s %8s  %8s %8s  %8s\n" "${kind#*.}-${kind%.*}-$size" "$mp" "$ours_s" "$ours_mb" "$im_s" "$im_mb" "$per"
  done
done
