#!/usr/bin/env bash
# Benchmark of the picture loading: not a test; run it by hand from the repository root.
#
#   bench/pictures.sh
#
# Builds bench/picture_convert (release preset), makes pictures of 0.75, 3 and 12 megapixels with
# ImageMagick - photo-like (plasma, 8 bits a channel) and flat (at most 255 colours) - as PNG (a
# palette file for the flat one), GIF and XPM (the flat one, XPM two characters a pixel), PCX
# (24-bit, run-length), TGA (24-bit, run-length) and binary PPM (the photo), and uncompressed TIFF
# (RGB, and the flat one with a colour map), and reads each with `picture_convert IN out.ppm` beside
# `convert IN ppm:im.ppm`, printing the best wall time of three runs in seconds and the peak
# resident memory in MB of both, and our seconds per megapixel. Needs ImageMagick and GNU time
# (/usr/bin/time).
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

printf "%-21s %6s  %8s %8s  %8s %8s  %8s\n" picture MP ours/s ours/MB magick/s magick/MB "ours s/MP"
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
  convert "$work/photo-$size.png" -compress none "tiff:$work/photo-$size.tiff"
  convert "$work/flat-$size.png" -compress none -type palette "tiff:$work/flat-$size.tiff"
  convert "$work/flat-$size.png" "xpm:$work/flat-$size.xpm"
  for kind in photo-$size.png flat-$size.png flat-$size.gif photo-$size.pcx photo-$size.tga photo-$size.ppm \
    photo-$size.tiff flat-$size.tiff flat-$size.xpm; do
    file="$work/$kind"
    read -r ours_s ours_mb <<<"$(measure "$tool" "$file" "$work/out.ppm")"
    read -r im_s im_mb <<<"$(measure convert "$file" "ppm:$work/im.ppm")"
    per=$(awk -v s="$ours_s" -v mp="$mp" 'BEGIN { printf "%.3f", s / mp }')
    printf "%-21s %6s  %8s %8s  %8s %8s  %8s\n" "$kind" "$mp" "$ours_s" "$ours_mb" "$im_s" "$im_mb" "$per"
  done
done
