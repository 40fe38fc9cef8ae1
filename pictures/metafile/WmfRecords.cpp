// The records of Windows metafiles: what each handler reads, which object or state change it makes.
// Coordinates are signed 16-bit logical units, stored y before x; the extent grows by the logical
// values and the objects are built from the values times the mapping mode's scale.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "charsets/CharsetConverter.h"
#include "core/FeatureHandlers.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "images/loaders/BmpBitmap.h"
#include "images/loaders/MetafileBitmaps.h"
#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorText.h"
#include "pictures/FigureBudget.h"
#include "pictures/PictureText.h"
#include "pictures/metafile/WmfReader.h"

namespace {

// Reinterprets the unsigned word as signed, so the stored bytes FE FF come out as -2 and not
// 65534. Each call moves the input on by two bytes, so the order of the calls must follow the
// order in the record.
i16 Word(ByteView& input) { return static_cast<i16>(input.LE16()); }

// 180 divided by pi: multiplying by it turns radians into degrees, dividing by it turns degrees
// back into radians. ArcShape does both.
constexpr double Degrees = 57.29577951308232;

}  // namespace

void WmfReader::SaveDC(VectorList&) {
  SaveDrawingState();
  SetDescription("SaveDC");
}

// The record's own parameter is not read: one record undoes one saved state, whatever level it
// names.
void WmfReader::RestoreDC(VectorList&) {
  RestoreDrawingState();
  SetDescription("RestoreDC");
}

// The parameters are a version word, a count and four bytes for each colour. Unlike a new pen,
// font or brush, a new palette also becomes the current one at once.
void WmfReader::CreatePalette(VectorList&) {
  if (!CheckWmfRecordSize(2)) {
    ReportCorruptWmfObject("CreatePalette");
    SetDescription("!CreatePalette");
    return;
  }
  const u16 start = Input.LE16();
  const u16 n = Input.LE16();
  if (start != 0x300) {
    ReportCorruptWmfObject("CreatePalette");
    SetDescription("!CreatePalette");
    return;
  }
  // The old palette is dropped before the new one is built, so a palette that fails from here on
  // leaves the state with none.
  State.Ps.AttachPalette(nullptr);
  // The count is checked against the record before anything is allocated: 16 colours need 2 * 16 +
  // 2 = 34 parameter words. Both a short record and a failed build end as null and share the
  // report below.
  APalette* palette = CheckWmfRecordSize(2 * u32{n} + 2) ? BuildPalette(n, 8) : nullptr;
  if (palette == nullptr) {
    ReportCorruptWmfObject("CreatePalette");
    SetDescription("!CreatePalette");
    // The object's index is taken all the same, so that later indices stay in step.
    Objects.PutGdiObject(new (std::nothrow) PlaceholderObject);
    return;
  }
  for (u32 i = 0; i < n; ++i) {
    RgbRecord rgb;
    rgb.R = Input.U8();
    rgb.G = Input.U8();
    rgb.B = Input.U8();
    // The fourth byte has to be consumed although it is not used, or each later colour would start
    // one byte too early.
    Input.U8();  // flags
    palette->SetRGB(i, rgb);
  }
  State.Ps.AttachPalette(palette);
  Objects.PutGdiObject(new (std::nothrow) PaletteAttribute(palette));
  SetDescription("%s(n=%u)", "CreatePalette", n);
}

// The background mode lives in two places that must agree: State.BkMode, which text and new
// brushes look at, and bit 0x80 of the current fill style.
void WmfReader::SetBkMode(VectorList&) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("SetBkMode");
    SetDescription("!SetBkMode");
    return;
  }
  const u16 mode = Input.LE16();
  if (mode == 2) {
    State.BkMode = 2;
    // Styles 0 (no fill) and 1 (solid) have no gaps for a background to show in, so only higher
    // styles get the bit. Style 21 becomes 149 here, and the mask in the other branch turns it
    // back into 21.
    if (State.Ps.FillStyle > 1) State.Ps.FillStyle |= 0x80;
  } else {
    State.BkMode = 1;
    State.Ps.FillStyle &= 0x7F;
  }
  SetDescription("SetBkMode(%u)", mode);
}

void WmfReader::SetMapMode(VectorList&) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("SetMapMode");
    SetDescription("!SetMapMode");
    return;
  }
  // Only the mode is stored. Factor() works out the scale whenever a handler needs it, so objects
  // already built, and pens and fonts already created, keep the scale that held when their record
  // was read.
  State.MapMode = Input.LE16();
  SetDescription("SetMapMode(%u)", State.MapMode);
}

void WmfReader::SetPolyFillMode(VectorList&) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("SetPolyFillMode");
    SetDescription("!SetPolyFillMode");
    return;
  }
  const u16 mode = Input.LE16();
  State.Ps.ReaderFlag = mode == 1;  // even-odd filling
  SetDescription("%s(%u)", "SetPolyFillMode", mode);
}

// The object may be of any type. An empty slot is reported and leaves the state as it was, so
// later drawings go on with the attributes selected before.
void WmfReader::SelectObject(VectorList&) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("SelectObject");
    SetDescription("!SelectObject");
    return;
  }
  const u16 index = Input.LE16();
  const VectorAttribute* object = Objects.GetGdiObject(index);
  if (object == nullptr) {
    SetDescription("!SelectObject");
    if (MessageOut != nullptr && ShowMessageOfKind(N_("cannot select WMF object"))) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nError: cannot select WMF object on position %d."), index);
    }
    return;
  }
  ApplyObject(*object);
  SetDescription("%s(%u)", "SelectObject", index);
}

void WmfReader::SetTextAlign(VectorList&) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("SetTextAlign");
    SetDescription("!SetTextAlign");
    return;
  }
  const u16 align = Input.LE16();
  // Only the low byte is kept. The text handlers look at bits 0x06 of it for the horizontal
  // alignment: 0 is left, 2 is right and 6 is centred. The vertical bits do not take part, so 18h
  // (baseline) gives 0, which is left.
  State.Ps.ReaderBytes[0] = static_cast<u8>(align);
  SetDescription("%s(%Xh)", "SetTextAlign", align);
}

void WmfReader::DibCreatePatternBrush(VectorList&) {
  if (!CheckWmfRecordSize(3)) {
    ReportCorruptWmfObject("DibCreatePatternBrush");
    SetDescription("!DibCreatePatternBrush");
    Objects.PutGdiObject(new (std::nothrow) PlaceholderObject);
    return;
  }
  ImageObj brush;
  // RecordWords includes the three words of the record header, so a record of 23 words has 2 * (23
  // - 3) = 40 bytes of parameters. The view ends with the record, which bounds what the bitmap
  // reader can take.
  ByteView record = Input.Sub(ParamPosition, 2 * u64{RecordWords - 3});
  // Two parameter words stand before the bitmap header, so the bitmap starts at byte 4 of the
  // view.
  record.Seek(4);
  ReadBmpBitmap(brush, record, 0);
  if (brush.Raster == nullptr) {
    SetDescription("!DibCreatePatternBrush");
    // A bitmap that cannot be read still takes a slot, because later records name objects by their
    // index.
    Objects.PutGdiObject(new (std::nothrow) PlaceholderObject);
    return;
  }
  Objects.PutGdiObject(new (std::nothrow) BrushRasterAttribute(brush.Raster, brush.Palette));
  SetDescription("DibCreatePatternBrush");
}

void WmfReader::DeleteObject(VectorList&) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("DeleteObject");
    SetDescription("!DeleteObject");
    return;
  }
  const u16 index = Input.LE16();
  Objects.DeleteGdiObject(index);
  SetDescription("%s(%u)", "DeleteObject", index);
}

void WmfReader::SetBkColor(VectorList&) {
  // A braced list is evaluated from left to right, so the bytes land in red, green, blue order; as
  // arguments of an ordinary call in parentheses their order would not be fixed. The subtraction
  // is unsigned and needs RecordWords to be at least 3. A shorter record keeps the old colour.
  if (RecordWords - 3 >= 2) State.Ps.FillBackground = {Input.U8(), Input.U8(), Input.U8()};
  const RgbColour& c = State.Ps.FillBackground;
  SetDescription("SetBkColor(%2.2X,%2.2X,%2.2X)", c.Red, c.Green, c.Blue);
}

void WmfReader::SetTextColor(VectorList&) {
  if (RecordWords - 3 >= 2) State.Ps.TextColour = {Input.U8(), Input.U8(), Input.U8()};
  SetDescription("SetTextColor");
}

// The origin is only recorded: the handlers here build objects and grow the drawing's box from the
// coordinates as the record gives them, without subtracting it.
void WmfReader::SetWindowOrg(VectorList&) {
  WindowOrgY = Word(Input);
  WindowOrgX = Word(Input);
  SetDescription("SetWindowOrg(%d,%d)", WindowOrgX, WindowOrgY);
}

// The extent matters to later records as well: the sign of the height turns the rotation in
// CreateFontIndirect, and the larger side sets the hatch spacing in CreateBrushIndirect. It
// therefore affects only the fonts and brushes that are created after it.
void WmfReader::SetWindowExt(VectorList&) {
  WindowExtY = Word(Input);
  WindowExtX = Word(Input);
  ++WindowSettings;
  SetDescription("SetWindowExt(%d,%d)", WindowExtX, WindowExtY);
}

// Each record becomes a polyline of its own with two points, running from the current position
// that MoveTo or the previous LineTo left. A record that fails leaves that position where it was.
void WmfReader::LineTo(VectorList& objects) {
  if (RecordWords - 3 < 2) {
    SetDescription("!LineTo");
    return;
  }
  const i16 y = Word(Input);
  const i16 x = Word(Input);
  auto* line = new (std::nothrow) VectorPolyLine(2);
  // The object can exist without its points when their allocation failed, so the count is checked
  // before the points are written.
  if (line == nullptr || line->PointCount != 2) {
    delete line;
    SetDescription("!LineTo");
    return;
  }
  const float f = Factor();
  // The differences are computed as int, so a line from -30000 to 30000 gives 60000 instead of
  // overflowing 16 bits. The box must be grown before CurrentX and CurrentY move to the new end.
  ExtendBoxByRect(DrawingBox, 0, CurrentX, CurrentY, x - CurrentX, y - CurrentY);
  line->Points[0] = {CurrentX * f, CurrentY * f};
  line->Points[1] = {x * f, y * f};
  line->Line.SetFromState(State.Ps);
  objects.AddObject(line);
  CurrentX = x;
  CurrentY = y;
  SetDescription("%s(%d;%d)", "LineTo", x, y);
}

// The position is kept in logical units. LineTo scales it with the mapping mode in force at that
// time, so a change of mode between the two records affects both ends of the line. A move alone
// adds no object and does not grow the box.
void WmfReader::MoveTo(VectorList&) {
  if (RecordWords - 3 < 2) {
    SetDescription("!MoveTo");
    return;
  }
  CurrentY = Word(Input);
  CurrentX = Word(Input);
  SetDescription("%s(%d;%d)", "MoveTo", CurrentX, CurrentY);
}

void WmfReader::SelectPalette(VectorList&) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("SelectPalette");
    SetDescription("!SelectPalette");
    return;
  }
  const u16 index = Input.LE16();
  const VectorAttribute* object = Objects.GetGdiObject(index);
  // Unlike SelectObject, this record takes objects of one type only. Anything else is reported in
  // the same way as an empty slot and leaves the state alone.
  if (object == nullptr || object->TypeId() != 3) {
    SetDescription("%s(%u)", "!SelectPalette", index);
    if (MessageOut != nullptr && ShowMessageOfKind(N_("cannot select WMF object"))) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nError: cannot select WMF object on position %d."), index);
    }
    return;
  }
  ApplyObject(*object);
  SetDescription("%s(%u)", "SelectPalette", index);
}

// The pen starts as a copy of the current drawing state, and only its style, width and colour are
// replaced. The width is scaled now, so a later SetMapMode does not change it.
void WmfReader::CreatePenIndirect(VectorList&) {
  if (!CheckWmfRecordSize(5)) {
    ReportCorruptWmfObject("CreatePenIndirect");
    SetDescription("!CreatePenIndirect");
    Objects.PutGdiObject(new (std::nothrow) PlaceholderObject);
    return;
  }
  const u16 style = Input.LE16();
  const u16 widthX = Input.LE16();
  const u16 widthY = Input.LE16();
  const RgbColour colour{Input.U8(), Input.U8(), Input.U8()};
  // The pen goes into the table only: a metafile selects it before drawing with it, as GDI does.
  PsState pen = State.Ps;
  ApplyPenStyle(pen, style);
  // The record stores the width as a point with two values, and the larger one counts: 4 and 0
  // give a width of 4 times the scale.
  pen.LineWidth = std::max(widthX, widthY) * Factor();
  pen.PenColour = colour;
  Objects.PutGdiObject(new (std::nothrow) LineAttributes(pen));
  SetDescription("%s(sty=%d,W=%u;RGB=%2.2X,%2.2X,%2.2X)", "CreatePenIndirect", style, std::max(widthX, widthY),
                 colour.Red, colour.Green, colour.Blue);
}

// The fixed part is 9 words: five 16-bit values and then eight single bytes. The face name follows
// it and may be cut short by the end of the record.
void WmfReader::CreateFontIndirect(VectorList&) {
  if (!CheckWmfRecordSize(9)) {
    ReportCorruptWmfObject("CreateFontIndirect");
    SetDescription("!CreateFontIndirect");
    Objects.PutGdiObject(new (std::nothrow) PlaceholderObject);
    return;
  }
  const i16 height = Word(Input);
  const i16 width = Word(Input);
  const i16 escapement = Word(Input);
  const i16 orientation = Word(Input);
  const u16 weight = Input.LE16();
  const u8 italic = Input.U8();
  Input.Skip(2);  // underline, strike-out
  const u8 charset = Input.U8();
  Input.Skip(4);  // precisions, quality, pitch
  char face[33] = {};
  // The name stops at a zero byte, after 32 characters, at the end of the record or at the end of
  // the input, whichever comes first. The array has 33 bytes and starts zeroed, so the name is
  // terminated in each of these cases.
  for (int i = 0; i < 32 && Input.Position() < ParamPosition + 2 * u64{RecordWords - 3} && Input.Has(1); ++i) {
    face[i] = static_cast<char>(Input.U8());
    if (face[i] == '\0') break;
  }
  DrawingState font = State;
  // The orientation takes precedence, with its sign reversed; the escapement is used as it stands,
  // and only when the orientation is zero.
  int rotation = -orientation;
  if (rotation == 0 && escapement != 0) rotation = escapement;
  font.Ps.FontWeight = weight;
  font.Ps.Italic = italic;
  bool unknownSet = false;
  font.FontConverter = FontCharsetConverter(charset, face, unknownSet);
  if (unknownSet && MessageOut != nullptr && ShowMessageOfKind(N_("Unsupported charset"))) {
    progress.ProgressEnd();
    PutMessage(MessageOut, _("\nUnsupported charset: %Xh."), charset);
  }
  // The trace shows the turn in whole degrees, before the sign changes below.
  SetDescription("%s(H=%d,set=%u,rot=%d)", "CreateFontIndirect", height, charset, rotation / 10);
  // A negative window height and a positive font height each reverse the turn, so both together
  // cancel out. An escapement of 900 with height 20 and a positive window height becomes -900,
  // which AddTextLines divides by 10 to get an angle of -90 degrees.
  if (WindowExtY < 0) rotation = -rotation;
  if (height > 0) rotation = -rotation;
  font.Ps.FontNumber = rotation;  // the font's turn, tenths of a degree
  // A height of zero keeps the size of the current font. The sign of the height does not matter
  // for the size: -32 at scale 1 gives 32 / 2.66, about 12.03.
  if (height != 0) font.Ps.FontSize = std::abs(height) * Factor() / 2.66f;
  // A width of zero means the width follows the font size, so this line has to come after the size
  // is set. The text handlers use the value to estimate how far a string reaches.
  font.Ps.FontExtra = width != 0 ? std::abs(width) * Factor() / 2.66f : font.Ps.FontSize;
  // Like pens, a new font is current only once it is selected.
  Objects.PutGdiObject(new (std::nothrow) MetafileFont(font));
}

// The brush goes into the object table and fills nothing until SelectObject applies it. Style 0 is
// a solid fill, 2 is a hatch, and any other style is stored as no fill.
void WmfReader::CreateBrushIndirect(VectorList&) {
  if (!CheckWmfRecordSize(3)) {
    ReportCorruptWmfObject("CreateBrushIndirect");
    SetDescription("!CreateBrushIndirect");
    Objects.PutGdiObject(new (std::nothrow) PlaceholderObject);
    return;
  }
  const u16 style = Input.LE16();
  const RgbColour colour{Input.U8(), Input.U8(), Input.U8()};
  Input.U8();
  const u16 hatch = Input.LE16();
  auto* brush = new (std::nothrow) FillAttributes(State.Ps);
  if (brush == nullptr) return;
  brush->Foreground = colour;
  if (style == 0) {
    brush->FillStyle = 1;
  } else if (style == 2) {
    const int extent = std::max(std::abs(WindowExtY), std::abs(WindowExtX));
    // Large windows drawn at scale 1 get a wider hatch: an extent of 8000 gives a spacing of 16.
    // The spacing is written to the reader's state and not to this brush, so it stays in force for
    // the brushes that follow.
    if (extent > 5000 && Factor() == 1.0f) State.Ps.HatchSpacing = extent / 500.0f;
    static constexpr u8 plain[] = {21, 10, 27, 4, 24, 7};
    static constexpr u8 scaled[] = {99, 98, 95, 97, 94, 96};
    // Testing for hatch numbers above 5 first keeps the index inside the six entries of either
    // table. Hatch 0 gives 21 at a spacing of 1 and 99 at any other; hatch 6 gives 2.
    brush->FillStyle = hatch > 5 ? 2 : State.Ps.HatchSpacing == 1.0f ? plain[hatch] : scaled[hatch];
    // This is the same bit that SetBkMode sets on the current fill. A brush made in opaque mode
    // has to carry it from the start.
    if (State.BkMode == 2 && brush->FillStyle > 1) brush->FillStyle |= 0x80;
  } else {
    brush->FillStyle = 0;
  }
  Objects.PutGdiObject(brush);
  SetDescription("%s(sty=%u;RGB=%2.2X,%2.2X,%2.2X)", "CreateBrushIndirect", style, colour.Red, colour.Green,
                 colour.Blue);
}

// The caller owns the returned array until a shape takes it over. The input is moved past the
// points only on success.
FloatPoint* WmfReader::ReadPoints(u32 n) {
  auto* points = new (std::nothrow) FloatPoint[n];
  // This checks the whole input and not the record, so callers must first limit n to what the
  // record can hold. Reading past the check goes straight to the bytes, without any further test.
  if (points == nullptr || !Input.Has(4 * u64{n})) {
    delete[] points;
    return nullptr;
  }
  const float f = Factor();
  // The words are all there (checked above) and read in place; the drawing's box grows by their
  // extremes once, which is what growing it by each point comes to.
  const u8* word = Input.Bytes().data() + Input.Position();
  // The extremes start reversed, so the first point replaces all four of them. Without a point
  // they would stay reversed, which is why the box is grown only when n is above zero.
  i16 minX = INT16_MAX, maxX = INT16_MIN, minY = INT16_MAX, maxY = INT16_MIN;
  for (u32 i = 0; i < n; ++i, word += 4) {
    // Points in a list are stored x before y, the other way round from the single coordinates that
    // Word reads in the other handlers. The cast restores the sign: bytes FE FF give 0xFFFE, which
    // is -2.
    const auto x = static_cast<i16>(word[0] | word[1] << 8);
    const auto y = static_cast<i16>(word[2] | word[3] << 8);
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    points[i] = {x * f, y * f};
  }
  // The loop read through a plain pointer and did not move the input. PolyPolygon relies on this
  // step to find its next polygon.
  Input.Skip(4 * u64{n});
  if (n > 0) {
    ExtendBoxByPoint(DrawingBox, minX, minY);
    ExtendBoxByPoint(DrawingBox, maxX, maxY);
  }
  return points;
}

// The record holds a count and then the points. A count that is too large is cut to the points
// that are really there, and the polygon is still drawn.
void WmfReader::Polygon(VectorList& objects) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("Polygon");
    SetDescription("!Polygon");
    return;
  }
  const u16 count = Input.LE16();
  // No points is an empty shape, as Windows draws it (poi-empty-polygon-close.wmf), not damage.
  if (count == 0) {
    SetDescription("Polygon(0)");
    return;
  }
  // Four words are taken by the record header and the count, and each point takes two. A record of
  // 20 words with a count of 10 therefore gives (20 - 4) / 2 = 8 points. If no point fits, the
  // record is reported as damaged.
  const u32 n = std::min<u32>(count, (RecordWords - 4) / 2);
  FloatPoint* points = n > 0 ? ReadPoints(n) : nullptr;
  auto* polygon = points != nullptr ? new (std::nothrow) VectorPolygon(points, static_cast<int>(n)) : nullptr;
  if (polygon == nullptr) {
    // The array passes to the polygon when that is built. Here no polygon exists, so the array
    // must be freed; it may also be null, which delete[] accepts.
    delete[] points;
    ReportCorruptWmfObject("Polygon");
    SetDescription("!Polygon");
    return;
  }
  polygon->Closed = 1;
  polygon->SetAttributesFromState(State.Ps);
  objects.AddObject(polygon);
  SetDescription("Polygon");
}

// Works as Polygon does, including the cut of a count that is too large, but the line stays open
// and takes only the line attributes, not a fill.
void WmfReader::Polyline(VectorList& objects) {
  if (!CheckWmfRecordSize(1)) {
    ReportCorruptWmfObject("Polyline");
    SetDescription("!Polyline");
    return;
  }
  const u16 count = Input.LE16();
  // No points is an empty shape, as Windows draws it (poi-empty-polygon-close.wmf), not damage.
  if (count == 0) {
    SetDescription("Polyline(0)");
    return;
  }
  const u32 n = std::min<u32>(count, (RecordWords - 4) / 2);
  FloatPoint* points = n > 0 ? ReadPoints(n) : nullptr;
  auto* line = points != nullptr ? new (std::nothrow) VectorPolyLine(points, static_cast<int>(n)) : nullptr;
  if (line == nullptr) {
    delete[] points;
    ReportCorruptWmfObject("Polyline");
    SetDescription("!Polyline");
    return;
  }
  line->Line.SetFromState(State.Ps);
  objects.AddObject(line);
  SetDescription("Polyline");
}

// The record holds the number of polygons, then all the point counts, then all the points one
// after another. Each polygon with points becomes an object of its own. Sizes are checked for the
// whole record first, so a short one draws nothing at all.
void WmfReader::PolyPolygon(VectorList& objects) {
  if (!CheckWmfRecordSize(2)) {
    ReportCorruptWmfObject("PolyPolygon");
    SetDescription("!PolyPolygon");
    return;
  }
  const u32 k = Input.LE16();
  // The counts and the points they announce must all lie inside the record.
  u64 total = 0;
  ByteView counts = Input.Rest();
  // The counts themselves must fit before they are added up; the loop below does not run
  // otherwise. A record that announces no polygons is treated as damaged, unlike a single polygon
  // with no points.
  bool fits = k > 0 && CheckWmfRecordSize(1 + k);
  for (u32 i = 0; fits && i < k; ++i) total += counts.LE16();
  // Two polygons of 3 and 4 points need 1 + 2 + 2 * 7 = 17 words. The sum is formed in 64 bits and
  // capped, because 65535 counts of 65535 points would wrap in 32 bits and could then pass as a
  // small size.
  if (!fits || !CheckWmfRecordSize(static_cast<u32>(std::min<u64>(1 + k + 2 * total, 0xFFFFFFFF)))) {
    ReportCorruptWmfObject("PolyPolygon");
    SetDescription("!PolyPolygon");
    return;
  }
  // The copy stays at the counts while the input itself moves on to the points, so the loop can
  // read from both places in step.
  ByteView countsAgain = Input;
  Input.Skip(2 * u64{k});
  for (u32 i = 0; i < k; ++i) {
    const u32 n = countsAgain.LE16();
    if (n == 0) continue;
    FloatPoint* points = ReadPoints(n);
    auto* polygon = points != nullptr ? new (std::nothrow) VectorPolygon(points, static_cast<int>(n)) : nullptr;
    if (polygon == nullptr) {
      delete[] points;
      ReportCorruptWmfObject("PolyPolygon");
      SetDescription("!PolyPolygon");
      // Polygons added before the failure stay in the list; only the rest of the record is given
      // up.
      return;
    }
    polygon->Closed = 1;
    polygon->SetAttributesFromState(State.Ps);
    objects.AddObject(polygon);
  }
  SetDescription("PolyPolygon");
}

// The edges are stored in the order bottom, right, top, left, and the declarators read them in
// that order. The constructor takes right before left, while those of the rectangles take left
// before right, so the argument lists cannot be copied from one handler to another.
void WmfReader::Ellipse(VectorList& objects) {
  if (!CheckWmfRecordSize(4)) {
    ReportCorruptWmfObject("Ellipse");
    SetDescription("!Ellipse");
    return;
  }
  const i16 bottom = Word(Input), right = Word(Input), top = Word(Input), left = Word(Input);
  const float f = Factor();
  ExtendBoxByRect(DrawingBox, 0, left, bottom, right - left, top - bottom);
  auto* ellipse = new (std::nothrow) VectorEllipse(bottom * f, top * f, right * f, left * f);
  if (ellipse == nullptr) return;
  ellipse->SetAttributesFromState(State.Ps);
  objects.AddObject(ellipse);
  SetDescription("Ellipse");
}

void WmfReader::Rectangle(VectorList& objects) {
  if (!CheckWmfRecordSize(4)) {
    ReportCorruptWmfObject("Rectangle");
    SetDescription("!Rectangle");
    return;
  }
  const i16 bottom = Word(Input), right = Word(Input), top = Word(Input), left = Word(Input);
  const float f = Factor();
  // With y pointing down, bottom is usually the larger value and the height passed here is
  // negative: the rectangle is given from its bottom edge upwards.
  ExtendBoxByRect(DrawingBox, 0, left, bottom, right - left, top - bottom);
  auto* rectangle = new (std::nothrow) VectorRectangle(bottom * f, top * f, left * f, right * f);
  if (rectangle == nullptr) return;
  rectangle->SetAttributesFromState(State.Ps);
  objects.AddObject(rectangle);
  SetDescription("Rectangle");
}

void WmfReader::RoundRect(VectorList& objects) {
  if (!CheckWmfRecordSize(6)) {
    ReportCorruptWmfObject("RoundRect");
    SetDescription("!RoundRect");
    return;
  }
  // The size of the corner ellipse comes before the edges. It is a full width and height, and the
  // constructor call below halves them into radii: a width of 20 gives 10.
  const i16 height = Word(Input), width = Word(Input);
  const i16 bottom = Word(Input), right = Word(Input), top = Word(Input), left = Word(Input);
  const float f = Factor();
  ExtendBoxByRect(DrawingBox, 0, left, bottom, right - left, top - bottom);
  auto* rectangle =
      new (std::nothrow) VectorRoundRect(bottom * f, top * f, left * f, right * f, width * f * 0.5f, height * f * 0.5f);
  if (rectangle == nullptr) return;
  rectangle->SetAttributesFromState(State.Ps);
  objects.AddObject(rectangle);
  SetDescription("RoundRect");
}

// Unlike the shapes, this record gives a top left corner with a size, so the far edges are sums:
// top 10 and height 30 put the lower edge at 40.
void WmfReader::PatBlt(VectorList& objects) {
  if (!CheckWmfRecordSize(6)) {
    ReportCorruptWmfObject("PatBlt");
    SetDescription("!PatBlt");
    return;
  }
  const u32 rop = Input.LE32();
  const i16 height = Word(Input), width = Word(Input), top = Word(Input), left = Word(Input);
  // Operations that combine the pattern with what is already on the page are not converted. They
  // are noted and skipped before the box grows, so they do not affect the size of the drawing.
  if (MixesWithDestination(rop)) {
    SetDescription("!PatBlt(rop=%Xh)", rop);
    UnimplementedNote(*this, "PatBlt", "WMF");
    return;
  }
  const float f = Factor();
  ExtendBoxByRect(DrawingBox, 0, left, top, width, height);
  VectorRectangle* area = PatternRectangle(State.Ps, rop, (top + height) * f, top * f, left * f, (left + width) * f);
  if (area == nullptr) return;
  objects.AddObject(area);
  SetDescription("%s(rop=%Xh)", "PatBlt", rop);
}

// A pixel becomes a filled square of one logical unit centred on its coordinates: the pixel (10,
// 20) covers x from 9.5 to 10.5 and y from 19.5 to 20.5, before scaling.
void WmfReader::SetPixel(VectorList& objects) {
  if (!CheckWmfRecordSize(4)) {
    ReportCorruptWmfObject("SetPixel");
    SetDescription("!SetPixel");
    return;
  }
  const RgbColour colour{Input.U8(), Input.U8(), Input.U8()};
  // The colour takes four bytes in the record. The last one is unused but must be read, since the
  // coordinates follow it.
  Input.U8();
  const i16 y = Word(Input), x = Word(Input);
  const float f = Factor();
  ExtendBoxByRect(DrawingBox, 0, x - 0.5, y - 0.5, 1, 1);
  auto* pixel = new (std::nothrow) VectorRectangle((y - 0.5f) * f, (y + 0.5f) * f, (x - 0.5f) * f, (x + 0.5f) * f);
  if (pixel == nullptr) return;
  pixel->SetAttributesFromState(State.Ps);
  // These settings must come after SetAttributesFromState, which would otherwise put the current
  // brush and pen in their place. The square is solid in the pixel's own colour and has no
  // outline.
  pixel->Fill.Foreground = colour;
  pixel->Fill.FillStyle = 1;
  pixel->Line.LineStyle = 0;
  objects.AddObject(pixel);
  SetDescription("SetPixel");
}

namespace {

// The kinds of the three records that share the arc's geometry.
enum ArcKind { ArcOpen, ArcPie, ArcChord };

}  // namespace

// Serves all three arc records. The kind is also the index into both name tables, so the order of
// the names must match that of ArcKind. An arc and a pie become ellipses with a start and an end
// angle, while a chord is built point by point as a polygon.
void WmfReader::ArcShape(VectorList& objects, int kind) {
  static const char* const names[] = {"Arc", "Pie", "Chord"};
  static const char* const ignored[] = {"!Arc", "!Pie", "!Chord"};
  if (!CheckWmfRecordSize(8)) {
    ReportCorruptWmfObject(names[kind]);
    SetDescription("%s", ignored[kind]);
    return;
  }
  const i16 yEnd = Word(Input), xEnd = Word(Input), yStart = Word(Input), xStart = Word(Input);
  const i16 bottom = Word(Input), right = Word(Input), top = Word(Input), left = Word(Input);
  const float f = Factor();
  ExtendBoxByRect(DrawingBox, 0, left, bottom, right - left, top - bottom);
  // A box without height has no usable angles, so it keeps the full turn from 0 to 360.
  int start = 0, end = 360;
  const int cx = (left + right) / 2, cy = (top + bottom) / 2;
  // The ratio squeezes the ellipse back into the circle whose angles the record's points give.
  const double ratio = top != bottom ? std::fabs(static_cast<double>(right - left) / (top - bottom)) : 1.0;
  if (top != bottom) {
    // For a box 200 wide and 100 high the centre is (100, 50) and the ratio is 2. A start point at
    // (200, 0) gives atan2(50 * 2, 100), which is 45 degrees; without the ratio it would be about
    // 26. Taking cy minus y makes angles grow counter-clockwise although y points down. The
    // fraction of a degree is cut off.
    start = static_cast<int>(std::atan2((cy - yStart) * ratio, xStart - cx) * Degrees);
    end = static_cast<int>(std::atan2((cy - yEnd) * ratio, xEnd - cx) * Degrees);
  }
  if (kind == ArcChord) {
    // The arc from start to end counter-clockwise, in 10-degree steps, closed by the chord.
    if (end <= start) end += 360;
    // Rounding up leaves a shorter last step instead of missing the end. From 45 to 80 degrees
    // there are (35 + 9) / 10 = 4 steps and five points, at 45, 55, 65, 75 and 80. Equal angles
    // were raised to a full turn above and give 36 steps.
    const int steps = std::max(1, (end - start + 9) / 10);
    auto* chord = new (std::nothrow) VectorPolygon(steps + 1);
    // As in LineTo, a polygon whose points could not be allocated shows it by its count.
    if (chord == nullptr || chord->PointCount != steps + 1) {
      delete chord;
      return;
    }
    const double rx = (right - left) / 2.0, ry = (top - bottom) / 2.0;
    for (int i = 0; i <= steps; ++i) {
      const double a = (i == steps ? end : start + 10 * i) / Degrees;
      // The metafile's y axis points down: a counter-clockwise angle goes up, to smaller y.
      chord->Points[i] = {static_cast<float>((cx + rx * std::cos(a)) * f),
                          static_cast<float>((cy - std::fabs(ry) * std::sin(a)) * f)};
    }
    chord->Closed = 1;
    chord->SetAttributesFromState(State.Ps);
    objects.AddObject(chord);
    SetDescription("Chord");
    return;
  }
  VectorEllipse* shape = kind == ArcPie ? new (std::nothrow) VectorPie(bottom * f, top * f, right * f, left * f)
                                        : new (std::nothrow) VectorEllipse(bottom * f, top * f, right * f, left * f);
  if (shape == nullptr) return;
  shape->SetAttributesFromState(State.Ps);
  // An open arc is only a line. The fill has to be cleared after the attributes are taken from the
  // state, or the current brush would fill it.
  if (kind == ArcOpen) shape->Fill.FillStyle = 0;
  shape->StartAngle = start;
  shape->EndAngle = end;
  objects.AddObject(shape);
  SetDescription("%s", names[kind]);
}

void WmfReader::Arc(VectorList& objects) { ArcShape(objects, ArcOpen); }
void WmfReader::Pie(VectorList& objects) { ArcShape(objects, ArcPie); }
void WmfReader::Chord(VectorList& objects) { ArcShape(objects, ArcChord); }

// Splits the string into one container per line. Finished lines go into the object list, but the
// last container is only handed back through text: the caller must add it or delete it, and it is
// null when memory ran out. The result counts characters, from which the callers estimate the
// width of the box.
int WmfReader::AddTextLines(VectorList& objects, ByteView string, float x, float y, TextContainer*& text) {
  const float f = Factor();
  const float lineHeight = State.Ps.FontSize * 71.0f / 25.4f;
  int longest = 0, line = 0, lines = 0;
  auto start = [&]() {
    text = new (std::nothrow) TextContainer;
    if (text == nullptr) return;
    text->x = x * f;
    // The baseline moves down from the string's position according to the number of lines already
    // finished, so lines must be counted before start() is called again.
    text->y = y * f + TextBaselineShift(lineHeight, lines);
    // FontNumber holds the turn in tenths of a degree, as CreateFontIndirect stored it.
    text->Angle = State.Ps.FontNumber / 10.0f;
    text->Alignment = State.Ps.ReaderBytes[0] & 0x06;
    text->BackgroundMode = State.BkMode;
  };
  start();
  while (text != nullptr && string.Has(1)) {
    const u8 byte = string.U8();
    // A zero byte ends the text even when the record announces a longer string.
    if (byte == 0) break;
    if (byte == '\n') {
      // Only the line feed breaks the line; it is not drawn.
      if (!text->IsEmpty()) {
        objects.AddObject(text);
        ++lines;
        start();
      }
      // The length starts again for each line, since only the longest one decides the width. A
      // line feed on a line that is still empty keeps the container and does not count as a line.
      line = 0;
      continue;
    }
    if (byte == '\r') continue;
    const CharsetConverter* converter = State.FontConverter;
    if (converter == nullptr) {
      const char shown[2] = {static_cast<char>(byte), '\0'};
      // A backslash is passed on doubled, because a single one begins an escape in a PostScript
      // string.
      text->AddTimesText(byte == '\\' ? "\\\\" : shown, State.Ps);
    } else if (SafeStrCmp(converter->Name(), "symbolTOinternal") == 0) {
      const char shown[2] = {static_cast<char>(byte), '\0'};
      // Bytes in the symbol set are already codes of the Symbol font, so they are passed on as
      // they are instead of being converted to text characters.
      text->AddText(byte == '\\' ? "\\\\" : shown, "Symbol", State.Ps);
    } else if (const u16 code = converter->ConvertCode(byte); code == 0 && byte != 0) {
      UnconvertedPsChar(*text, State.Ps);
    } else {
      CharToPsText(*text, code, PsCodeTable, SymbolCodeTable, *this, State.Ps);
    }
    // Characters without a conversion count too, as something is put in the text for them as well.
    longest = std::max(longest, ++line);
  }
  return longest;
}

// The position stands after the string, so the length must be known to fit before the coordinates
// can be found. A record with too large a length is therefore dropped, while ExtTextOut can cut
// its string.
void WmfReader::TextOut(VectorList& objects) {
  if (!CheckWmfRecordSize(3)) {
    ReportCorruptWmfObject("TextOut");
    SetDescription("!TextOut");
    return;
  }
  const u16 n = Input.LE16();
  // The string is padded to whole words: 5 characters take 3 words, and with the length and the
  // two coordinates the record needs 6.
  if (!CheckWmfRecordSize(3 + (n + 1) / 2)) {
    ReportCorruptWmfObject("TextOut");
    SetDescription("!TextOut");
    return;
  }
  // The view covers the n real characters only. The skip that follows also steps over the padding
  // byte of an odd length, so that y is read from its own word.
  ByteView string = Input.Sub(Input.Position(), n);
  Input.Skip(2 * u64{(n + 1u) / 2});
  const i16 y = Word(Input), x = Word(Input);
  TextContainer* text = nullptr;
  const int longest = AddTextLines(objects, string, x, y, text);
  // An empty container was never added to the list, so it is deleted here. A container with text
  // belongs to the list once it is added.
  if (text != nullptr && text->IsEmpty()) {
    delete text;
  } else if (text != nullptr) {
    objects.AddObject(text);
  }
  const float lineHeight = State.Ps.FontSize * 71.0f / 25.4f;
  const float charWidth = State.Ps.FontExtra * 71.0f / 25.4f;
  // The box is an estimate from the font size, without real character widths. It starts a tenth of
  // the line height below the baseline and ends one line height above it.
  ExtendBoxByRect(DrawingBox, 0, x, y + 0.1f * lineHeight, charWidth * longest, -1.1f * lineHeight);
  SetDescription("TextOut");
}

void WmfReader::ExtTextOut(VectorList& objects) {
  if (!CheckWmfRecordSize(4)) {
    ReportCorruptWmfObject("ExtTextOut");
    SetDescription("!ExtTextOut");
    return;
  }
  const i16 y = Word(Input), x = Word(Input);
  u32 n = Input.LE16();
  const u16 options = Input.LE16();
  // The parameters before the string take 4 words, the record header 3.
  i64 room = 2 * (i64{RecordWords} - 7);
  // Either option, opaque or clipped, puts a rectangle of four words before the string. It is
  // skipped and not drawn, but it uses up room: the 14 bytes above become 6, and a string of 20
  // characters is cut to 6.
  if (options & 0x0006) {
    Input.Skip(8);
    room -= 8;
  }
  room = std::max<i64>(room, 0);
  if (n > room) {
    if (MessageOut != nullptr && ShowMessageOfKind(N_("text cannot fit into object"))) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nError: text with size %d cannot fit into object, cut to %u."), static_cast<int>(n),
                 static_cast<unsigned>(room));
    }
    n = static_cast<u32>(room);
  }
  ByteView string = Input.Sub(Input.Position(), n);
  // The log receives the raw bytes of the string, before any conversion of the character set.
  if (LogStream != nullptr) {
    std::fputc(' ', LogStream);
    std::fwrite(string.Bytes().data(), 1, string.Bytes().size(), LogStream);
  }
  TextContainer* text = nullptr;
  const int longest = AddTextLines(objects, string, x, y, text);
  const float lineHeight = State.Ps.FontSize * 71.0f / 25.4f;
  const float charWidth = State.Ps.FontExtra * 71.0f / 25.4f;
  float left = x;
  if (text != nullptr && text->IsEmpty()) {
    delete text;
  } else if (text != nullptr) {
    // Both bits set mean centred text, so the estimated box is moved left: 10 characters at a line
    // height of 40 move it by 100. The text itself stays at x, as its container carries the
    // alignment.
    if ((State.Ps.ReaderBytes[0] & 0x06) == 0x06) left -= static_cast<int>(lineHeight * longest * 0.25f);
    objects.AddObject(text);
  }
  ExtendBoxByRect(DrawingBox, 0, left, y + 0.1f * lineHeight, charWidth * longest * 0.5f, -1.1f * lineHeight);
  SetDescription("ExtTextOut");
}

// Escapes are not converted. The number is read only to put its name in the trace, and a record
// without parameters counts as number 0.
void WmfReader::Escape(VectorList&) {
  const u16 function = RecordWords - 3 >= 1 ? Input.LE16() : 0;
  SetDescription("!Escape %s", WmfEscapeName(function));
}

// The given function decodes the record into a temporary image, which is then moved into the
// picture. Bitmaps go into the picture's chain of images and not into the list of vector objects,
// which is why the three bitmap handlers leave their list unused.
void WmfReader::PlaceBitmap(void (*read)(ImageObj&, ByteView&, u64), bool fromBottom, const char* name) {
  ByteView record = Input.Sub(ParamPosition, 2 * u64{RecordWords - 3});
  ImageObj bitmap;
  read(bitmap, record, 0);
  // Damage is reported but does not stop the work: whatever rows could be read are still placed.
  // Only a bitmap without any raster data is dropped, before it can affect the box.
  if (const std::optional<RasterDamage> damage = FindRasterDamage(bitmap)) ReportDamagedRaster(*this, name, *damage);
  if (bitmap.Raster == nullptr || bitmap.Raster->GetSize() == 0 || bitmap.Raster->RowCount() == 0) return;
  // The destination's y is its top edge, as for the other bitmap records.
  if (fromBottom) bitmap.y += bitmap.Height;
  // A bitmap without colours of its own takes the current palette, so a palette record has to come
  // before the bitmap that depends on it.
  if (bitmap.Palette == nullptr) bitmap.AttachPalette(State.Ps.Palette);
  ExtendBoxByRect(DrawingBox, 0, bitmap.x, bitmap.y, bitmap.Width, bitmap.Height);
  ImageObj* last = &Picture;
  while (last->Next != nullptr) last = last->Next;
  // The first bitmap fills the picture's own image if that is still empty. Later ones are appended
  // at the end of the chain, which keeps them in the order of their records.
  if (last->Raster == nullptr && last->VecImage == nullptr) {
    last->AttachRaster(bitmap.Raster);
    last->AttachPalette(bitmap.Palette);
  } else {
    last->Next = new (std::nothrow) ImageObj;
    if (last->Next == nullptr) return;
    last = last->Next;
    last->AttachRaster(bitmap.Raster);
    last->AttachPalette(bitmap.Palette);
  }
  // Both branches leave last on the image that received the raster, so the placement is copied
  // once for either case.
  last->x = bitmap.x;
  last->y = bitmap.y;
  last->Width = bitmap.Width;
  last->Height = bitmap.Height;
  last->Angle = bitmap.Angle;
}

void WmfReader::DibBitBlt(VectorList&) {
  if (!CheckWmfRecordSize(8)) {
    ReportCorruptWmfObject("DibBitBlt");
    SetDescription("!DibBitBlt");
    return;
  }
  // The trace line below names the record even when PlaceBitmap found nothing to place.
  PlaceBitmap(ReadDibBitBltRecord, false, "DibBitBlt");
  SetDescription("DibBitBlt");
}

void WmfReader::DibStretchBlt(VectorList&) {
  if (!CheckWmfRecordSize(10)) {
    ReportCorruptWmfObject("DibStretchBlt");
    SetDescription("!DibStretchBlt");
    return;
  }
  PlaceBitmap(ReadDibStretchBltRecord, true, "DibStretchBlt");
  SetDescription("DibStretchBlt");
}

void WmfReader::StretchDib(VectorList&) {
  PlaceBitmap(ReadStretchDibRecord, false, "StretchDIBits");
  SetDescription("StretchDIBits");
}

namespace {

using R = WmfReader;

// The records in the order of their function numbers.
constexpr WmfReader::Record WmfRecords[] = {
    {0x001E, "SaveDC", &R::SaveDC, false},
    {0x0035, "!RealizePalette", nullptr, false},
    {0x0037, "!SetPalEntries", nullptr, false},
    {0x004F, "!StartPage", nullptr, false},
    {0x0050, "!EndPage", nullptr, false},
    {0x0052, "!AbortDoc", nullptr, false},
    {0x005E, "!EndDoc", nullptr, false},
    {0x00F7, "CreatePalette", &R::CreatePalette, false},
    {0x00F8, "!CreateBrush", nullptr, false},
    {0x0102, "SetBkMode", &R::SetBkMode, false},
    {0x0103, "SetMapMode", &R::SetMapMode, false},
    {0x0104, "!SetROP2", nullptr, false},
    {0x0105, "!SetRelabs", nullptr, false},
    {0x0106, "SetPolyFillMode", &R::SetPolyFillMode, false},
    {0x0107, "!SetStretchBltMode", nullptr, false},
    {0x0108, "!SetTextCharExtra", nullptr, false},
    {0x0127, "RestoreDC", &R::RestoreDC, false},
    {0x012A, "!InvertRegion", nullptr, true},
    {0x012B, "!PaintRegion", nullptr, true},
    {0x012C, "!SelectClipRegion", nullptr, false},
    {0x012D, "SelectObject", &R::SelectObject, false},
    {0x012E, "SetTextAlign", &R::SetTextAlign, false},
    {0x0139, "!ResizePalette", nullptr, false},
    {0x0142, "DibCreatePatternBrush", &R::DibCreatePatternBrush, false},
    {0x0149, "!SetLayout", nullptr, false},
    {0x014C, "!ResetDc", nullptr, false},
    {0x014D, "!StartDoc", nullptr, false},
    {0x01F0, "DeleteObject", &R::DeleteObject, false},
    {0x01F9, "!CreatePatternBrush", nullptr, false},
    {0x0201, "SetBkColor", &R::SetBkColor, false},
    {0x0209, "SetTextColor", &R::SetTextColor, false},
    {0x020A, "!SetTextJustification", nullptr, false},
    {0x020B, "SetWindowOrg", &R::SetWindowOrg, false},
    {0x020C, "SetWindowExt", &R::SetWindowExt, false},
    {0x020D, "!SetViewportOrg", nullptr, false},
    {0x020E, "!SetViewportExt", nullptr, false},
    {0x020F, "!OffsetWindowOrg", nullptr, false},
    {0x0211, "!OffsetViewportOrg", nullptr, false},
    {0x0213, "LineTo", &R::LineTo, false},
    {0x0214, "MoveTo", &R::MoveTo, false},
    {0x0220, "!OffsetClipRgn", nullptr, true},
    {0x0228, "!FillRegion", nullptr, true},
    {0x0231, "!SetMapperFlags", nullptr, false},
    {0x0234, "SelectPalette", &R::SelectPalette, false},
    {0x02FA, "CreatePenIndirect", &R::CreatePenIndirect, false},
    {0x02FB, "CreateFontIndirect", &R::CreateFontIndirect, false},
    {0x02FC, "CreateBrushIndirect", &R::CreateBrushIndirect, false},
    {0x02FD, "!CreateBitmapIndirect", nullptr, false},
    {0x0324, "Polygon", &R::Polygon, false},
    {0x0325, "Polyline", &R::Polyline, false},
    {0x0410, "!ScaleWindowExt", nullptr, false},
    {0x0412, "!ScaleViewportExt", nullptr, false},
    {0x0415, "!ExcludeClipRect", nullptr, false},
    {0x0416, "!IntersectClipRect", nullptr, false},
    {0x0418, "Ellipse", &R::Ellipse, false},
    {0x0419, "!FloodFill", nullptr, true},
    {0x041B, "Rectangle", &R::Rectangle, false},
    {0x041F, "SetPixel", &R::SetPixel, false},
    {0x0429, "!FrameRegion", nullptr, false},
    {0x0436, "!AnimatePalette", nullptr, false},
    {0x0521, "TextOut", &R::TextOut, false},
    {0x0538, "PolyPolygon", &R::PolyPolygon, false},
    {0x0548, "!ExtFloodFill", nullptr, true},
    {0x061C, "RoundRect", &R::RoundRect, false},
    {0x061D, "PatBlt", &R::PatBlt, false},
    {0x0626, "Escape", &R::Escape, false},
    {0x062F, "!DrawText", nullptr, true},
    {0x06FE, "!CreateBitmap", nullptr, true},
    {0x06FF, "!CreateRegion", nullptr, false},
    {0x0817, "Arc", &R::Arc, false},
    {0x081A, "Pie", &R::Pie, false},
    {0x0830, "Chord", &R::Chord, false},
    {0x0922, "!BitBlt", nullptr, true},
    {0x0940, "DibBitBlt", &R::DibBitBlt, false},
    {0x0A32, "ExtTextOut", &R::ExtTextOut, false},
    {0x0B23, "!StretchBlt", nullptr, true},
    {0x0B41, "DibStretchBlt", &R::DibStretchBlt, false},
    {0x0D33, "!SetDibToDev", nullptr, true},
    {0x0F43, "StretchDIBits", &R::StretchDib, false},
    {0x1000, "!BeginPath", nullptr, true},
    {0x1001, "!ClipToPath", nullptr, true},
    {0x1002, "!EndPath", nullptr, true},
    {0x1017, "!CheckJpgFormat", nullptr, true},
    {0x1018, "!CheckPngFormat", nullptr, true},
};

}  // namespace

// The search halves the table, so its rows must stay in ascending order of function number; a row
// added out of order could make itself or others impossible to find.
const WmfReader::Record* FindWmfRecord(u16 function) {
  const auto* end = std::end(WmfRecords);
  const auto* row = std::lower_bound(std::begin(WmfRecords), end, function,
                                     [](const WmfReader::Record& r, u16 value) { return r.function < value; });
  // The search stops at the first row that is not smaller, which need not be a match: 0x0036
  // arrives at the row of 0x0037 and has to be turned into null.
  return row != end && row->function == function ? row : nullptr;
}

// The rows are constants that last as long as the program, so callers may keep the pointer and
// must not free it.
const WmfReader::Record* WmfRecordTable(std::size_t& count) {
  count = std::size(WmfRecords);
  return WmfRecords;
}
