/*
 * Decodes a WordPerfect picture held in a document box into a chain of images and, when asked,
 * saves a copy of it. ReadWpgImage tells the kind from the box and the file header and starts one
 * walk of WpgDecoder: level-1 records, level-2 records, or a Macintosh file that is only logged.
 * The walks share the drawing state, the palette, the object list and the bounding box, so a
 * record affects those after it. Finish then turns the list into a vector image behind the bitmaps
 * already in the chain, and so has to run last.
 */
#include "pictures/wpg/WpgImage.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "core/DocumentReader.h"
#include "core/FileUtils.h"
#include "core/Floats.h"
#include "core/FormatDetection.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "images/WpgPalette.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "pictures/EpsFiles.h"
#include "pictures/PictureText.h"
#include "pictures/wpg/Wpg2Records.h"
#include "pictures/wpg/WpgDecoding.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
// WPG units per point: line widths and font sizes are divided by it when read and multiplied again
// where the bounding box needs them in WPG units. A width of 17 becomes about 1.01 points.
constexpr double WpgPerPoint = 1193.8 / 71.0;

// A copy of the picture for -extract-images: a private file of the figure directory that takes its
// name only once complete, so that a run never leaves half a file under the name, nor the private
// one on any way out.
class ExtractionFile {
 public:
  // After construction get() is null when an existing file must be kept or the private file could
  // not be made, so callers test it before they write.
  ExtractionFile(DocumentReader& reader, const DynString& target) : reader_(reader), target_(target) {
    if (Setting().NoClobber && access(target.Text(), F_OK) == 0) {
      // OpenForWrite says why the file stays as it is.
      OpenForWrite(target.Text(), "rb", reader.MessageOut);
      return;
    }
    file_.emplace(".tmp");
    if (file_->get() == nullptr) {
      file_.reset();
      ReportFailure();
    }
  }

  FILE* get() const { return file_.has_value() ? file_->get() : nullptr; }
  // Puts the complete copy under its name (or under another when given); false when it failed.
  bool Commit(const char* name = nullptr) {
    if (!file_.has_value()) return false;
    const bool placed = file_->Place(name != nullptr ? name : target_.Text());
    // The private file is let go whether or not it was placed, so a second Commit returns false.
    file_.reset();
    if (!placed) ReportFailure();
    return placed;
  }

 private:
  void ReportFailure() {
    if (reader_.MessageOut != nullptr && Setting().Verbosity >= 0) {
      reader_.progress.ProgressEnd();
      PutMessage(reader_.MessageOut, _("\nError: Cannot extract image to the file '%s'!"), target_.Text());
    }
  }

  DocumentReader& reader_;
  DynString target_;
  std::optional<PrivateFigureFile> file_;
};

void PutLE16(FILE* f, u32 v) {
  std::fputc(static_cast<int>(v & 0xFF), f);
  std::fputc(static_cast<int>(v >> 8 & 0xFF), f);
}

// Writes the 16 bytes that stand before a level-1 stream, as the data of a box has none. The
// offset field is 16, the size of this header, and the bytes 0x16 and 1 are the file type and
// major version by which ReadWpgImage finds a level-1 file again.
void WriteLevel1Header(FILE* f) {
  PutLE16(f, WpFileMagic & 0xFFFF);
  PutLE16(f, WpFileMagic >> 16);
  PutLE16(f, 16);
  PutLE16(f, 0);
  const u8 rest[8] = {1, 0x16, 1, 0, 0, 0, 0, 0};
  std::fwrite(rest, 1, sizeof rest, f);
}

struct WpFileHeader {
  u32 Magic = 0;
  u32 DocumentOffset = 0;
  u8 ProductType = 0;
  u8 FileType = 0;
  u8 MajorVersion = 0;
  u8 MinorVersion = 0;
  u16 EncryptionKey = 0;
};

WpFileHeader ReadWpFileHeader(ByteView in) {
  WpFileHeader h;
  h.Magic = in.LE32();
  h.DocumentOffset = in.LE32();
  h.ProductType = in.U8();
  h.FileType = in.U8();
  h.MajorVersion = in.U8();
  h.MinorVersion = in.U8();
  h.EncryptionKey = in.LE16();
  // A header cut short loses its magic, so the comparison in ReadWpgImage rejects it without a
  // separate error path.
  if (in.Failed()) h.Magic = 0;
  return h;
}

// A bitmap whose data ended early: the rows read keep their place and size in the frame, at the
// edge where its first row lies (the top edge, unless the rows were turned over).
void KeepFirstRows(VectorRaster& placed, float part, bool firstRowOnTop) {
  // The vector from centre to top edge is half the height. With the centre at 0, the top at 100
  // and part 0.25, the shift is 0.75: the centre moves to 75 and the top stays at 100, so the rows
  // cover 50 to 100. With the first row at the bottom the shift is -0.75, and they cover -100 to
  // -50.
  const float ux = placed.TopX - placed.CentreX, uy = placed.TopY - placed.CentreY;
  const float shift = firstRowOnTop ? 1 - part : part - 1;
  placed.CentreX += ux * shift;
  placed.CentreY += uy * shift;
  placed.RightX += ux * shift;
  placed.RightY += uy * shift;
  placed.TopX = placed.CentreX + ux * part;
  placed.TopY = placed.CentreY + uy * part;
}

// One call of the decoder: what the records build.
class WpgDecoder {
 public:
  WpgDecoder(DocumentReader& reader, EmbeddedDataBlocks* blocks) : r_(reader), blocks_(blocks) {}
  // Gives back the decoder's own count on the palette. Level 2 works on palette_ by reference, so
  // a palette set by its records is released here too.
  ~WpgDecoder() { ReleaseShared(palette_); }

  void Level1(u64 start, u64 length, FILE* extraction);
  void Level2(u64 start, u64 end);
  void MacintoshLog(u64 start, u64 end);
  ImageObj Finish();

 private:
  void Level1Record(u8 type, ByteView data);
  RgbColour Colour(u8 index) const;
  // The bitmap of a bitmap record; part is the share of its rows that the data reached.
  Raster2DBase* Bitmap(ByteView& data, float& part);
  void LogLine(u8 type, u64 length);

  DocumentReader& r_;
  EmbeddedDataBlocks* blocks_;
  VectorList list_;
  PsState state_;
  // Grows in raw WPG units, while the objects in list_ are scaled only in Finish.
  FloatBBox box_;
  APalette* palette_ = nullptr;
  ImageObj chain_;
  // The tail of the chain, where the next bitmap or the vector image is appended.
  ImageObj* last_ = &chain_;
  // Two corners given by a Start Image record (type 21) for the bitmap that follows; all zero
  // means no such frame.
  i16 figure_[4] = {0, 0, 0, 0};
  // Set once a type 24 record has delivered its text, so that the plain text records (type 12)
  // after it do not draw text again. The first record other than types 2, 12 and 13 clears it.
  bool textConverted_ = false;
};

RgbColour WpgDecoder::Colour(u8 index) const {
  // Starts from the default colour, so an index past the end of a short palette still gives one:
  // with 16 entries, index 20 takes the default.
  RgbColour c{WpgDefaultPalette[index][0], WpgDefaultPalette[index][1], WpgDefaultPalette[index][2]};
  if (palette_ != nullptr && index < palette_->GetSize())
    c = RgbColour{static_cast<u8>(palette_->GetChannel(3u * index)),
                  static_cast<u8>(palette_->GetChannel(3u * index + 1)),
                  static_cast<u8>(palette_->GetChannel(3u * index + 2))};
  return c;
}

void WpgDecoder::LogLine(u8 type, u64 length) {
  if (r_.LogStream != nullptr)
    std::fprintf(r_.LogStream, "\n%*s{GRtyp#%Xh;len:%lXh;%s}", 2 * r_.NestingDepth, "", type,
                 static_cast<unsigned long>(length), r_.ObjectDescription);
  // A leading '!' marks a record that is recognised but not drawn. It is counted even without a
  // log, and the description is cleared so that it is not counted twice.
  if (r_.ObjectDescription[0] == '!') {
    ++ThisRun().IgnoredObjectCount;
    r_.ObjectDescription[0] = '\0';
  }
}

// Walks the level-1 records, each a type byte, a variable length and its data. With an extraction
// stream, each record is also written out as it is met, after the header that the caller has
// already put there.
void WpgDecoder::Level1(u64 start, u64 length, FILE* extraction) {
  ReleaseShared(palette_);
  // Until a Color Map says otherwise, indices mean the colours of WordPerfect's default palette, in
  // attributes and bitmaps alike (libwpg and ImageMagick read them so; a gray ramp turned every
  // colour of a picture without Color Map into near black).
  palette_ = BuildPalette(WpgPaletteSize, 8);
  if (palette_ != nullptr) {
    for (u32 i = 0; i < WpgPaletteSize; ++i)
      for (u32 k = 0; k < 3; ++k) palette_->SetChannel(3 * i + k, WpgDefaultPalette[i][k]);
    // The decoder holds one count of its own, which ReleaseShared takes back when a Color Map
    // replaces the palette or the decoder ends.
    ++palette_->UsageCount;
  }
  // Before any attribute record, lines are solid black hairlines and fills solid black, as libwpg
  // draws them: objects drew nothing at all.
  state_.LineStyle = 1;
  state_.FillStyle = 1;
  state_.Dirty |= PsDirtyLineStyle;
  // The records lie within the data the box gives, and the data within the input.
  const u64 end = std::min<u64>(start + length, r_.Input.Size());
  // The view starts at 0 of the input, so its positions are those of the input and can be stored
  // as ObjectPosition.
  ByteView in = r_.Input.Sub(0, end);
  u64 position = start;
  while (position < end) {
    // Each round seeks afresh, so it does not matter how much of the last record its handler read.
    in.Seek(position);
    const u8 type = in.U8();
    u32 size = 0;
    if (in.Failed() || !ReadWpgLength(in, size)) break;
    const u64 dataStart = in.Position();
    // A record reaching past the data is cut at its end: the picture ends there.
    const u64 next = std::min<u64>(dataStart + size, end);
    r_.ObjectPosition = static_cast<u32>(dataStart);
    if (textConverted_ && type != 2 && type != 12 && type != 13) textConverted_ = false;
    r_.ObjectDescription[0] = '\0';
    Level1Record(type, in.Sub(dataStart, next - dataStart));
    if (extraction != nullptr) {
      std::fputc(type, extraction);
      // The length is written anew from the bytes really there: a record that claims 500 bytes
      // with 120 left is stored as 120. Text records use at least the three-byte form.
      WriteWpgLength(extraction, static_cast<u32>(next - dataStart), type == 12 ? 1 : 0);
      std::fwrite(r_.Input.Bytes().data() + dataStart, 1, next - dataStart, extraction);
    }
    LogLine(type, size);
    // next is never before dataStart, which lies past the record's type and length, so the walk
    // moves on even for empty records.
    position = next;
  }
}

// Shared by both bitmap records, with the view standing at the width. The raster belongs to the
// caller; null means that nothing could be kept.
Raster2DBase* WpgDecoder::Bitmap(ByteView& data, float& part) {
  const u16 width = data.LE16(), height = data.LE16(), depth = data.LE16();
  data.LE16();
  data.LE16();
  // Only the rows the data reaches are allocated, so that a few bytes claiming a huge bitmap cost
  // what they can fill; data that reaches none still gives one row, for the result of its packets.
  const std::optional<u64> rowBytes = RowByteCount(width, static_cast<int>(depth));
  const u32 rows = rowBytes.has_value() ? Wpg1BitmapRows(data, *rowBytes, height) : 0;
  // A height of 0 asks for no rows on purpose, which leads to the zero-size warning below.
  Raster2DBase* raster = MakeRaster2D(width, height == 0 ? 0 : std::max<u32>(rows, 1), depth);
  if (raster == nullptr || raster->RowCount() == 0) {
    delete raster;
    ReportRasterAllocFailure(r_, width, height);
    return nullptr;
  }
  const int result = DecodeWpg1Bitmap(raster, data);
  // Data that ends early keeps the rows decoded so far; bad packets spoil the whole picture.
  if (rows == 0 || (result < 0 && result != -2)) {
    delete raster;
    return nullptr;
  }
  // The height cannot be 0 here, as such a raster was turned away above. If the data reaches 50 of
  // 200 rows, part is 0.25.
  part = static_cast<float>(rows) / static_cast<float>(height);
  return raster;
}

// The view is cut to the record and starts at its data, so offsets here count from the record.
// Attribute records change state_, which drawing records copy into their objects; a later change
// does not reach objects already in the list.
void WpgDecoder::Level1Record(u8 type, ByteView data) {
  const u64 length = data.Size();
  switch (type) {
    case 1:
      state_.FillStyle = data.U8();
      state_.FillForeground = Colour(data.U8());
      r_.Describe("Fill Attributes(%u)", state_.FillStyle);
      break;
    case 2: {
      r_.Describe("Line Attributes");
      const u8 style = data.U8();
      const u8 colour = data.U8();
      const u16 width = data.LE16();
      // Style and width are marked dirty only when they change, while the colour is marked each
      // time.
      if (style != state_.LineStyle) {
        state_.LineStyle = style;
        state_.Dirty |= PsDirtyLineStyle;
      }
      state_.PenColour = Colour(colour);
      state_.Dirty |= PsDirtyPenColour;
      const float w = static_cast<float>(width / WpgPerPoint);
      if (std::fabs(w - state_.LineWidth) > 0.00001f) {
        state_.LineWidth = w;
        state_.Dirty |= PsDirtyLineWidth;
      }
      if (Setting().Verbosity > 1 && r_.LogStream != nullptr)
        std::fprintf(r_.LogStream, "\nStyle:%u, Color:%u, Width: %u", style, colour, width);
      break;
    }
    case 3: r_.Describe("!Symbol Attributes"); break;
    case 4: r_.Describe("!Polysymbol"); break;
    case 5:
    case 6:
    case 8:
    case 19: {
      r_.Describe(type == 5 ? "Line" : type == 6 ? "Curve" : type == 8 ? "Polygon" : "Plain Curve");
      // A plain line has no count and always two points; the other types store theirs, and type 19
      // has four more bytes before it.
      u32 n = 2;
      if (type == 19) data.Skip(4);
      if (type != 5) n = data.LE16();
      CheckPolygonCapacity(r_, n, data.Remaining(), 4);
      FloatPoint* points = ReadWpgPoints(data, static_cast<int>(n), false);
      if (points == nullptr) break;
      const int count = static_cast<int>(n);
      // The box holds the strokes too, not only their middle lines.
      ExtendBoxByPoints(points, count, box_, nullptr, static_cast<float>(state_.LineWidth * WpgPerPoint));
      if (type == 8) {
        auto* polygon = new VectorPolygon(points, count);
        polygon->Closed = 1;
        polygon->SetAttributesFromState(state_);
        list_.AddObject(polygon);
      } else if (type == 19 && (count - 1) % 3 == 0) {
        // A chain of cubic curves needs one start point and three more for each piece: 7 points
        // make two pieces. A type 19 record with another count, such as 6, is drawn as a polyline,
        // and so is type 6.
        auto* curve = new VectorCurve(points, count);
        curve->SetAttributesFromState(state_);
        // Comes after the attributes are taken from the state, which would otherwise fill the
        // curve.
        curve->Fill.FillStyle = 0;
        list_.AddObject(curve);
      } else {
        auto* line = new VectorPolyLine(points, count);
        line->Line.SetFromState(state_);
        list_.AddObject(line);
      }
      break;
    }
    case 7: {
      r_.Describe("Rectangle");
      const float x = static_cast<i16>(data.LE16()), y = static_cast<i16>(data.LE16());
      const float w = static_cast<i16>(data.LE16()), h = static_cast<i16>(data.LE16());
      const float d = static_cast<float>(state_.LineWidth * WpgPerPoint / 2);
      ExtendBoxByRect(box_, 0, x - d, y - d, w + 2 * d, h + 2 * d);
      auto* rect = new VectorRectangle(y, y + h, x, x + w);
      rect->SetAttributesFromState(state_);
      list_.AddObject(rect);
      break;
    }
    case 9: {
      r_.Describe("Elipsis");
      // The centre comes first, then the radii, then the rotation in degrees and the two arc
      // angles.
      const float cx = static_cast<i16>(data.LE16()), cy = static_cast<i16>(data.LE16());
      const float rx = static_cast<i16>(data.LE16()), ry = static_cast<i16>(data.LE16());
      const i16 rotation = static_cast<i16>(data.LE16());
      const i16 from = static_cast<i16>(data.LE16()), to = static_cast<i16>(data.LE16());
      const float d = static_cast<float>(state_.LineWidth * WpgPerPoint / 2);
      ExtendBoxByRect(box_, rotation, cx - rx - d, cy - ry - d, 2 * (rx + d), 2 * (ry + d));
      auto* ellipse = new VectorEllipse(cy - ry, cy + ry, cx - rx, cx + rx);
      // Equal angles make no arc: the whole ellipse, as libwpg draws it.
      if (from != to) {
        ellipse->StartAngle = from;
        ellipse->EndAngle = to;
      }
      // The ellipse is built upright, and the rotation about its centre is stored apart. The
      // bounding box above was given the same angle.
      if (rotation != 0) {
        ellipse->Placement = new PsTransform;
        ellipse->Placement->Angle = rotation;
        ellipse->Placement->CentreX = cx;
        ellipse->Placement->CentreY = cy;
      }
      ellipse->SetAttributesFromState(state_);
      list_.AddObject(ellipse);
      break;
    }
    case 10: r_.Describe("!Reserved 0xA"); break;
    case 11: {
      r_.Describe("Bitmap l1");
      float part = 1;
      Raster2DBase* raster = Bitmap(data, part);
      if (raster == nullptr) break;
      // This record carries no placement, so its bitmap becomes an image of its own in the chain
      // and not an object in the list. The first one uses chain_ itself.
      if (last_->Raster != nullptr) {
        last_->Next = new ImageObj;
        last_ = last_->Next;
      }
      last_->AttachRaster(raster);
      // A raster with a single plane gets no palette.
      if (raster->GetPlanes() > 1) last_->AttachPalette(palette_);
      break;
    }
    case 12: {
      r_.Describe("Graphics Text l1");
      const u16 n = data.LE16();
      const float x = static_cast<i16>(data.LE16()), y = static_cast<i16>(data.LE16());
      if (n == 0 || textConverted_) break;
      auto text = std::make_unique<TextContainer>();
      text->x = x;
      text->y = y;
      // The loop ends with the record even when the count claims more, and characters outside 0x20
      // to 0x7F are dropped.
      for (u16 i = 0; i < n && data.Has(1); ++i) {
        const u8 c = data.U8();
        if (c >= 0x20 && c <= 0x7F) CharToPsText(*text, c, nullptr, nullptr, r_, state_);
      }
      if (text->IsEmpty()) break;
      // The box grows by an estimate from the font size, not by the length of the text. At 12
      // points s is about 202, which adds some 101 units in width and 242 in height, starting a
      // little below y.
      const double s = state_.FontSize * WpgPerPoint;
      ExtendBoxByRect(box_, 0, x, y - 0.1 * s, 0.5 * s, 1.2 * s);
      // The list takes the container over; until here an early break frees it.
      list_.AddObject(text.release());
      break;
    }
    case 13: {
      r_.Describe("Text Attributes");
      const u16 height = data.LE16();
      data.Skip(17);
      const u8 colour = data.U8();
      state_.FontSize = static_cast<float>(height / WpgPerPoint);
      state_.TextColour =
          RgbColour{WpgDefaultPalette[colour][0], WpgDefaultPalette[colour][1], WpgDefaultPalette[colour][2]};
      break;
    }
    case 14: {
      r_.Describe("Color Map");
      const u16 first = data.LE16(), count = data.LE16();
      APalette* palette = BuildPalette(u32{first} + count, 8);
      // When no palette can be built, the one in use stays.
      if (palette == nullptr) break;
      for (u32 i = first; i < u32{first} + count; ++i)
        for (u32 k = 0; k < 3; ++k) palette->SetChannel(3 * i + k, data.U8());
      // The new palette is counted before the old one is released, so palette_ always refers to a
      // palette the decoder holds.
      ++palette->UsageCount;
      ReleaseShared(palette_);
      palette_ = palette;
      break;
    }
    case 15: r_.Describe("!Start WPG l1"); break;
    case 16: r_.Describe("!End WPG l1"); break;
    case 17:
      r_.Describe("Start PS l1");
      // PostScript is not decoded here: its position and length in the input, without the first
      // eight bytes, go to the caller's list.
      if (length > 8 && blocks_ != nullptr)
        blocks_->push_back(EmbeddedDataBlock{static_cast<u32>(data.Origin() + 8), static_cast<u32>(length - 8)});
      break;
    case 18: r_.Describe("!Output Attributes"); break;
    case 20: {
      r_.Describe("Bitmap l2");
      // The low 12 bits are the rotation in degrees, 0x8000 mirrors left to right and 0x2000 turns
      // top to bottom.
      const u16 word = data.LE16();
      const float x1 = static_cast<i16>(data.LE16()), y1 = static_cast<i16>(data.LE16());
      const float x2 = static_cast<i16>(data.LE16()), y2 = static_cast<i16>(data.LE16());
      float part = 1;
      Raster2DBase* raster = Bitmap(data, part);
      if (raster == nullptr) break;
      double c = word & 0xFFF;
      // Follows each turn of the rows, as KeepFirstRows must know at which edge the decoded rows
      // of a short bitmap lie.
      bool firstRowOnTop = true;
      const bool mirror = word & 0x8000, flip = word & 0x2000;
      VectorRaster* placed;
      // A frame from a Start Image record counts only if it has both width and height; it then
      // replaces the corners in this record.
      const bool figure = figure_[0] != figure_[2] && figure_[1] != figure_[3];
      double cx, cy, a, b;
      if (!figure) {
        const double dx = x2 - x1, dy = y2 - y1, rad = c * Pi / 180;
        // The corners are those of the turned bitmap, so their diagonal is turned back to find its
        // own width and height. At 90 degrees a is dy and b is -dx: dx = -200 and dy = 300 give
        // 300 by 200.
        a = dx * std::cos(rad) + dy * std::sin(rad);
        b = dy * std::cos(rad) - dx * std::sin(rad);
        cx = (x1 + x2) / 2;
        cy = (y1 + y2) / 2;
      } else {
        a = figure_[2] - figure_[0];
        b = figure_[3] - figure_[1];
        cx = (figure_[0] + figure_[2]) / 2;
        cy = (figure_[1] + figure_[3]) / 2;
      }
      if (mirror) {
        MirrorRows(raster);
        // Reversing one axis reverses the sense of rotation as well, so 30 degrees become 330.
        c = 360 - c;
      }
      if (flip) {
        FlipRowsVertical(raster);
        firstRowOnTop = !firstRowOnTop;
        if (!mirror) c = 360 - c;
      }
      // A negative height means that the corners run the other way, which turns the rows over once
      // more; after a flip this restores their first order.
      if (!figure && b < 0) {
        FlipRowsVertical(raster);
        firstRowOnTop = !firstRowOnTop;
      }
      placed = new VectorRaster(raster, static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(a),
                                static_cast<float>(b), static_cast<float>(c * Pi / 180));
      if (part < 1) KeepFirstRows(*placed, part, firstRowOnTop);
      if (figure)
        ExtendBoxByRect(box_, 0, figure_[0], figure_[1], a, b);
      else
        ExtendBoxByRect(box_, c, cx - a / 2, cy - b / 2, a, b);
      // The frame serves one bitmap; the next needs a Start Image of its own or uses its own
      // corners.
      std::fill(std::begin(figure_), std::end(figure_), 0);
      if (raster->GetPlanes() > 1) placed->AttachPalette(palette_);
      list_.AddObject(placed);
      break;
    }
    case 21:
      r_.Describe("Start Image");
      data.Skip(6);
      for (i16& v : figure_) v = static_cast<i16>(data.LE16());
      break;
    case 22: r_.Describe("!Start Graph"); break;
    case 23: r_.Describe("!Plan Perfect"); break;
    case 24: {
      r_.Describe("Graphics Text l2");
      // The text proper takes what is left after 21 bytes of fields, so a shorter record has none.
      if (length <= 21) break;
      // A second view for the seeks, whose offsets count from the start of the record.
      ByteView fields = data;
      fields.Seek(4);
      Wp5TextBox box;
      box.Angle = static_cast<u16>(fields.LE16() % 360);
      fields.Seek(8);
      box.x1 = static_cast<i16>(fields.LE16());
      box.y1 = static_cast<i16>(fields.LE16());
      box.x2 = static_cast<i16>(fields.LE16());
      box.y2 = static_cast<i16>(fields.LE16());
      ExtendBoxByRect(box_, box.Angle, box.x1, box.y1, box.x2 - box.x1, box.y2 - box.y1);
      ReadWp5TextInImage(r_, list_, static_cast<int>(length - 21), state_, box);
      // The description belongs to the reader and may have changed while the text was read;
      // LogLine should show this record.
      r_.Describe("Graphics Text l2");
      textConverted_ = true;
      break;
    }
    case 25: r_.Describe("!Data Start l2"); break;
    case 26: r_.Describe("!Graphics Text l3"); break;
    case 27:
      r_.Describe("PostScript l2");
      if (length > 59 && blocks_ != nullptr)
        blocks_->push_back(EmbeddedDataBlock{static_cast<u32>(data.Origin() + 60), static_cast<u32>(length - 60)});
      break;
    default: r_.Describe("?%d?", type);
  }
}

// Walks the top-level records of a level-2 stream; ReadWpg2Records handles each one together with
// its children.
void WpgDecoder::Level2(u64 start, u64 end) {
  state_.LineStyle = 1;
  state_.FillStyle = 1;
  state_.FillForeground = RgbColour{255, 255, 255};
  state_.FillBackground = RgbColour{255, 255, 255};
  // Palette and state are passed by reference, so what the records change is there for Finish and
  // the destructor.
  Wpg2Context context{r_, {}, palette_, state_, blocks_, {}};
  end = std::min<u64>(end, r_.Input.Size());
  ByteView in = r_.Input.Sub(0, end);
  u64 position = start;
  while (position < end) {
    in.Seek(position);
    Wpg2RecordHeader record;
    if (!ReadWpg2RecordHeader(in, record)) break;
    const u64 dataStart = in.Position();
    u64 next = std::min<u64>(dataStart + record.Length, end);
    r_.ObjectPosition = static_cast<u32>(dataStart);
    // Level-2 records are read at the reader's own cursor, not through a view cut to the record as
    // in level 1, so it has to be set before each one.
    r_.Input.Seek(dataStart);
    // next is also an output: a record with children moves it to the end of the last child, so the
    // walk does not read the children again as top-level records.
    ReadWpg2Records(context, record, next, end, box_, list_);
    // Records only move the walk forward, and always past their own header.
    position = std::max(next, dataStart);
  }
  // Each way out of the loop passes here, which frees the brushes collected for this stream.
  FreeBrushSlots(context.l2);
}

// Logs the records of a Macintosh file without drawing them, so the list stays empty and Finish
// returns an empty image.
void WpgDecoder::MacintoshLog(u64 start, u64 end) {
  end = std::min<u64>(end, r_.Input.Size());
  ByteView in = r_.Input.Sub(0, end);
  u64 position = start;
  while (position < end) {
    in.Seek(position);
    // These headers are six bytes with a big-endian length, unlike the little-endian fields of the
    // other walks.
    const u32 length = in.BE32();
    in.U8();
    const u8 type = in.U8();
    if (in.Failed()) break;
    const u64 dataStart = in.Position();
    r_.ObjectPosition = static_cast<u32>(dataStart);
    if (type == 0)
      r_.Describe("!Start WPG MAC");
    else if (type == 0x11)
      r_.Describe("!Graphics Text");
    else
      r_.ObjectDescription[0] = '\0';
    LogLine(type, length);
    if (r_.LogStream != nullptr) std::fprintf(r_.LogStream, " Pos=%lXh", static_cast<unsigned long>(dataStart));
    // Records start at even positions of the input: data at 22 with length 5 ends at 27 and the
    // next record is at 28, while length 4 gives 26 with no padding.
    position = (dataStart + length + 1) & ~u64{1};
  }
}

ImageObj WpgDecoder::Finish() {
  if (list_.ObjectCount > 0) {
    // The inverse of WpgPerPoint, so the coordinates end up in the same unit as the line widths
    // and font sizes.
    ScaleTransform scale(0.059473954f);
    list_.Transform(scale);
    ImageObj* image = &chain_;
    // If the chain already has a bitmap, the vector image is appended after it; otherwise it takes
    // the first place.
    if (chain_.Raster != nullptr) {
      last_->Next = new ImageObj;
      image = last_ = last_->Next;
    }
    // box_ was not part of the scaling above and is still in WPG units, so the frame has its own
    // divisor.
    image->x = static_cast<float>(box_.MinX / 47);
    image->y = static_cast<float>(box_.MinY / 47);
    image->Width = static_cast<float>((box_.MaxX - box_.MinX) / 47);
    image->Height = static_cast<float>((box_.MaxY - box_.MinY) / 47);
    image->Angle = 0;
    auto* vector = new VectorImage;
    vector->InitFromList(list_, state_);
    image->AttachVecImg(vector);
  }
  return ImageObj(chain_);
}

// Only the last part of the name is used, so a path in the document does not choose the directory.
// A null or empty name gives image.wpg.
DynString ExtractionName(const char* name) {
  DynString file = (name != nullptr && *name != '\0') ? DynString(FileNamePart(name)) : DynString("image.wpg");
  return MergePaths(MergePaths(Setting().OutputDir, Setting().FigureDir, true), file, false);
}

}  // namespace

// Returns an empty image for anything it cannot read. box.DataLength becomes 0 once the records
// have been walked, so a second call for the same box returns at once, while a rejected picture
// mostly leaves the box as it was.
ImageObj ReadWpgImage(DocumentReader& reader, const char* name, BoxDescriptor& box, EmbeddedDataBlocks* blocks,
                      WpgCopy copies) {
  if ((box.Embedded != BoxDataWpg5 && box.Embedded != BoxDataWpg6) || box.DataLength == 0) return ImageObj();
  WpgDecoder decoder(reader, blocks);
  const bool extract = copies == WpgCopy::AsAsked && Setting().ExtractImages > 0;
  const DynString target = ExtractionName(name);
  if (box.Embedded == BoxDataWpg5) {
    std::unique_ptr<ExtractionFile> copy;
    if (extract) {
      copy = std::make_unique<ExtractionFile>(reader, target);
      if (copy->get() == nullptr) return ImageObj();
      // Must be written before the walk, which appends the records one by one.
      WriteLevel1Header(copy->get());
    }
    decoder.Level1(box.DataStart, box.DataLength, copy != nullptr ? copy->get() : nullptr);
    // The copy takes its name only after the last record is in it.
    if (copy != nullptr) copy->Commit();
    box.DataLength = 0;
    return decoder.Finish();
  }
  const u64 start = box.DataStart;
  const u64 end = start + box.DataLength;
  // The view ends at the box's data or at the end of the input, whichever comes first, so a box
  // that claims too much does not read beyond it.
  const WpFileHeader header =
      ReadWpFileHeader(reader.Input.Sub(0, std::min<u64>(end, reader.Input.Size())).From(start));
  // A picture with an encryption key is not decoded.
  if (header.Magic != WpFileMagic || header.EncryptionKey != 0) return ImageObj();
  if (header.FileType == 0x30) {
    reader.progress.ProgressEnd();
    if (extract) {
      std::printf(_("\n!!!! MAC WPG1 detected!!!! %X"), box.DataStart);
      ExtractionFile copy(reader, target);
      if (copy.get() == nullptr) return ImageObj();
      ByteView data = reader.Input.Sub(0, std::min<u64>(end, reader.Input.Size())).From(start);
      std::fwrite(data.Bytes().data(), 1, data.Size(), copy.get());
      copy.Commit();
    }
    // The offset in the header counts from the start of the picture, not of the document.
    decoder.MacintoshLog(start + header.DocumentOffset, end);
    box.DataLength = 0;
    return decoder.Finish();
  }
  if (header.FileType != 0x16) return ImageObj();
  if (header.MajorVersion == 1) {
    // Kept within the data, as the subtraction below would wrap around: an offset of 16 in 10
    // bytes becomes 10, which leaves nothing and ends here.
    const u32 offset = std::min(header.DocumentOffset, box.DataLength);
    box.DataStart += offset;
    box.DataLength -= offset;
    if (box.DataLength == 0) return ImageObj();
    // Past its header, a level-1 file is the same bare stream that a level-1 box holds, so the
    // function calls itself with the box marked that way. The mark is put back afterwards, but
    // DataStart stays moved.
    box.Embedded = BoxDataWpg5;
    ImageObj image = ReadWpgImage(reader, name, box, blocks, copies);
    box.Embedded = BoxDataWpg6;
    return image;
  }
  if (header.MajorVersion != 2) return ImageObj();
  if (extract) {
    ExtractionFile copy(reader, target);
    // Without a copy the picture is still decoded, unlike in the branches above.
    if (copy.get() != nullptr) {
      ByteView data = reader.Input.Sub(0, std::min<u64>(end, reader.Input.Size())).From(start);
      std::fwrite(data.Bytes().data(), 1, data.Size(), copy.get());
      // A level-2 picture may carry another format inside the WordPerfect header: the copy is named
      // after what it holds.
      FormatInfo found;
      ByteView probe = data;
      DynString finalName = target;
      if (RunFormatChecks(probe, &found) == DetectionResult::Detected && found.extension != nullptr) {
        const char* dot = FindExtension(target.Text());
        // Skips the dot for the comparison, since the detected extension is given without one.
        const char* had = *dot == '.' ? dot + 1 : dot;
        if (std::strcmp(had, found.extension) != 0) {
          if (reader.MessageOut != nullptr && Setting().Verbosity >= 0) {
            reader.progress.ProgressEnd();
            PutMessage(reader.MessageOut, _("\nError: File '%s' has wrong extension, should be used '%s'!"),
                       target.Text(), found.extension);
          }
          // Keeps the name up to the dot: logo.wpg holding a format with the extension eps is
          // saved as logo.eps.
          finalName = SubString(target, 0, static_cast<int>(dot - target.Text()));
          finalName += ".";
          finalName += found.extension;
        }
      }
      copy.Commit(finalName.Text());
    }
  }
  decoder.Level2(start + header.DocumentOffset, end);
  box.DataLength = 0;
  return decoder.Finish();
}
