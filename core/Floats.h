#pragma once
// Boxes of a document (figures, table boxes, text boxes, user boxes, equations) and the LaTeX that
// surrounds them. A reader fills a BoxDescriptor from the document and hands it to whatever places
// the box: the picture inserter, the formula placer, or the reader itself for text boxes.
#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// Placement.
constexpr u8 BoxOwnPage = 1;  // on a page of its own
constexpr u8 BoxInline = 2;   // in the text; any other value floats
// Size mode.
constexpr u8 BoxGivenWidth = 2;    // the width field, in millimetres (as are modes 0 and 1)
constexpr u8 BoxTextWidth = 3;     // as wide as the text
constexpr u8 BoxWidthPercent = 4;  // the width field, a percentage of the text width
// Content kind.
constexpr u8 BoxHoldsText = 1;
constexpr u8 BoxHoldsPicture = 3;
constexpr u8 BoxHoldsEquation = 4;
// Box kind.
constexpr u8 BoxFigure = 0;
constexpr u8 BoxTable = 1;
constexpr u8 BoxOther = 2;  // and above: text boxes, user boxes, equation boxes
// Where an embedded picture's data lies.
constexpr u8 BoxDataInFile = 0;  // a named file
constexpr u8 BoxDataWpg5 = 1;    // the input: a graphics stream without its 16-byte header (5.x packet entry)
constexpr u8 BoxDataWpg6 = 2;    // the input: the graphics data of a 6.x or Macintosh picture resource

struct BoxDescriptor {
  u8 Placement = 0;
  u8 SizeMode = 0;
  u8 ContentKind = 0;
  u8 BoxKind = BoxOther;
  float Width = -1.0f;  // millimetres; negative when the document gives none
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;  // negative mirrors the picture
  u16 Rotation = 0;
  u16 CaptionLength = 0;    // bytes of caption data in the input
  u32 CaptionPosition = 0;  // input position of the caption data
  u8 Embedded = BoxDataInFile;
  u32 DataStart = 0;  // input position of the embedded data
  u32 DataLength = 0;
};

// The widest a box is set, in millimetres: the long side of A0, the largest paper there is. A width
// taken from a document (30000 pixels, "1e308") is never wider; the style package's \FitWidth then
// fits it to the line.
constexpr double LargestPageMm = 1189.0;
// The narrowest: a box of a width of its own is at least this wide (in millimetres: the hundredth of
// a centimetre the box commands write), never one of no width.
constexpr double NarrowestBoxMm = 0.1;
// The most a box is scaled either way.
constexpr double LargestBoxScale = 10.0;

// The box as the LaTeX sets it: a width or scale that is no finite number is left out (no width, no
// scale), a width is brought within NarrowestBoxMm .. LargestPageMm (a share of the line within 1 and
// 100 percent), a scale within LargestBoxScale. Every size a reader takes from a document passes here
// on its way into the figure code and the box commands.
BoxDescriptor PlacedBox(const BoxDescriptor& box);

// Puts every field back to its start value except placement and size mode, which readers always set.
void InitBoxDescriptor(BoxDescriptor& box);
// The box of a picture that a document places in its text without a box of its own (markup and
// Word pictures, placeholders): a float at the picture's own size, unless a width is set after.
BoxDescriptor DocumentPictureBox();
// Writes the opening of the box; 1 when it opened a figure or table float, which then wants its
// caption, 0 otherwise.
u8 BeginFloatBox(DocumentReader& reader, const BoxDescriptor& box);
// Writes the closing that matches BeginFloatBox.
void EndFloatBox(DocumentReader& reader, const BoxDescriptor& box);

// A width of the document as a LaTeX length. The document's line is often wider than LaTeX's: the
// style package's \FitWidth cuts the width back to the line's.
DynString LineFittedWidth(double cm);
