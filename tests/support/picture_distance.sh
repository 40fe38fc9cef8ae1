#!/usr/bin/env bash
# How far an EPS picture of ours lies from a reference rendering (PNG): both are trimmed to their
# ink, reduced to 64x64 gray thumbnails and compared. Prints the RMSE (0..1) of the thumbnails and
# |log| of the ratio of their aspect ratios. Text is hidden in ours, because the reference reader
# draws none of the WordPerfect text that pictures carry.
# Usage: picture_distance.sh [--keep-text] ours.eps reference.png
#        picture_distance.sh [--keep-text] ours.eps thumbnail.pgm aspect
# --keep-text draws our text too, for references that draw it (metafiles). The second form takes a
# reference already trimmed and reduced to its 64x64 thumbnail, with the width / height of the
# trimmed reference (tools/make_picture_refs.sh writes them), so that only gs and ImageMagick are needed.
set -euo pipefail
hide="/show{pop}def /ashow{pop pop pop}def /widthshow{pop pop pop pop}def /awidthshow{6{pop}repeat}def /kshow{pop pop}def"
if [ "${1:-}" = --keep-text ]; then
  hide=""
  shift
fi
ours=$1
reference=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Against a thumbnail the figure is drawn 1024 points on its longer side, whatever its size: enough
# for its aspect, and quick for the largest figures.
size=(-dEPSCrop -r144)
[ $# -ge 3 ] && size=(-dEPSFitPage -g1024x1024)
gs -q -dSAFER -dBATCH -dNOPAUSE "${size[@]}" -sDEVICE=png16m -sOutputFile="$work/ours.png" -c "$hide" -f "$ours" >/dev/null
for side in ours ref; do
  src="$work/ours.png"
  [ "$side" = ref ] && src="$reference"
  [ "$side" = ref ] && [ $# -ge 3 ] && break
  convert "$src" -background white -alpha remove -colorspace Gray -fuzz 5% -trim +repage "$work/$side-trim.png"
  convert "$work/$side-trim.png" -resize '64x64!' -depth 8 "$work/$side-64.pgm"
done
ow=$(identify -format '%w' "$work/ours-trim.png"); oh=$(identify -format '%h' "$work/ours-trim.png")
if [ $# -ge 3 ]; then
  cp "$reference" "$work/ref-64.pgm"
  raspect=$3
else
  rw=$(identify -format '%w' "$work/ref-trim.png"); rh=$(identify -format '%h' "$work/ref-trim.png")
  raspect="$rw/$rh"
fi
rmse=$( (compare -metric RMSE "$work/ours-64.pgm" "$work/ref-64.pgm" null: 2>&1 || true) | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
python3 -c "import math,sys; print(sys.argv[1], abs(math.log(($ow/$oh)/($raspect))))" "$rmse"
