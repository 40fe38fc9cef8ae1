#pragma once
// The Windows metafile (WMF) reader: "WMF" for a plain metafile, "WMFspecial" for one behind the
// 22-byte placeable header, and the ".WMF" image loader. The drawing records build vector objects
// and placed rasters in the picture, which is then saved as an EPS figure (or handed to the document
// that embeds the metafile). A metafile converted as the document does not hold its objects: the
// records are walked again for the drawing's box and for its PostScript (WalkRecordsStreaming).
//
// What the real files show, and the reader follows:
// - Most metafiles that documents name or embed carry the placeable header; the loader steps over
//   it as the "WMFspecial" reader does.
// - A record size with a damaged high word (poi-61338.wmf: 0x004A001C words for a 28-word font
//   record) runs past the file; its low word is the record's size.
// - Creating a pen or a font does not select it: drawings select each object before they use it.
// - Character set 1 (the default set) is the ANSI code page; a "Symbol" face is the Symbol font
//   whatever set the record declares.
// - Polygons of no points occur (poi-empty-polygon-close.wmf has them between real ones): they draw
//   nothing and are not damage.
#include "images/vector/PolyLines.h"
#include "pictures/metafile/MetafileReaderBase.h"

class TextContainer;
class VectorList;

class WmfReader : public MetafileReaderBase {
 public:
  int ConvertFirstPass() override { return FirstPassWmf(); }

  int FirstPassWmf();
  // Parses the metafile from the input position into the picture; -1 for an unusable header.
  int ParseWmf();
  void WalkRecords(VectorList& objects) override;

  i16 CurrentX = 0;
  i16 CurrentY = 0;
  u32 RecordWords = 0;
  u16 RecordFunction = 0;
  u64 ParamPosition = 0;
  // How often the window was set: a drawing that changes its window midway has no one frame.
  u32 WindowSettings = 0;

  // One row of the dispatch table.
  using Handler = void (WmfReader::*)(VectorList& objects);
  struct Record {
    u16 function;
    const char* name;  // a leading '!' names a record that is not converted
    Handler handler;   // null: only named
    bool note;         // unconverted records that the user is asked about
  };

 protected:
  std::unique_ptr<MetafileReaderBase> FreshReader() const override;
  // The header does not fit in the file.
  void ReportCutHeader();

 private:
  bool ReadWmfRecordHeader();
  // True when the record holds that many parameter words; otherwise the size error.
  bool CheckWmfRecordSize(u32 words);
  void ReportCorruptWmfObject(const char* name);
  void DispatchRecord(VectorList& objects);
  void TraceRecord(u64 recordStart);
  void FinishWmfPicture(VectorList& objects);
  float Factor() const { return MapModeScale(State.MapMode); }
  // Reads n points (x, y pairs of 16-bit words) as scaled floats, growing the extent; null when the
  // record does not hold them.
  FloatPoint* ReadPoints(u32 n);
  // Appends the text of one string to containers starting at (x, y) and returns the longest line.
  int AddTextLines(VectorList& objects, ByteView string, float x, float y, TextContainer*& last);
  // Places the bitmap of a record (named in a report of damage) as an image of the picture.
  void PlaceBitmap(void (*reader)(ImageObj&, ByteView&, u64), bool fromBottom, const char* name);
  void ArcShape(VectorList& objects, int kind);

 public:
  // The handlers, one per converted record.
  void SaveDC(VectorList&);
  void RestoreDC(VectorList&);
  void CreatePalette(VectorList&);
  void SetBkMode(VectorList&);
  void SetMapMode(VectorList&);
  void SetPolyFillMode(VectorList&);
  void SelectObject(VectorList&);
  void SetTextAlign(VectorList&);
  void DibCreatePatternBrush(VectorList&);
  void DeleteObject(VectorList&);
  void SetBkColor(VectorList&);
  void SetTextColor(VectorList&);
  void SetWindowOrg(VectorList&);
  void SetWindowExt(VectorList&);
  void LineTo(VectorList& objects);
  void MoveTo(VectorList&);
  void SelectPalette(VectorList&);
  void CreatePenIndirect(VectorList&);
  void CreateFontIndirect(VectorList&);
  void CreateBrushIndirect(VectorList&);
  void Polygon(VectorList& objects);
  void Polyline(VectorList& objects);
  void Ellipse(VectorList& objects);
  void Rectangle(VectorList& objects);
  void SetPixel(VectorList& objects);
  void TextOut(VectorList& objects);
  void PolyPolygon(VectorList& objects);
  void RoundRect(VectorList& objects);
  void PatBlt(VectorList& objects);
  void Escape(VectorList&);
  void Arc(VectorList& objects);
  void Pie(VectorList& objects);
  void Chord(VectorList& objects);
  void DibBitBlt(VectorList&);
  void ExtTextOut(VectorList& objects);
  void DibStretchBlt(VectorList&);
  void StretchDib(VectorList&);
};

// The placeable reader checks the header (and its checksum, with a warning) and goes on as the plain
// one: -1 when the header is short, -2 when its key is wrong.
class WmfPlaceableReader : public WmfReader {
 public:
  int ConvertFirstPass() override { return FirstPassWmfPlaceable(); }
  int FirstPassWmfPlaceable();
};

// The row of a function number, null for an unknown one.
const WmfReader::Record* FindWmfRecord(u16 function);
// The whole dispatch table, for the tests and the fuzz seeds.
const WmfReader::Record* WmfRecordTable(std::size_t& count);

// The name of a published escape function; "" for any other number.
const char* WmfEscapeName(u16 number);

// The ".WMF" image loader: the picture of a metafile file (placeable or plain); empty when the file
// cannot be read.
ImageObj LoadWmfImage(const char* fileName);

// Registers "WMF", "WMFspecial", ".WMF", "EMF" and ".EMF", once.
void RegisterMetafileReaders();
