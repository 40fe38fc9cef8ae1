#pragma once
// The records of a WPG level-2 stream: drawing objects, state changes, bitmaps, text and embedded
// data. The decoder reads each top-level record header and hands the record here; records that hold
// other records (Start WPG2, Pattern definition, groups, Object Image) read their children and come
// back for each. Coordinates stay in WPG units.
#include <vector>

#include "images/Palette.h"
#include "images/rasters/Raster2D.h"
#include "images/vector/CoordTransform.h"
#include "images/vector/Geometry.h"
#include "images/vector/PolyLines.h"
#include "pictures/wpg/WpgImage.h"
#include "utils/ByteView.h"
#include "utils/typedfs.h"

class DocumentReader;

struct Wpg2RecordHeader {
  u8 Class = 0;
  u8 Type = 0;
  u32 Extension = 0;  // for a record with children: how many follow it
  u32 Length = 0;
};

// Reads class, type, extension and length; false when the input ends inside them.
bool ReadWpg2RecordHeader(ByteView& in, Wpg2RecordHeader& header);

// What the Start WPG2 record says of the whole stream.
struct Wpg2StreamHeader {
  u16 Word1 = 0;
  u16 Word2 = 0;
  u8 Precision = 0;  // 0: signed 16-bit coordinates; 1: 16.16 fixed point
};

// The level-2 state kept for the whole stream.
struct Wpg2State {
  // The placement that Bitmap position, Text Line and Text Block set for Bitmap Data and Text Data:
  // x, y the corner of the smaller coordinates; a negative height mirrors top to bottom.
  float x = 0, y = 0, Width = 0, Height = 0, Angle = 0;
  u16 BrushCount = 0;
  u8 BrushBackground = 0;              // 0: the background of a hatch is painted
  std::vector<Raster2DBase*> Brushes;  // one slot per brush code from 32 on; Capacity is its size
  u8 TextBaseline = 0;
};

// The slot of the brush code (32 to 255), grown as needed; null for other codes or when the table
// cannot grow.
Raster2DBase** BrushSlot(Wpg2State& l2, u16 code);
void FreeBrushSlots(Wpg2State& l2);
// Bit 15 of the header flags asks for an outline: without it the line style is 0; with it a style
// of 0 becomes solid.
LineAttributes& ApplyWpg2OutlineFlag(u16 flags, LineAttributes& line);
// The number of plausible level-2 records from the view's cursor up to limit (at most 512), lowered
// by one at the first bad record: 0 or less when the data is no level-2 stream. The cursor stays.
int CheckWpg2Stream(const ByteView& in, u64 limit);

// What the records of one picture share.
struct Wpg2Context {
  DocumentReader& reader;
  Wpg2StreamHeader header;
  APalette*& palette;
  PsState& state;
  EmbeddedDataBlocks* blocks;
  Wpg2State l2;
  int depth = 0;  // groups and Object Images open around the record
};

// Handles the record whose data starts at the reader's ObjectPosition; next is the end of the
// record (the end of its last child once it returns), end the end of the enclosing data.
void ReadWpg2Records(Wpg2Context& context, const Wpg2RecordHeader& record, u64& next, u64 end, FloatBBox& box,
                     VectorList& list);
