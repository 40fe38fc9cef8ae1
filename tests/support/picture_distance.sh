#!/usr/bin/env bash
# How far an EPS picture of ours lies from a reference rendering (PNG): both are trimmed to their
# ink, reduced to 64x64 gray thumbnails and compared. Prints the RMSE (0..1) of the thumbnails and
# |log| of the ratio of their aspect ratios. Text is hidden in ours, because the reference reader
# draws none of the WordPerfect text that pictures carry.
# Usage: picture_distance.sh ours.eps reference.png
set -euo pipefail
ours=$1
reference=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r144 -sDEVICE=png16m -sOutputFile="$work/ours.png" \
  -c "/show{pop}def /ashow{pop pop pop}def /widthshow{pop pop pop pop}def /awidthshow{6{pop}repeat}def /kshow{pop pop}def" \
  -f "$ours" >/dev/null
for side in ours ref; do
  src="$work/ours.png"
  [ "$side" = ref ] && src="$reference"
  convert "$src" -background white -alpha remove -colorspace Gray -fuzz 5% -trim +repage "$work/$side-trim.png"
  convert "$work/$side-trim.png" -resize '64x64!' -depth 8 "$work/$side-64.pgm"
done
rmse=$( (compare -metric RMSE "$work/ours-64.pgm" "$work/ref-64.pgm" null: 2>&1 || true) | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
ow=$(identify -format '%w' "$work/ours-trim.png"); oh=$(identify -format '%h' "$work/ours-trim.png")
rw=$(identify -format '%w' "$work/ref-trim.png"); rh=$(identify -format '%h' "$work/ref-trim.png")
python3 -c "import math,sys; print(sys.argv[1], abs(math.log(($ow/$oh)/($rw/$rh))))" "$rmse"
