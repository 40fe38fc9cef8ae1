#pragma once
// The enhanced Windows metafile (EMF) reader, "EMF", and the ".EMF" image loader. The records are
// walked once through a world transform; shapes, point lists, paths, text and bitmaps become vector
// objects (bitmaps as placed rasters inside the drawing), saved as one EPS figure.
//
// What the real files show, and the reader follows:
// - Most drawing is paths: BEGINPATH, figures of MOVETOEX, LINETO, POLYBEZIERTO(16), POLYLINETO(16)
//   and CLOSEFIGURE, ENDPATH, then FILLPATH, STROKEPATH or STROKEANDFILLPATH. A path becomes one
//   outline, filled and stroked as a whole.
// - The 32-bit point records (POLYBEZIER to POLYPOLYGON) are used as much as the 16-bit ones.
// - Creating records name the slot of their object; files do not always take the lowest free one.
// - Bitmaps also come as STRETCHBLT and ALPHABLEND with a bitmap of their own (32-bit rows with
//   bit fields); they are placed like STRETCHDIBITS, without the transparency.
// - Text in a Symbol face comes by the font's own codes, below U+0100 (rtfjs-image-2.emf writes its
//   "not equal" as U+00B9) as well as at U+F000 and up.
#include <memory>
#include <vector>

#include "images/vector/CoordTransform.h"
#include "images/vector/PolyLines.h"
#include "core/FormatInfo.h"
#include "pictures/metafile/MetafileReaderBase.h"

class VectorList;
class VectorPath;

// The world transform: x' = eM11 x + eM21 y + eDx, y' = eM12 x + eM22 y + eDy.
class WorldTransform : public CoordTransform {
 public:
  void TransformPoint(float& x, float& y) override;
  void TransformPoints(FloatPoint* points, int n) override;
  CoordTransform* Clone() const override { return new (std::nothrow) WorldTransform(*this); }
  // This transform followed by the other one, worked out in double precision; false, and the result
  // untouched, when it would not be a transform to draw with (Usable).
  bool Then(const WorldTransform& other, WorldTransform& result) const;
  // Whether a drawing may go through it: every value a finite number and the map not flat. GDI
  // refuses a flat one too; a transform whose values ran past any number (a scale applied over and
  // over) would make every point infinite, and NaN where an infinity meets a zero.
  bool Usable() const;

  float eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
};

class EmfReader : public MetafileReaderBase {
 public:
  int ConvertFirstPass() override { return FirstPassEmf(); }
  int FirstPassEmf();
  // 0 after a parse; -1 no first record, -2 not a header of 88 bytes or more, -3 header cut short,
  // -4 wrong signature.
  int ParseEmf();
  void WalkRecords(VectorList& objects) override;

  i32 CurrentX = 0;
  i32 CurrentY = 0;
  const CharsetConverter* UnicodeTable = nullptr;
  WorldTransform World;
  u32 RecordType = 0;
  u32 RecordBytes = 0;
  u64 RecordPosition = 0;

  using Handler = void (EmfReader::*)(VectorList& objects, ByteView& record);
  struct Record {
    u32 type;
    const char* name;  // a leading '!' names a record that is not converted
    u32 minimum;       // the smallest record size in bytes the handler reads
    Handler handler;
    bool note;
  };

 protected:
  std::unique_ptr<MetafileReaderBase> FreshReader() const override;

 private:
  // A figure of a path being gathered: its points as Bezier segments (a line is a segment whose
  // control points are its ends).
  struct Figure {
    std::vector<FloatPoint> points;
    bool closed = false;
  };

  bool ReadEmfRecordHeader();
  void DispatchRecord(VectorList& objects);
  void ReportHeader(int result);
  FloatPoint Map(float x, float y);
  // Reads n points of 16 or 32 bits, mapped through the world transform; empty when they do not fit.
  bool ReadPoints(ByteView& record, u32 n, bool wide, std::vector<FloatPoint>& points, float margin);
  void StartFigure(const FloatPoint& at);
  void LineSegment(const FloatPoint& to);
  void EndFigure(bool closed);
  void DrawPath(VectorList& objects, bool fill, bool stroke);
  void AddRaster(VectorList& objects, ByteView& record, i32 x, i32 y, i32 width, i32 height, u32 headerOffset,
                 u32 headerSize, u32 bitsOffset, u32 bitsSize);

  void PolyDraw(VectorList& objects, ByteView& record, bool wide, int kind);
  void PolyPolyDraw(VectorList& objects, ByteView& record, bool wide, bool closed);

 public:
  // The handlers, one per converted record type.
  void SetPixelV(VectorList& objects, ByteView& record);
  void SetBkMode(VectorList&, ByteView& record);
  void SetPolyFillMode(VectorList&, ByteView& record);
  void SetTextAlign(VectorList&, ByteView& record);
  void SetTextColor(VectorList&, ByteView& record);
  void SetBkColor(VectorList&, ByteView& record);
  void MoveToEx(VectorList&, ByteView& record);
  void SaveDC(VectorList&, ByteView&);
  void RestoreDC(VectorList&, ByteView&);
  // Says that a transform was not taken (bounded like every message of its kind).
  void RefuseWorldTransform();
  void SetWorldTransform(VectorList&, ByteView& record);
  void ModifyWorldTransform(VectorList&, ByteView& record);
  void SelectObject(VectorList&, ByteView& record);
  void CreatePen(VectorList&, ByteView& record);
  void CreateBrushIndirect(VectorList&, ByteView& record);
  void DeleteObject(VectorList&, ByteView& record);
  void Ellipse(VectorList& objects, ByteView& record);
  void Rectangle(VectorList& objects, ByteView& record);
  void BitBlt(VectorList& objects, ByteView& record);
  void SelectPalette(VectorList&, ByteView& record);
  void CreatePalette(VectorList&, ByteView& record);
  void LineTo(VectorList& objects, ByteView& record);
  void BeginPath(VectorList&, ByteView&);
  void EndPath(VectorList&, ByteView&);
  void CloseFigure(VectorList&, ByteView&);
  void FillPath(VectorList& objects, ByteView&);
  void StrokeAndFillPath(VectorList& objects, ByteView&);
  void StrokePath(VectorList& objects, ByteView&);
  void AbortPath(VectorList&, ByteView&);
  void StretchBlt(VectorList& objects, ByteView& record);
  void StretchDibits(VectorList& objects, ByteView& record);
  void ExtCreateFontIndirectW(VectorList&, ByteView& record);
  void ExtTextOutW(VectorList& objects, ByteView& record);
  void PolyBezier(VectorList& objects, ByteView& record);
  void Polygon(VectorList& objects, ByteView& record);
  void Polyline(VectorList& objects, ByteView& record);
  void PolyBezierTo(VectorList& objects, ByteView& record);
  void PolylineTo(VectorList& objects, ByteView& record);
  void PolyPolyline(VectorList& objects, ByteView& record);
  void PolyPolygon(VectorList& objects, ByteView& record);
  void PolyBezier16(VectorList& objects, ByteView& record);
  void Polygon16(VectorList& objects, ByteView& record);
  void Polyline16(VectorList& objects, ByteView& record);
  void PolyBezierTo16(VectorList& objects, ByteView& record);
  void PolylineTo16(VectorList& objects, ByteView& record);
  void PolyPolyline16(VectorList& objects, ByteView& record);
  void PolyPolygon16(VectorList& objects, ByteView& record);
  void ExtCreatePen(VectorList&, ByteView& record);

 private:
  bool inPath_ = false;
  std::vector<Figure> figures_;
};

// The row of a record type, null for an unknown one.
const EmfReader::Record* FindEmfRecord(u32 type);
const EmfReader::Record* EmfRecordTable(std::size_t& count);

ImageObj LoadEmfImage(const char* fileName);
std::unique_ptr<DocumentReader> CreateEmfReader(const FormatInfo&);
