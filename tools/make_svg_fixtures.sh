#!/usr/bin/env bash
# Writes the SVG fixtures of tests/e2e/svg: drawings of corpus pictures as other programs write SVG,
# for the SVG reader to be held to librsvg on (tests/e2e/SvgCorpusTest.cpp).
#   wpg2svg (libwpg-tools): TEMPTOPO.WPG, the WordPerfect graphic inside fc-TOPOPREC.WPD (10760 bytes
#     at 10706): lines, paths, polygons, ellipses and text;
#   cairo (rsvg-convert -f svg, librsvg2-bin): the same drawing written again by cairo: paths only,
#     clip paths, text as glyph outlines; and elements.svg written again the same way.
# Inkscape and LibreOffice write SVG too (their text by transform, nested tspans); neither was at hand
# when these were made.
#
#   tools/make_svg_fixtures.sh [corpus-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
corpus=${1:-../shared/corpus}
out=tests/e2e/svg
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dd if="$corpus/wp6/fc-TOPOPREC.WPD" of="$work/TEMPTOPO.WPG" bs=1 skip=10706 count=10760 status=none
wpg2svg "$work/TEMPTOPO.WPG" >"$out/wpg2svg-temptopo.svg"
rsvg-convert -f svg "$out/wpg2svg-temptopo.svg" -o "$out/cairo-temptopo.svg"
# elements.svg and paint.svg are written by hand: every element the reader draws; opacities, the
# even-odd rule, an inner viewport and paint through use; so is logo-uses.svg: petals drawn in place
# and used again, turned, as the SVG logo draws them; and logo-defs.svg: circles defined once, turned
# by uses inside a definition and painted by the uses of it.
rsvg-convert -f svg "$out/elements.svg" -o "$out/cairo-elements.svg"
