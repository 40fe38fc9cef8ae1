#!/usr/bin/env bash
# Benchmark of the picture loading and of pictures as EPS figures: not a test; run it by hand from
# the repository root.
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
# colour map). Then it writes each corpus PNG and the generated PNGs as EPS figures with
# `picture_convert IN out.eps` beside `convert IN eps2:im.eps`, with the sizes of both files against
# the raw samples (width x height x 1 for gray, 3 for colour), and drawings of 10^4, 10^5 and 10^6
# mixed vector objects (bench/vector_export), built only and built and written, so that time per
# object and the memory beyond the objects show. Needs ImageMagick and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target picture_convert vector_export >/dev/null
tool=$PWD/build/release/bench/picture_convert
vector=$PWD/build/release/bench/vector_export
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/measure.sh
source bench/measure.sh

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
