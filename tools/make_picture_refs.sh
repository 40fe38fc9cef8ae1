#!/usr/bin/env bash
# Renders the reference thumbnails of the corpus metafiles that tests/pictures/metafile compares our
# figures with: each file drawn by LibreOffice Draw (as SVG, rasterised by rsvg-convert) and by
# Inkscape, both trimmed to their ink and reduced to 64x64 gray. The LibreOffice thumbnail is kept as
# tests/pictures/metafile/refs/NAME.pgm; refs/references.tsv records for each file the width / height
# of the trimmed LibreOffice rendering and how far the two renderers lie apart (RMSE of the
# thumbnails), so that the test only holds us to references that agree with each other.
#
#   tools/make_picture_refs.sh [corpus-dir]
#
# LibreOffice and Inkscape are needed here only (apt-get install libreoffice-draw inkscape); the test
# itself needs gs and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-../shared/corpus}
refs=tests/pictures/metafile/refs
files=(wmf/im-clock.wmf wmf/im-wizard.wmf wmf/pillow-drawing.wmf wmf/poi-santa.wmf wmf/rtfjs-bm0.WMF
  wmf/rtfjs-bm1.WMF wmf/rtfjs-bm2.WMF wmf/rtfjs-bm4.WMF wmf/rtfjs-car-1.wmf wmf/rtfjs-car-2.wmf
  wmf/rtfjs-rtf.js.wmf wmf/tika-testWMF.wmf emf/poi-jack-sign.emf emf/poi-vector_image.emf emf/poi-wrench.emf
  emf/rtfjs-image-1.emf emf/rtfjs-image-6.emf emf/rtfjs-image-8.emf emf/tika-testEMF.emf)
for tool in soffice inkscape rsvg-convert convert compare identify; do
  command -v "$tool" >/dev/null || { echo "make_picture_refs: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$refs"
thumbnail() {  # thumbnail PNG OUT.pgm: trimmed to the ink, 64x64 gray; prints the trimmed width/height
  convert "$1" -background white -alpha remove -colorspace Gray -fuzz 5% -trim +repage "$work/trim.png"
  convert "$work/trim.png" -resize '64x64!' -depth 8 "$2"
  identify -format '%w/%h' "$work/trim.png"
}
{
  printf 'file\taspect\tagreement\n'
  for file in "${files[@]}"; do
    name=$(basename "$file")
    stem=${name%.*}
    rm -rf "$work/ref" && mkdir -p "$work/ref"
    soffice -env:UserInstallation="file://$work/lo-profile" --headless --norestore --convert-to svg \
      --outdir "$work/ref" "$corpus/$file" >/dev/null 2>&1
    rsvg-convert -b white -z 2 "$work/ref/$stem.svg" -o "$work/lo.png"
    inkscape --export-type=png --export-dpi=144 --export-background=white --export-background-opacity=1 \
      --export-filename="$work/i.png" "$corpus/$file" >/dev/null 2>&1
    aspect=$(thumbnail "$work/lo.png" "$refs/$name.pgm")
    thumbnail "$work/i.png" "$work/i.pgm" >/dev/null
    agreement=$( (compare -metric RMSE "$refs/$name.pgm" "$work/i.pgm" null: 2>&1 || true) |
      sed -n 's/.*(\([0-9.e-]*\)).*/\1/p')
    printf '%s\t%s\t%.3f\n' "$name" "$(python3 -c "print(round($aspect, 4))")" "$agreement"
  done
} > "$refs/references.tsv"
cat "$refs/references.tsv"
