#include "pictures/FigureCode.h"

#include <cmath>
#include <cstring>

#include "core/RunState.h"
#include "core/Settings.h"

namespace {

// A picture without a width of its own.
constexpr double DefaultWidthCm = 10.0;

bool Scaled(const BoxDescriptor& box) {
  return std::fabs(box.ScaleX - 1.0) > 0.0001 || std::fabs(box.ScaleY - 1.0) > 0.0001;
}

bool Centred(const BoxDescriptor& box) { return box.Placement != BoxInline; }

double WidthCm(const BoxDescriptor& box) { return box.Width > 0 ? box.Width / 10.0 : DefaultWidthCm; }

bool LineWide(const BoxDescriptor& box) {
  return box.SizeMode == BoxTextWidth || (box.SizeMode == BoxWidthPercent && (box.Width <= 0 || box.Width >= 100));
}

// The width as a LaTeX length: the line's width, a share of it, or centimetres, never more than the
// line (where the picture stands: a float, an indented block).
DynString WidthLength(const BoxDescriptor& box) {
  DynString length;
  if (LineWide(box))
    length = "\\linewidth";
  else if (box.SizeMode == BoxWidthPercent)
    length.Printf("%2.2f\\linewidth", box.Width / 100.0);
  else
    length = LineFittedWidth(WidthCm(box));
  return length;
}

// What stands around the picture commands: a centred picture is a block of its own; one in the text
// is a box that TeX never splits, which the style package's \InlinePicture keeps within the margin
// whatever stands before it on its line.
const char* Opening(const BoxDescriptor& box) { return Centred(box) ? " \\begin{center}" : "\\InlinePicture{"; }
const char* Closing(const BoxDescriptor& box) { return Centred(box) ? " \\end{center}\n" : "}\n"; }

// Turned by a quarter turn either way, the picture's height lies along the text's width.
bool QuarterTurned(u16 rotation) { return (rotation >= 89 && rotation <= 91) || (rotation >= 269 && rotation <= 271); }

DynString Graphicx(const BoxDescriptor& box, const char* name) {
  DynString code = Opening(box);
  if (Scaled(box)) code.AppendPrintf(" \\scalebox{%2.2f}[%2.2f]{", box.ScaleX, box.ScaleY);
  if (box.Rotation != 0) code.AppendPrintf(" \\rotatebox{%d}{", box.Rotation);
  code += "\\includegraphics";
  if (LineWide(box))
    code.AppendPrintf("[%s=\\linewidth]", QuarterTurned(box.Rotation) ? "height" : "width");
  else
    code += "[width=" + WidthLength(box) + "]";
  code.AppendPrintf("{\\FigDir/%s.eps}", name);
  if (box.Rotation != 0) code += "}";
  if (Scaled(box)) code += "}";
  code += Closing(box);
  return code;
}

DynString Epsfig(const BoxDescriptor& box, const char* name) {
  DynString code = Opening(box);
  code.AppendPrintf("\\epsfig{file=\\FigDir/%s.eps,", name);
  // epsfig takes no default sizes of graphicx's: the height's limit is given with the width.
  code += "width=" + WidthLength(box) + ",height=\\PictureHeight,keepaspectratio";
  if (box.Rotation != 0) code.AppendPrintf(",angle=%d", box.Rotation);
  code += "}";
  code += Closing(box);
  return code;
}

// The graphics package has no size options: the picture is scaled, or resized to its width (the
// text width, a share of it, or centimetres) when the box gives one, and else keeps its own size;
// the style package's \FitPicture then makes it smaller where it is wider than the line or taller
// than the page holds.
DynString Graphics(const BoxDescriptor& box, const char* name) {
  DynString code = Opening(box);
  const bool scaled = Scaled(box);
  if (scaled) code.AppendPrintf(" \\scalebox{%2.2f}[%2.2f]{", box.ScaleX, box.ScaleY);
  if (!scaled && (box.SizeMode == BoxTextWidth || box.Width > 0))
    code += "\\FitPicture{" + WidthLength(box) + "}{";
  else
    code += "\\FitPicture{!}{";
  if (box.Rotation != 0) code.AppendPrintf(" \\rotatebox{%d}{", box.Rotation);
  code.AppendPrintf("\\includegraphics{\\FigDir/%s.eps}", name);
  if (box.Rotation != 0) code += "}";
  code += "}";
  if (scaled) code += "}";
  code += Closing(box);
  return code;
}

// The rotate package's letter for a quarter turn, or 0 when it cannot turn the picture.
char RotationLetter(u16 rotation) {
  if (PackageRefused(PackageRotate)) return 0;
  switch (rotation) {
    case 90: return 'l';
    case 180: return 'u';
    case 270: return 'r';
    default: return 0;
  }
}

DynString InputPs(const BoxDescriptor& box, const char* name, bool& rotationRefused) {
  DynString code = "\\begin{forcewidth}{" + WidthLength(box) + "}\n";
  if (Centred(box)) code += " \\begin{center}";
  const char letter = box.Rotation != 0 ? RotationLetter(box.Rotation) : 0;
  rotationRefused = box.Rotation != 0 && letter == 0;
  if (letter != 0) {
    UsePackage(PackageRotate);
    code.AppendPrintf(" \\rotate[%c]{", letter);
  }
  code.AppendPrintf("\\InputPS{\\FigDir/%s.eps}", name);
  if (letter != 0) code += "}";
  if (Centred(box)) code += " \\end{center}";
  code += "\n\\end{forcewidth}\n";
  return code;
}

}  // namespace

DynString MissingFigureNote(const BoxDescriptor& box, const char* name) {
  // The name may be long and have no separator: it may break after one, and else every few characters.
  constexpr int BreakEvery = 12;
  DynString shown;
  int sinceBreak = 0;
  for (const char* c = name != nullptr ? name : ""; *c != '\0'; ++c) {
    if (*c == '_') shown += "\\_";
    else shown += *c;
    if (std::strchr("_-.", *c) != nullptr || ++sinceBreak == BreakEvery) {
      shown += "\\allowbreak{}";
      sinceBreak = 0;
    }
  }
  DynString code = Opening(box);
  code += "\\fbox{\\parbox{0.8\\linewidth}{\\centering The picture \\texttt{" + shown + ".eps} could not be written.}}";
  code += Closing(box);
  return code;
}

DynString FigureCode(const BoxDescriptor& given, u8 imageStyle, const char* name, bool& rotationRefused) {
  const BoxDescriptor box = PlacedBox(given);
  rotationRefused = false;
  if ((imageStyle & ImageStyleGraphicx) != 0) return Graphicx(box, name);
  if ((imageStyle & ImageStyleEpsfig) != 0) return Epsfig(box, name);
  if ((imageStyle & ImageStyleGraphics) != 0) return Graphics(box, name);
  return InputPs(box, name, rotationRefused);
}
