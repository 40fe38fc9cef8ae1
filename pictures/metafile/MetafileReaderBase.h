#pragma once
// The bases of the readers that turn one vector drawing into one picture of the output (the WMF and
// EMF readers, and the SVG reader later): the picture being built with the extent of what was
// drawn, and the device-context state of Windows metafiles with its stack and object table.
#include <memory>

#include "core/DocumentReader.h"
#include "images/ImageObj.h"
#include "images/vector/CoordTransform.h"
#include "images/vector/DrawingState.h"
#include "images/vector/Geometry.h"
#include "pictures/PictureBuilder.h"

class CharsetConverter;
class VectorList;
class VectorObject;
class VectorRectangle;

// Where a walk through the records hands each drawing object as soon as its record made it; the
// sink owns the object from then on.
class DrawingSink {
 public:
  virtual ~DrawingSink() = default;
  virtual void Take(VectorObject* object) = 0;
};

// Builds one picture from drawing commands. The picture and its extent (in the drawing's own
// logical units) start empty.
class VectorPictureReader : public virtual DocumentReader {
 public:
  VectorPictureReader() { InitBBox(DrawingBox); }

  ImageObj Picture;
  FloatBBox DrawingBox;
  // The frame the drawing is seen through (a metafile's window), in the drawing's logical units on
  // its own axes; empty when the drawing names none. Ink beyond it is cut off.
  FloatBBox Frame;
};

// The metafile device context: pen, fill, text and palette state, with the mapping and background
// modes. Copied whole when saved and restored.
struct DrawingState {
  DrawingState();

  PsState Ps;
  u16 MapMode = 8;  // anisotropic
  u8 BkMode = 1;    // transparent
  // The code page of the current font's text; null when its character set is not known.
  CharsetConverter* FontConverter = nullptr;
  // The current font has glyphs of its own (Symbol, Wingdings): Unicode text addresses them by their
  // 8-bit code, plain or at U+F000 and up.
  bool OwnGlyphs = false;
};

// A font object: its attributes and the code page its character set names.
class MetafileFont : public FontAttributes {
 public:
  explicit MetafileFont(const DrawingState& state)
      : FontAttributes(state.Ps), Converter(state.FontConverter), OwnGlyphs(state.OwnGlyphs) {}
  CharsetConverter* Converter;
  bool OwnGlyphs;
};

// Stands in an object slot for an object that could not be read, so that the indices of later
// records stay in step; selecting it changes nothing.
class PlaceholderObject : public VectorAttribute {
 public:
  void ApplyTo(PsState*) const override {}
  int TypeId() const override { return 0; }
};

// The drawing objects a metafile creates, by slot. Each occupied slot holds one reference.
class GdiObjectTable {
 public:
  GdiObjectTable() = default;
  ~GdiObjectTable() { ClearGdiObjects(); }
  GdiObjectTable(const GdiObjectTable&) = delete;
  GdiObjectTable& operator=(const GdiObjectTable&) = delete;

  // Stores the object in the lowest empty slot (Windows gives a new object the lowest free index),
  // growing the table by one slot when none is empty; returns the slot. Null objects are ignored (-1).
  int PutGdiObject(VectorAttribute* object);
  // Stores the object in the given slot, releasing the one there; an index beyond any sensible table
  // (see MaxGdiSlots) releases the object and answers false.
  bool PutGdiObjectAt(u32 index, VectorAttribute* object);
  // Releases the object of the slot; an empty or missing slot is ignored.
  void DeleteGdiObject(u32 index);
  // The object of the slot, null for an empty or missing one; the usage count is not changed.
  VectorAttribute* GetGdiObject(u32 index) const;
  void ClearGdiObjects();
  u32 Count() const { return count_; }

 private:
  bool Grow(u32 count);

  VectorAttribute** items_ = nullptr;
  u32 count_ = 0;
};

// EMF records name the slot of a new object; a file cannot hold more objects than records, but the
// index is only a number: slots beyond this many are refused rather than allocated.
constexpr u32 MaxGdiSlots = 0x10000;

// The scale of one logical unit of a metafile mapping mode, in points of 1/71 inch.
float MapModeScale(u16 mapMode);

class MetafileReaderBase : public VectorPictureReader, public PictureBuilder {
 public:
  MetafileReaderBase();
  ~MetafileReaderBase() override;

  // Request "image only": the first pass builds the picture and writes neither EPS file nor code.
  bool BuildPictureOnly() override;
  // Request "take the picture": a copy of the whole picture chain, which the caller then owns.
  bool HandOverPicture(ImageObj*& picture) override;

  // Pushes a copy of the state; pops it back (the records' argument is not consulted: one restore
  // pops one state). An empty stack is reported and the state stays.
  void SaveDrawingState();
  void RestoreDrawingState();
  // Names the record just read, log or not: a leading '!' marks it not converted, and an empty
  // name counts it as ignored.
  void SetDescription(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Makes the selected object current; fonts also bring their code page.
  void ApplyObject(const VectorAttribute& object);
  // How far the baseline of text line `line` (0 the first) lies from the point the text was placed
  // at, by the text alignment, in the y of the drawing: down the page is growing y on a downward
  // window and shrinking y on an upward one.
  float TextBaselineShift(float lineHeight, int line) const;

  // Turns the drawn objects into the picture: the y axis flipped upwards when flip is set, the
  // drawing moved to the origin, the objects become the picture's vector image placed in
  // millimetres. factor: object units per logical unit; scale: millimetres per logical unit.
  void FinishVectorPicture(VectorList& objects, float factor, float scale, bool flip);
  // The EPS file and figure code of a whole-document conversion, written as every picture of a
  // document is (pictures/EpsFiles.h, FigureCode.h); nothing with pictures switched off. 1 when the
  // conversion is done, 0 when there is no picture or it cannot be written.
  int WritePictureFigure();
  // The walk through the records has come to position: the input far behind it goes back to the
  // system, so that a drawing keeps its objects, not the records they were read from.
  void ForgetBehind(u64 position);
  // The record at position runs past the end of the input: the file is cut short, and the picture
  // ends before it. Reported once and noted as content left out.
  void ReportCutRecord(u64 position);

  // Walks the records from RecordsStart to the end record, each record's objects going into the list,
  // or to the sink when there is one. A drawing that is not made of records has no such walk.
  virtual void WalkRecords(VectorList&) {}
  // The walk of a whole-document conversion. A drawing of many objects would hold far more memory
  // than its records: the objects are only looked at as they come (kept or dropped, the prolog they
  // need), and the list receives one object that makes them again from the records whenever its box
  // or its PostScript is asked for. Placed rasters are reduced in place before they are written, so
  // a drawing that has them keeps its objects as any other walk does.
  void WalkRecordsStreaming(VectorList& objects);
  // Walks the records again, as a reader that has read nothing yet and says nothing, handing each
  // object to the sink; the run's counts and code page are left as they were.
  void Replay(DrawingSink& sink) const;

  // Set before the walk when the drawing is streamed rather than held (see WalkRecordsStreaming):
  // only a whole-document conversion, whose reader outlives the figure it writes, sets it.
  bool StreamDrawing = false;
  // Where the first record after the header lies.
  u64 RecordsStart = 0;
  // A record placed a raster among the drawing's objects.
  bool PlacedRaster = false;

  DrawingState State;
  int ImageOnly = 0;
  i16 WindowOrgY = 0;
  i16 WindowOrgX = 0;
  i16 WindowExtY = 0;
  i16 WindowExtX = 0;
  const CharsetConverter* PsCodeTable = nullptr;
  const CharsetConverter* SymbolCodeTable = nullptr;
  GdiObjectTable Objects;

 protected:
  // The objects a record made go on to the sink, when the walk has one.
  void PassOn(VectorList& objects);
  // A reader of the same kind that has read nothing yet; null for a drawing without records to walk.
  virtual std::unique_ptr<MetafileReaderBase> FreshReader() const { return nullptr; }

  DrawingSink* Sink = nullptr;

 private:
  // The drawing is streamed: its objects were already checked against the pages when they came.
  bool Streamed = false;

  struct SavedState {
    DrawingState state;
    SavedState* next;
  };
  SavedState* SavedStates = nullptr;
};

// The charset's code-page converter: Windows character sets and the faces whose glyphs are not
// letters ("Symbol", "Wingdings"). Null, with unknown set, when the set has none.
CharsetConverter* FontCharsetConverter(u8 charset, const char* face, bool& unknownSet);
// True for the symbol set and for the faces whose glyphs are not letters.
bool OwnGlyphFont(u8 charset, const char* face);

// The rectangle a pattern fill (WMF PatBlt, an EMF BITBLT without a source) paints: with the current
// brush for PATCOPY, white or black for WHITENESS and BLACKNESS, never outlined. Null for the raster
// operations that mix the brush with what is already drawn, which a PostScript figure cannot read
// back (see MixesWithDestination), and when memory runs out.
VectorRectangle* PatternRectangle(const PsState& state, u32 rop, float bottom, float top, float left, float right);
bool MixesWithDestination(u32 rop);

// Line style, cap and join of a metafile pen style.
void ApplyPenStyle(PsState& state, u32 style);
