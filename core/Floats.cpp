/*
 * Writes the LaTeX around a document's boxes. BeginFloatBox first bounds the sizes through
 * PlacedBox, then picks a float, an inline box or a minipage from kind, placement and content.
 * EndFloatBox makes the same choice again, as nothing is remembered between the two, so both calls
 * need the same values in those fields.
 */
#include "core/Floats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/DocumentReader.h"

DynString LineFittedWidth(double cm) {
  DynString length;
  // Two decimals still show the narrowest box: 0.1 mm arrives here as 0.01 cm and does not print
  // as 0.00.
  length.Printf("\\FitWidth{%2.2fcm}", cm);
  return length;
}

BoxDescriptor PlacedBox(const BoxDescriptor& box) {
  BoxDescriptor placed = box;
  const double width = box.Width;
  // Tested before the clamps, which would pass a NaN on. Zero and negative widths become -1 as
  // well, so a caller need only ask whether Width is above 0.
  if (!std::isfinite(width) || width <= 0)
    placed.Width = -1.0f;
  else if (box.SizeMode == BoxWidthPercent)
    placed.Width = static_cast<float>(std::clamp(width, 1.0, 100.0));
  else
    placed.Width = static_cast<float>(std::clamp(width, NarrowestBoxMm, LargestPageMm));
  // The sign survives the clamp: -25 becomes -10 and still mirrors.
  for (float* scale : {&placed.ScaleX, &placed.ScaleY}) {
    if (!std::isfinite(*scale))
      *scale = 1.0f;
    else
      *scale = static_cast<float>(std::clamp(double{*scale}, -LargestBoxScale, LargestBoxScale));
  }
  return placed;
}

void InitBoxDescriptor(BoxDescriptor& box) {
  BoxDescriptor fresh;
  fresh.Placement = box.Placement;
  fresh.SizeMode = box.SizeMode;
  box = fresh;
}

BoxDescriptor DocumentPictureBox() {
  BoxDescriptor box;
  box.Placement = 0;
  box.SizeMode = BoxGivenWidth;
  return box;
}

namespace {
bool IsFloatKind(const BoxDescriptor& box) { return box.BoxKind == BoxFigure || box.BoxKind == BoxTable; }
const char* FloatName(const BoxDescriptor& box) { return box.BoxKind == BoxFigure ? "figure" : "table"; }
}  // namespace

// A picture writes its own code on lines of its own; the comment signs around it keep the line ends
// from adding space.
u8 BeginFloatBox(DocumentReader& reader, const BoxDescriptor& given) {
  const BoxDescriptor box = PlacedBox(given);
  FILE* text = reader.TextStream;
  bool picture = box.ContentKind == BoxHoldsPicture;
  if (IsFloatKind(box)) {
    if (box.Placement == BoxInline) {
      if (picture)
        std::fputs("%", text);
      else if (box.Width > 0)
        std::fprintf(text, "\\makebox[%s]{", LineFittedWidth(box.Width / 10.0).Text());
      else  // a box without a width of its own takes its contents' width, never a negative one
        std::fputs("\\mbox{", text);
      // 0 means no caption, not that nothing is open: a brace written here waits for EndFloatBox.
      return 0;
    }
    std::fprintf(text, "\\begin{%s}[%s]", FloatName(box), box.Placement == BoxOwnPage ? "p" : "htbp");
    return 1;
  }
  if (picture) {
    std::fputs("%", text);
    return 0;
  }
  std::fputs("\\begin{minipage}", text);
  if (box.SizeMode == BoxTextWidth || box.Width <= 0)
    std::fputs("{\\linewidth}", text);
  else
    std::fprintf(text, "{%s}", LineFittedWidth(box.Width / 10.0).Text());
  return 0;
}

void EndFloatBox(DocumentReader& reader, const BoxDescriptor& box) {
  FILE* text = reader.TextStream;
  bool picture = box.ContentKind == BoxHoldsPicture;
  // This box has not been through PlacedBox; only kind, placement and content count here, and
  // PlacedBox leaves those unchanged.
  if (IsFloatKind(box) && box.Placement != BoxInline)
    std::fprintf(text, "\\end{%s}", FloatName(box));
  else if (picture)
    std::fputs("%", text);
  else
    std::fputs(IsFloatKind(box) ? "}" : "\\end{minipage}", text);
}
