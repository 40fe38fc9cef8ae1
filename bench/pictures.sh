#!/usr/bin/env bash
# Benchmark of the picture loading: not a test; run it by hand from the repository root.
#
#   bench/pictures.sh
#
# Builds bench/picture_convert (release preset) and reads pictures with `picture_convert IN
# out.ppm` beside `convert IN ppm:im.ppm`, printing the best wall time of three runs in seconds
# and the peak resident memory in MB of both, and our seconds per megapixel. The pictures: the
# JPEG files of the shared corpus, and pictures of 0.75, 3 and 12 megapixels made with ImageMagick -
# photo-like (plasma, 8 bits a channel) and flat (at most 255 colours) - as PNG (a palette file for
# the flat one), JPEG (the photo, quality 90), BMP (the photo 24-bit, the flat one RLE8), GIF and
# XPM (the flat one, XPM two characters a pixel), PCX (24-bit, run-length), TGA (24-bit,
# run-length) and binary PPM (the photo), and uncompressed TIFF (RGB, and the flat one with a
# colour map). Needs ImageMagick and GNU time (/usr/bin/time).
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

row() {  # NAME FILE: one line of the table
  local mp ours_s ours_mb im_s im_mb per
  mp=$(identify -format '%w %h\n' "$2[0]" | awk '{ printf "%.2f", $1 * $2 / 1e6 }')
  read -r ours_s ours_mb <<<"$(measure "$tool" "$2" "$work/out.ppm")"
  read -r im_s im_mb <<<"$(measure convert "$2[0]" "ppm:$work/im.ppm")"
  per=$(awk -v s="$ours_s" -v mp="$mp" 'BEGIN { printf "%.3f", (mp > 0 ? s / mp : 0) }')
  printf "%-32s %6s  %8s %8s  %8s %8s  %8s\n" "$1" "$mp" "$ours_s" "$ours_mb" "$im_s" "$im_mb" "$per"
}

printf "%-32s %6s  %8s %8s  %8s %8s  %8s\n" picture MP ours/s ours/MB magick/s magick/MB "ours s/MP"
for file in ../shared/corpus/jpeg/*; do
  [[ -f "$file" ]] && row "$(basename "$file")" "$file"
done
for size in 1000x750 2000x1500 4000x3000; do
  convert -seed 1 -size "$size" plasma:fractal -depth 8 "$work/photo-$size.png"
  convert -seed 1 -size "$size" plasma:fractal -colors 255 -depth 8 "png8:$work/flat-$size.png"
  convert "$work/photo-$size.png" -quality 90 "$work/photo-$size.jpg"
  convert "$work/photo-$size.png" -type TrueColor "bmp3:$work/photo-$size.bmp"
  convert "$work/flat-$size.png" -compress RLE "bmp3:$work/flat-rle8-$size.bmp"
  convert "$work/flat-$size.png" "$work/flat-$size.gif"
  convert "$work/photo-$size.png" "$work/photo-$size.pcx"
  convert "$work/photo-$size.png" -compress RLE "$work/photo-$size.tga"
  convert "$work/photo-$size.png" "$work/photo-$size.ppm"
  convert "$work/photo-$size.png" -compress none "tiff:$work/photo-$size.tiff"
  convert "$work/flat-$size.png" -compress none -type palette "tiff:$work/flat-$size.tiff"
  convert "$work/flat-$size.png" "xpm:$work/flat-$size.xpm"
  for name in "photo-$size.png" "flat-$size.png" "photo-$size.jpg" "photo-$size.bmp" "flat-rle8-$size.bmp" \
    "flat-$size.gif" "photo-$size.pcx" "photo-$size.tga" "photo-$size.ppm" "photo-$size.tiff" "flat-$size.tiff" \
    "flat-$size.xpm"; do
    row "$name" "$work/$name"
  done
done
