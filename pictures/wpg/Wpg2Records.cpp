/*
 * Turns the records of a WPG2 picture into vector objects and a bounding box. Each call handles
 * one record: a short-lived reader takes the record's body, updates the shared pen and brush state
 * or adds an object to the list, and descends into child records. Position, palette, precision and
 * brush slots live in the context, so a position record has to come before the bitmap or text data
 * it places. The walk runs on one shared end offset, which child records push forward, and nesting
 * is held to a fixed depth.
 */
#include "pictures/wpg/Wpg2Records.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <optional>

#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "pictures/PictureText.h"
#include "pictures/wpg/WpgDecoding.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
// WPG units per point, and per unit of text size (text is written 2.66 units a point).
constexpr double WpgPerPoint = 1193.8 / 71.0;
constexpr float TextToWpg = 2.66f;
// Groups and Object Images inside each other: real pictures nest a few deep; a hostile one could
// otherwise nest as deep as its records are many.
constexpr int NestingLimit = 32;

// Indexed by the style number of a Pen Style record, so style 3 becomes 5. Numbers above 15 do not
// go through the table.
constexpr u8 PenStyles[16] = {1, 1, 2, 5, 7, 10, 3, 19, 4, 6, 8, 12, 13, 16, 17, 18};
// Indexed by the pattern number of a Brush Pattern record, 0 to 31; pattern 2 becomes 14.
constexpr u8 BrushPatterns[32] = {1,  15,  14,  13,  23,  24,  5,   6,   20,  21,  8,   9,   2,   3,   26,  27,
                                  37, 107, 113, 114, 116, 115, 119, 118, 120, 110, 109, 112, 108, 111, 121, 117};

// Descriptions of the records that are only recognised, by type (empty: handled below).
const char* IgnoredRecordName(u8 type) {
  // The leading "!" is more than decoration: WriteLogLine tests it to count the record as ignored.
  // A null result makes Run describe the record with "?", which is counted in the same way.
  switch (type) {
    case 3: return "!Form Settings";
    case 4: return "!Ruller Settings";
    case 5: return "!Grid Settings";
    case 6: return "!Layer";
    case 7: return "!Object Link";
    case 8: return "!Pen style definition";
    case 10: return "!Comment";
    case 11: return "!Color Transfer";
    case 16: return "!Chart Style";
    case 30: return "!Text Path";
    case 31: return "!Chart";
    case 34: return "!Font Settings";
    case 35: return "!Line Cap Definition";
    case 36: return "!Line Join Definition";
    case 38: return "!DP Pen Fore Color";
    case 40: return "!DP Pen Back Color";
    case 42: return "!Pen Pattern";
    case 44: return "!DP Pen Size";
    case 47: return "!Brush Gradient";
    case 48: return "!DP Brush Gradient";
    case 56: return "!Poster Settings";
    case 57: return "!Image State";
    case 58: return "!Envelope Definition";
    case 59: return "!Envelope";
    case 61: return "!Brush Texture";
    case 62: return "!Texture Alignment";
    case 63: return "!Pen Texture";
    default: return nullptr;
  }
}

// The fill of an object stays only when a brush colour was given and the header asks for a fill.
void FillOnlyWhenBrushed(const PsState& state, u16 flags, FillAttributes& fill) {
  // ReaderMark holds the fourth channel of the last Brush Fore Color record, so 255 there removes
  // the fill, and so does a header without the 0x2000 bit.
  if (!(state.ReaderMark <= 254 && (flags & 0x2000))) fill.FillStyle = 0;
}

void Transformed(AffineTransform& t, float& x, float& y) { t.TransformPoint(x, y); }

// The rectangle of Bitmap position and Text Block turned into the placement of the state.
void PlaceRectangle(Wpg2State& l2, AffineTransform& t, float x1, float y1, float x2, float y2, float mx, float my) {
  // (mx, my) is the centre; r is the middle of the x2 edge and t the middle of the y2 edge. Both
  // are copied before the centre is transformed, because Transformed overwrites its arguments.
  // Twice the distance from the centre to each gives the width and height even when the rectangle
  // is turned. With no transform, 0,0 to 100,40 has centre 50,20, r at 100,20 and t at 50,40, so
  // the size is 100 by 40 and the corner 0,0.
  float rx = x2, ry = my, tx = mx, ty = y2;
  Transformed(t, mx, my);
  Transformed(t, rx, ry);
  Transformed(t, tx, ty);
  float w = 2 * std::hypot(rx - mx, ry - my);
  float h = 2 * std::hypot(tx - mx, ty - my);
  (void)x1;
  (void)y1;
  // With a width near zero the two points coincide and atan2 would have no direction to measure,
  // so the angle comes from the transform itself.
  if (std::fabs(rx - mx) < 1e-5f && std::fabs(ry - my) < 1e-5f) {
    l2.Angle = t.RotationAngle;
    if (rx < mx) w = -w;
    if (my > ty) h = -h;
  } else {
    // The angle is measured from the transformed points, so a mirrored x axis shows up as a turn
    // of 180 degrees. The sign of the height then records whether the picture is turned over
    // relative to that angle; BitmapData flips the rows when it is not positive.
    l2.Angle = static_cast<float>(std::atan2(ry - my, rx - mx) * 180 / Pi);
    if ((my < ty && std::fabs(l2.Angle) >= 90) || (my >= ty && std::fabs(l2.Angle) < 90)) h = -h;
  }
  l2.Width = w;
  l2.Height = h;
  // The corner is worked out from the absolute sizes, so x and y are the low corner of the
  // unrotated frame whatever the signs of Width and Height.
  l2.x = mx - std::fabs(w) / 2;
  l2.y = my - std::fabs(h) / 2;
}

// Handles one record and is discarded afterwards. It keeps references to the caller's header,
// offset, box and list, so these have to outlive Run.
class Wpg2RecordReader {
 public:
  Wpg2RecordReader(Wpg2Context& c, const Wpg2RecordHeader& rec, u64& next, u64 end, FloatBBox& box, VectorList& list)
      : c_(c), r_(c.reader), rec_(rec), next_(next), end_(end), box_(box), list_(list) {
    // The input has to stand at the first byte of the record's body when the reader is built;
    // callers seek there first. The view is cut at next or at the end of the input, and is empty
    // if next lies before the current position.
    const u64 start = r_.Input.Position();
    const u64 stop = std::min<u64>(next, r_.Input.Size());
    data_ = r_.Input.Sub(start, stop > start ? stop - start : 0);
    // Taken from the context at construction, so the precision read by the start record applies to
    // the readers built for its children.
    transform_.LongIdentifiers = c.header.Precision;
  }

  void Run();

 private:
  void Header() { ReadWpg2ObjectHeader(transform_, data_); }
  void Children(FloatBBox& box, VectorList& list);
  void StartWpg2();
  void Palette(bool wide);
  bool BitmapData();
  void TextData();
  void ObjectImage();
  void Polyline(bool curve);
  void Rectangle();
  void Arc();
  void Group();
  void BitmapPosition();
  void TextLine();
  void TextBlock();
  void BrushPattern();
  void WriteLogLine();
  // Shared by Children and ObjectImage, which both raise the same depth counter, so mixing groups
  // and Object Images does not get round the limit.
  bool ObjectsAllowed() const { return c_.depth < NestingLimit; }

  Wpg2Context& c_;
  DocumentReader& r_;
  const Wpg2RecordHeader& rec_;
  // The caller's offset of the next record. It starts at the end of this record's body, and
  // Children moves it past each child, so the caller goes on after the whole subtree.
  u64& next_;
  // Where the enclosing stream ends; children are cut off here, not at the end of this record's
  // body.
  u64 end_;
  FloatBBox& box_;
  VectorList& list_;
  ByteView data_;
  AffineTransform transform_;
  PsState& state() { return c_.state; }
};

void Wpg2RecordReader::Run() {
  // Clears the text of the previous record, since WriteLogLine decides from the first character
  // whether to count this one as ignored.
  r_.ObjectDescription[0] = '\0';
  const u8 type = rec_.Type;
  bool log = true;
  switch (type) {
    case 1: StartWpg2(); break;
    case 2:
      r_.Describe("End WPG");
      // Moving next to the end stops every enclosing Children loop that shares this end. Inside an
      // Object Image the end is that of the outer record, so only the inner stream stops there.
      next_ = std::max(next_, end_);
      break;
    case 9: {
      const u16 code = data_.LE16();
      // This count only tells whether there is anything to read; the loop in Children runs on the
      // Extension field of the record header.
      const u16 children = data_.LE16();
      r_.Describe("!Pattern definition #%d", code);
      if (children == 0) break;
      // Called for its side effect: it grows the slot list up to this code. BitmapData then sees
      // more slots than filled ones and stores the child bitmap as a brush instead of drawing it.
      if (BrushSlot(c_.l2, code) == nullptr) {
        if (r_.MessageOut != nullptr) {
          r_.progress.ProgressEnd();
          PutMessage(r_.MessageOut, _("\nError: Cannot allocate slot for brush #%u."), code);
        }
        break;
      }
      Children(box_, list_);
      break;
    }
    case 12: Palette(false); break;
    case 13: Palette(true); break;
    case 14: log = BitmapData(); break;
    case 15: TextData(); break;
    case 17: r_.Describe("Chart Data"); break;
    case 18: ObjectImage(); break;
    case 21: Polyline(false); break;
    case 22: r_.Describe("!Polyspline"); break;
    case 23: Polyline(true); break;
    case 24: Rectangle(); break;
    case 25: Arc(); break;
    case 26:
    case 32:
    case 33: Group(); break;
    case 27: BitmapPosition(); break;
    case 28: TextLine(); break;
    case 29: TextBlock(); break;
    case 37:
      // The braces fix the order of the three reads from left to right; as function arguments they
      // could be evaluated in any order and swap channels.
      state().PenColour = RgbColour{data_.U8(), data_.U8(), data_.U8()};
      state().Dirty |= PsDirtyPenColour;
      r_.Describe("Pen Fore Color");
      break;
    case 39: {
      const u8 red = data_.U8(), green = data_.U8(), blue = data_.U8();
      r_.Describe("!Pen Back Color %2.2X %2.2X %2.2X", red, green, blue);
      break;
    }
    case 41: {
      const u8 s = data_.U8();
      // Styles above 15 are kept as they are. The dirty bit is set only on a real change.
      const u8 style = s <= 15 ? PenStyles[s] : s;
      if (style != state().LineStyle) {
        state().LineStyle = style;
        state().Dirty |= PsDirtyLineStyle;
      }
      r_.Describe("Pen Style %u", s);
      break;
    }
    case 43: {
      const u16 w = data_.LE16(), h = data_.LE16();
      // The pen has a width and a height but the state holds one line width, so the larger wins. A
      // pen of 100 by 40 units becomes 100 / 16.81, about 5.95 points.
      const u16 size = std::max(w, h);
      const float width = static_cast<float>(size / WpgPerPoint);
      if (width != state().LineWidth) {
        state().LineWidth = width;
        state().Dirty |= PsDirtyLineWidth;
      }
      r_.Describe("Pen Size %d", size);
      break;
    }
    case 45: {
      const u8 a = data_.U8(), b = data_.U8();
      if (a == b && a <= 2) {
        state().LineCap = a;
        r_.Describe("Line Cap %u", a);
      } else {
        r_.Describe("!Line Cap");
      }
      break;
    }
    case 46: {
      const u8 j = data_.U8();
      // The record and the state number their joins differently: 1, 2 and 3 become 2, 0 and 1.
      // Another value leaves the join unchanged and is counted as ignored.
      if (j == 1) state().LineJoin = 2;
      if (j == 2) state().LineJoin = 0;
      if (j == 3) state().LineJoin = 1;
      r_.Describe("%sLine Join %u", (j >= 1 && j <= 3) ? "" : "!", j);
      break;
    }
    case 49:
    case 50: {
      const bool wide = type == 50;
      const u8 flag = data_.U8();
      // A zero flag means a single colour with no count stored; otherwise a count follows. Only
      // the first colour is used, even when there are more.
      const u16 count = flag != 0 ? data_.LE16() : 1;
      // The wide form stores 16 bits a channel and keeps the high byte, so 0x80FF becomes 0x80.
      // Both bytes have to be read to stay in step with the next channel.
      auto channel = [&] { return wide ? static_cast<u8>(data_.LE16() >> 8) : data_.U8(); };
      if (count == 0) {
        r_.Describe(wide ? "!DP Brush Fore Color" : "!Brush Fore Color");
        break;
      }
      const u8 red = channel(), green = channel(), blue = channel(), alpha = channel();
      state().FillForeground = RgbColour{red, green, blue};
      // The fourth channel becomes the mark that the shape records test: up to 254 allows a fill,
      // 255 turns it off.
      state().ReaderMark = alpha;
      state().InvertOnEqual = 0;
      if (wide)
        r_.Describe("DP Brush Fore Color n:%d (%2X %2X %2X; %2X)", count, red, green, blue, alpha);
      else
        r_.Describe("Brush Fore Color n:%d (%2.2X %2.2X %2.2X; %2.2X)", count, red, green, blue, alpha);
      break;
    }
    case 51:
    case 52: {
      const bool wide = type == 52;
      auto channel = [&] { return wide ? static_cast<u8>(data_.LE16() >> 8) : data_.U8(); };
      const u8 red = channel(), green = channel(), blue = channel(), alpha = channel();
      state().FillBackground = RgbColour{red, green, blue};
      // Kept in the context as well as in the 0x80 bit, because a later Brush Pattern record
      // replaces the whole fill style and has to set the bit again.
      c_.l2.BrushBackground = alpha;
      if (alpha == 0)
        state().FillStyle |= 0x80;
      else
        state().FillStyle &= 0x7F;
      if (wide)
        r_.Describe("DP Brush Back Color (%2X %2X %2X; %2X)", red, green, blue, alpha);
      else
        r_.Describe("Brush Back Color (%2.2X %2.2X %2.2X; %2X)", red, green, blue, alpha);
      break;
    }
    case 53: BrushPattern(); break;
    case 54:
    case 55: {
      // One fixed coordinate and a range. With 50, 0 and 100, type 54 gives a line from 0,50 to
      // 100,50 and type 55 one from 50,0 to 50,100. There is no object header here, so no
      // transform is applied.
      const i16 at = static_cast<i16>(data_.LE16());
      const i16 from = static_cast<i16>(data_.LE16());
      const i16 to = static_cast<i16>(data_.LE16());
      auto* line = new VectorPolyLine(2);
      if (line->Points != nullptr) {
        line->Points[0] = type == 54 ? FloatPoint{float(from), float(at)} : FloatPoint{float(at), float(from)};
        line->Points[1] = type == 54 ? FloatPoint{float(to), float(at)} : FloatPoint{float(at), float(to)};
        ExtendBoxByPoints(line->Points, 2, box_, nullptr, 0);
      }
      list_.AddObject(line);
      r_.Describe(type == 54 ? "Horizontal Line" : "Vertical Line");
      break;
    }
    case 60: r_.Describe("!Texture %u Definition", data_.LE16()); break;
    default:
      if (const char* name = type >= 3 && type <= 63 ? IgnoredRecordName(type) : nullptr)
        r_.Describe("%s", name);
      else
        r_.Describe("?%d?", type);
  }
  // Containers reach this after their children have run, so their log line follows those of the
  // children.
  if (log) WriteLogLine();
}

void Wpg2RecordReader::WriteLogLine() {
  if (r_.LogStream != nullptr) {
    std::fprintf(r_.LogStream, "\n%*s{GRtyp#%X;len:%lXh;%s} Pos=%lXh", 2 * r_.NestingDepth, "", rec_.Type,
                 static_cast<unsigned long>(rec_.Length), r_.ObjectDescription,
                 static_cast<unsigned long>(r_.ObjectPosition));
  }
  // The description is cleared once counted, so the same text cannot be counted a second time.
  if (r_.ObjectDescription[0] == '!' || r_.ObjectDescription[0] == '?') {
    ++ThisRun().IgnoredObjectCount;
    r_.ObjectDescription[0] = '\0';
  }
}

void Wpg2RecordReader::Children(FloatBBox& box, VectorList& list) {
  // At the limit next_ stays at the first child, so the enclosing walk meets the children as
  // records of its own level.
  if (!ObjectsAllowed()) return;
  ++r_.NestingDepth;
  ++c_.depth;
  // Child records lie after the parent's body, not inside it, so the loop starts from next_. Each
  // pass consumes at least the two bytes of class and type, so even a child of length zero moves
  // the walk on.
  for (u32 left = rec_.Extension; left > 0 && next_ < end_; --left) {
    ByteView at = r_.Input.Sub(0, std::min<u64>(end_, r_.Input.Size()));
    if (!at.Seek(next_)) break;
    Wpg2RecordHeader child;
    if (!ReadWpg2RecordHeader(at, child)) break;
    const u64 start = at.Position();
    // A child cannot reach past the data that holds it: the picture ends there.
    next_ = std::min<u64>(start + child.Length, end_);
    r_.ObjectPosition = static_cast<u32>(start);
    // The child's reader takes its body from the current input position, so this seek has to come
    // before the call.
    r_.Input.Seek(start);
    // next_ goes in by reference: a child with children of its own moves it past them, and the
    // next pass starts there.
    ReadWpg2Records(c_, child, next_, end_, box, list);
    // A brush colour set directly under the start record does not keep its colour: the foreground
    // goes back to the default and the background to white. The fourth channel, held in ReaderMark
    // or BrushBackground, stays as read.
    if (rec_.Type == 1) {
      if (child.Type == 49 || child.Type == 50) state().FillForeground = RgbColour{};
      if (child.Type == 51 || child.Type == 52) state().FillBackground = RgbColour{255, 255, 255};
    }
  }
  --c_.depth;
  --r_.NestingDepth;
}

void Wpg2RecordReader::StartWpg2() {
  c_.header.Word1 = data_.LE16();
  c_.header.Word2 = data_.LE16();
  // Has to be read before Children runs, since the readers of the children pick their coordinate
  // size by it. A precision other than zero is reported, but reading goes on.
  c_.header.Precision = data_.U8();
  r_.Describe("Start WPG2");
  if (c_.header.Precision != 0 && r_.MessageOut != nullptr) {
    r_.progress.ProgressEnd();
    PutMessage(r_.MessageOut, _("\nError: Unsupported precision %d, please send me this image for analysis."),
               c_.header.Precision);
  }
  // The description is the record's; the children describe themselves.
  char description[ObjectDescriptionSize];
  std::copy(std::begin(r_.ObjectDescription), std::end(r_.ObjectDescription), description);
  Children(box_, list_);
  std::copy(std::begin(description), std::end(description), r_.ObjectDescription);
}

void Wpg2RecordReader::Palette(bool wide) {
  const u16 first = data_.LE16();
  const u16 count = data_.LE16();
  r_.Describe(wide ? "DP Color Palette" : "Color Palette");
  // The new palette is built before the old one is released, so a failed allocation leaves the
  // current palette in use. Its size covers the entries below first too: first 16 and count 4 give
  // 20 entries.
  APalette* palette = BuildPalette(u32{first} + count, wide ? 16 : 8);
  if (palette == nullptr) return;
  for (u32 i = first; i < u32{first} + count; ++i) {
    // Entries the record does not hold stay black.
    for (u32 k = 0; k < 3; ++k) palette->SetChannel(3 * i + k, wide ? data_.LE16() : data_.U8());
    // Each entry has a fourth channel that the palette does not keep; it is read to reach the next
    // entry.
    wide ? data_.LE16() : data_.U8();
  }
  ++palette->UsageCount;
  ReleaseShared(c_.palette);
  c_.palette = palette;
}

bool Wpg2RecordReader::BitmapData() {
  r_.Describe("Bitmap Data");
  const u16 width = data_.LE16();
  const u16 height = data_.LE16();
  const u8 depthCode = data_.U8();
  const u8 compression = data_.U8();
  if (compression > 1) {
    if (r_.MessageOut != nullptr) {
      r_.progress.ProgressEnd();
      PutMessage(r_.MessageOut, _("Error: Unsupported WPG2 compression %d, please report."), compression);
    }
    return false;
  }
  int planes = 0;
  // The code is not the bit depth itself: 3 stands for 4 bits a pixel, 4 for 8 and 8 for 24.
  switch (depthCode) {
    case 1: planes = 1; break;
    case 2: planes = 2; break;
    case 3: planes = 4; break;
    case 4: planes = 8; break;
    case 8: planes = 24; break;
    default: return false;
  }
  const std::optional<u64> rowBytes = RowByteCount(width, planes);
  // Some writers leave the unit-size token of the compressed form (7D n) before uncompressed rows;
  // read from it, every pixel would take its neighbour's channels.
  if (compression == 0 && rowBytes.has_value()) {
    ByteView rest = data_.Rest();
    // The token is assumed only when the data is exactly two bytes longer than the rows need: with
    // 4 rows of 30 bytes, 122 bytes remain. rest is a copy, so testing it does not move data_.
    if (rest.Remaining() == *rowBytes * height + 2 && rest.U8() == 0x7D && rest.Peek() >= 1 && rest.Peek() <= 8)
      data_.Skip(2);
  }
  // Only the rows the data reaches are allocated: they are the picture (a raster of at least one row
  // is still made for data that reaches none, so that what it holds is reported as before).
  u32 rows = 0;
  if (rowBytes.has_value() && *rowBytes != 0)
    rows = compression == 1 ? Wpg2BitmapRows(data_.Rest(), *rowBytes, height)
                            : static_cast<u32>(std::min<u64>(height, data_.Remaining() / *rowBytes));
  Raster2DBase* raster = MakeRaster2D(width, height == 0 ? 0 : std::max<u32>(rows, 1), planes);
  if (raster == nullptr || raster->RowCount() == 0) {
    delete raster;
    ReportRasterAllocFailure(r_, width, height);
    return false;
  }
  if (compression == 1) {
    const int result = DecodeWpg2Bitmap(raster, data_, r_.MessageOut);
    // At the end of the data the rows decoded so far are the picture; bad tokens spoil all of it.
    if (result < 0 && result != -2) raster->FreeRows();
    if ((result < 0 || rows < height) && r_.MessageOut != nullptr &&
        ShowMessageOfKind(N_("cannot decompress WPG raster"))) {
      r_.progress.ProgressEnd();
      PutMessageText(r_.MessageOut, _("\nError: cannot decompress current WPG raster, skipping!"));
    }
  } else {
    // rows is above zero only if rowBytes holds a value, so the dereference below is never reached
    // without one.
    for (u32 row = 0; row < rows; ++row) {
      u8* bytes = raster->GetRowData(row);
      for (u64 i = 0; i < *rowBytes; ++i) bytes[i] = data_.U8();
    }
  }
  Wpg2State& l2 = c_.l2;
  float y = l2.y, pictureHeight = l2.Height;
  if (rows < height && raster->GetRowData(0) != nullptr) {
    if (rows == 0) {
      delete raster;
      return false;
    }
    // The data ended first: the rows it never reached are no part of the picture, and a few bytes
    // that claim a huge bitmap must not give a huge blank figure. The rows read keep their place
    // and size in the frame.
    pictureHeight = l2.Height * static_cast<float>(rows) / static_cast<float>(height);
    // Row 0 is the top of an upright picture and the bottom of one the frame turns over.
    if (l2.Height > 0) y = l2.y + l2.Height - pictureHeight;
  }
  // A pattern definition has made slots that are still empty, so this bitmap fills the next one
  // and takes a share in the raster. Slots fill in order of arrival: after code 32 alone there is
  // one slot, and the second bitmap is drawn.
  if (l2.BrushCount < l2.Brushes.size()) {
    ++raster->UsageCount;
    l2.Brushes[l2.BrushCount++] = raster;
    return false;
  }
  // With 30 of 40 rows in a frame of height 100 at y 0, the height is 75 and y is 25, so the
  // centre lies at 62.5.
  float cy = y + pictureHeight / 2;
  if (pictureHeight <= 0) {
    // A height that is not positive means the frame is turned over: the rows are reversed, and
    // subtracting half of the negative height still puts the centre above y.
    FlipRowsVertical(raster);
    cy = y - pictureHeight / 2;
  }
  auto* placed = new VectorRaster(raster, l2.x + l2.Width / 2, cy, l2.Width, pictureHeight,
                                  static_cast<float>(l2.Angle * Pi / 180));
  placed->AttachPalette(c_.palette);
  ExtendBoxByRect(box_, l2.Angle, l2.x, y, l2.Width, std::fabs(pictureHeight));
  list_.AddObject(placed);
  return true;
}

void Wpg2RecordReader::TextData() {
  r_.Describe("Text Data");
  Wpg2State& l2 = c_.l2;
  // The text reader works on the shared input, not on data_, so the input has to be put back at
  // the start of the body.
  r_.Input.Seek(data_.Origin());
  std::unique_ptr<TextContainer> text(
      ReadWp6TextInImage(r_, static_cast<int>(data_.Size()), state(), l2.x, l2.y, l2.Width, l2.Height, l2.Angle));
  r_.Describe("Text Data");
  if (text == nullptr || text->IsEmpty()) return;
  const float size = state().FontSize;
  // TextLine leaves the width at zero because a line of text has a position but no frame. The
  // extent is then estimated from the text and scaled to WPG units, while a Text Block brings its
  // own size.
  if (l2.Width < 1e-6f) {
    EstimateTextExtent(*text, l2.Width, l2.Height);
    l2.Width *= TextToWpg;
    l2.Height = static_cast<float>(l2.Height * TextToWpg / 1.3);
    // Lowers the text by 0.8 of its size; at size 10 that is 0.8 * 2.66 * 10, about 21.3 units.
    if (l2.TextBaseline == 0) text->y -= 0.8f * TextToWpg * size;
    ExtendBoxByRect(box_, l2.Angle, l2.x, l2.y, l2.Width, l2.Height);
  } else {
    if (std::fabs(l2.Width) < 0.1f) l2.Width = 0.5f * TextToWpg * size;
    if (std::fabs(l2.Height) < 0.1f) l2.Height = TextToWpg * size;
    ExtendBoxByRect(box_, l2.Angle, l2.x, l2.y - 0.2 * l2.Height, l2.Width, 1.3 * l2.Height);
  }
  list_.AddObject(text.release());
}

void Wpg2RecordReader::ObjectImage() {
  r_.Describe("Object Image");
  const u16 k = data_.LE16();
  if (rec_.Length <= 18 || !data_.Skip(k)) return;
  const u64 at = data_.Origin() + data_.Position();
  // More than zero asks for at least one good record in a stream that checks out to its end, or
  // two before the first bad one. Anything else is treated as foreign data and noted as an
  // embedded block.
  if (ObjectsAllowed() && CheckWpg2Stream(r_.Input.Sub(0, next_).From(at), next_) > 0) {
    ++r_.NestingDepth;
    ++c_.depth;
    u64 position = at;
    while (position < next_) {
      ByteView in = r_.Input.Sub(0, next_);
      in.Seek(position);
      Wpg2RecordHeader inner;
      if (!ReadWpg2RecordHeader(in, inner)) break;
      const u64 start = in.Position();
      u64 innerNext = std::min<u64>(start + inner.Length, next_);
      r_.ObjectPosition = static_cast<u32>(start);
      r_.Input.Seek(start);
      // The inner stream shares the pen, brush and position state of the outer picture, and its
      // objects go straight into the same list and box.
      ReadWpg2Records(c_, inner, innerNext, next_, box_, list_);
      // Only forward: an inner record cannot move the walk back.
      position = std::max(innerNext, start);
      if (position == start && inner.Length == 0 && start >= next_) break;
    }
    --c_.depth;
    --r_.NestingDepth;
    r_.Describe("Object Image");
    return;
  }
  if (c_.blocks != nullptr && u64{rec_.Length} >= u64{k} + 2) {
    // The length of the record covers the two-byte k and the k bytes after it: length 100 with k
    // 10 leaves 88 bytes. The block is also cut at the end of the record.
    const u64 length = std::min<u64>(rec_.Length - k - 2u, next_ > at ? next_ - at : 0);
    c_.blocks->push_back(EmbeddedDataBlock{static_cast<u32>(at), static_cast<u32>(length)});
  }
}

void Wpg2RecordReader::Polyline(bool curve) {
  r_.Describe(curve ? "Polycurve" : "Polyline");
  Header();
  u32 n = data_.LE16();
  // A curve stores three points for each entry, so 5 entries are 15 points.
  if (curve) n *= 3;
  const bool fixed = c_.header.Precision == 1;
  CheckPolygonCapacity(r_, n, data_.Remaining(), fixed ? 8 : 4);
  FloatPoint* points = ReadWpgPoints(data_, static_cast<int>(n), fixed);
  if (points == nullptr) return;
  const int count = static_cast<int>(n);
  const u16 flags = transform_.Flags;
  if (!curve) {
    ExtendBoxByPoints(points, count, box_, &transform_, static_cast<float>(state().LineWidth * WpgPerPoint));
    // With a brush and the 0x2000 flag the points become a closed, filled polygon; otherwise they
    // stay a line, closed only by the 0x4000 flag and drawn in the line style of the state.
    if (state().ReaderMark <= 254 && (flags & 0x2000)) {
      auto* polygon = new VectorPolygon(points, count);
      polygon->Closed = 1;
      polygon->SetAttributesFromState(state());
      ApplyWpg2OutlineFlag(flags, polygon->Line);
      // 0x80 alone is a transparent background with no pattern chosen. Such a polygon is filled
      // with its pen colour, as pattern 1 with the 0x80 bit kept.
      if (polygon->Fill.FillStyle == 0x80) {
        polygon->Fill.Foreground = polygon->Line.PenColour;
        polygon->Fill.FillStyle = 0x81;
      }
      list_.AddObject(polygon);
    } else {
      auto* line = new VectorPolyLine(points, count);
      line->Line.SetFromState(state());
      line->Closed = (flags & 0x4000) ? 1 : 0;
      list_.AddObject(line);
    }
    return;
  }
  // The curve's points are in the object's coordinates like those of every other object.
  ExtendBoxByPoints(points, count, box_, &transform_, 0);
  auto* bezier = new VectorCurve(points, count);
  bezier->SetAttributesFromState(state());
  FillOnlyWhenBrushed(state(), flags, bezier->Fill);
  ApplyWpg2OutlineFlag(flags, bezier->Line);
  list_.AddObject(bezier);
}

void Wpg2RecordReader::Rectangle() {
  r_.Describe("Rectangle");
  Header();
  const float x1 = static_cast<i16>(data_.LE16()), y1 = static_cast<i16>(data_.LE16());
  const float x2 = static_cast<i16>(data_.LE16()), y2 = static_cast<i16>(data_.LE16());
  const float rx = static_cast<i16>(data_.LE16()), ry = static_cast<i16>(data_.LE16());
  const double d = state().LineWidth * WpgPerPoint / 2;
  // All four corners are transformed because a turned rectangle can have its extremes at any of
  // them. Each adds a square of the line width, so the box takes in the outline.
  for (auto [cx, cy] : {std::pair{x1, y1}, {x1, y2}, {x2, y1}, {x2, y2}}) {
    Transformed(transform_, cx, cy);
    ExtendBoxByRect(box_, 0, cx - d, cy - d, 2 * d, 2 * d);
  }
  auto* rect = new VectorRoundRect(y1, y2, x2, x1, rx, ry);
  // Without a real turn the corners can be transformed directly. Otherwise the rectangle gets its
  // own copy of the transform, since transform_ goes away with this reader.
  if (std::fabs(transform_.C) < 0.1f && std::fabs(transform_.D) < 0.1f && std::fabs(transform_.RotationAngle) < 0.5f)
    rect->Transform(transform_);
  else
    rect->OwnTransform = new AffineTransform(transform_);
  rect->SetAttributesFromState(state());
  FillOnlyWhenBrushed(state(), transform_.Flags, rect->Fill);
  ApplyWpg2OutlineFlag(transform_.Flags, rect->Line);
  list_.AddObject(rect);
}

void Wpg2RecordReader::Arc() {
  r_.Describe("Arc");
  Header();
  i16 v[8];
  // Centre, radii, start point and end point, each an x and y pair, all before the transform.
  for (i16& value : v) value = static_cast<i16>(data_.LE16());
  const float cx = v[0], cy = v[1], rx = v[2], ry = v[3];
  // The centre and one point on each axis are transformed, and the radii are the distances between
  // them, which takes in scaling without the rotation. The rotation is stored apart, as a
  // placement about the centre.
  float mx = cx, my = cy, ax = cx - rx, ay = cy, bx = cx, by = cy + ry;
  Transformed(transform_, mx, my);
  Transformed(transform_, ax, ay);
  Transformed(transform_, bx, by);
  const float radiusX = std::hypot(ax - mx, ay - my), radiusY = std::hypot(bx - mx, by - my);
  auto* ellipse = new VectorEllipse(my - radiusY, my + radiusY, mx - radiusX, mx + radiusX);
  const float angle = transform_.RotationAngle;
  if (std::fabs(angle) > 0.001f) {
    ellipse->Placement = new PsTransform;
    ellipse->Placement->Angle = angle;
    ellipse->Placement->CentreX = mx;
    ellipse->Placement->CentreY = my;
  }
  // Equal start and end points mean a full ellipse, so the angles keep their defaults. Zero radii
  // are left out because the angle divides by them.
  if ((v[4] != v[6] || v[5] != v[7]) && v[2] != 0 && v[3] != 0) {
    auto degrees = [&](float x, float y) {
      // Dividing by the radii turns the ellipse into a circle before the angle is taken. With
      // centre 0,0 and radii 100 and 50, the point 0,-50 gives -90, returned as 270.
      int a = static_cast<int>(std::atan2((y - cy) / ry, (x - cx) / rx) * 180 / Pi);
      return a < 0 ? a + 360 : a;
    };
    ellipse->StartAngle = degrees(v[4], v[5]);
    ellipse->EndAngle = degrees(v[6], v[7]);
  }
  ExtendBoxByRect(box_, angle, mx - radiusX, my - radiusY, 2 * radiusX, 2 * radiusY);
  ellipse->SetAttributesFromState(state());
  FillOnlyWhenBrushed(state(), transform_.Flags, ellipse->Fill);
  ApplyWpg2OutlineFlag(transform_.Flags, ellipse->Line);
  list_.AddObject(ellipse);
}

void Wpg2RecordReader::Group() {
  r_.Describe(rec_.Type == 26 ? "Compound Polygon" : rec_.Type == 32 ? "Group" : "Object Capsule");
  Header();
  char description[ObjectDescriptionSize];
  std::copy(std::begin(r_.ObjectDescription), std::end(r_.ObjectDescription), description);
  // The children are collected in a list and box of their own, so that the group's transform is
  // applied once to all of them before they join the caller's list. A group with no objects or an
  // empty box adds nothing.
  FloatBBox local;
  VectorList objects;
  Children(local, objects);
  if (objects.ObjectCount > 0 && !local.IsEmpty()) {
    float x0 = static_cast<float>(local.MinX), y0 = static_cast<float>(local.MinY);
    float x1 = static_cast<float>(local.MaxX), y1 = static_cast<float>(local.MaxY);
    Transformed(transform_, x0, y0);
    Transformed(transform_, x1, y1);
    ExtendBoxByPoint(box_, x0, y0);
    ExtendBoxByPoint(box_, x1, y1);
    objects.Transform(transform_);
    list_.AppendList(objects);
  }
  std::copy(std::begin(description), std::end(description), r_.ObjectDescription);
}

void Wpg2RecordReader::BitmapPosition() {
  r_.Describe("Bitmap position");
  Header();
  float x1, y1, x2, y2, mx, my;
  if (c_.header.Precision == 0) {
    const i16 a = static_cast<i16>(data_.LE16()), b = static_cast<i16>(data_.LE16());
    const i16 c = static_cast<i16>(data_.LE16()), d = static_cast<i16>(data_.LE16());
    x1 = a, y1 = b, x2 = c, y2 = d;
    // Integer division drops the half: 1 and 4 give 2. TextBlock truncates its centre in the same
    // way.
    mx = static_cast<float>((a + c) / 2);
    my = static_cast<float>((b + d) / 2);
  } else {
    const i32 a = static_cast<i32>(data_.LE32()), b = static_cast<i32>(data_.LE32());
    const i32 c = static_cast<i32>(data_.LE32()), d = static_cast<i32>(data_.LE32());
    x1 = static_cast<float>(a / 65536.0), y1 = static_cast<float>(b / 65536.0);
    x2 = static_cast<float>(c / 65536.0), y2 = static_cast<float>(d / 65536.0);
    // The sum is formed in double because two large 32-bit coordinates could overflow. Dividing by
    // 65536 takes off the 16 fraction bits, so 98304 is 1.5.
    mx = static_cast<float>((static_cast<double>(a) + c) / 2 / 65536.0);
    my = static_cast<float>((static_cast<double>(b) + d) / 2 / 65536.0);
  }
  // This only sets the frame; the bounding box grows later, when BitmapData places a picture in
  // it.
  PlaceRectangle(c_.l2, transform_, x1, y1, x2, y2, mx, my);
}

void Wpg2RecordReader::TextBlock() {
  r_.Describe("Text Block");
  Header();
  float x1, y1, x2, y2;
  if (c_.header.Precision == 0) {
    // Signed like every other coordinate: the labels of INTERPOL.WMF (fc-TOPOPREC.WPD) sit at y -10667,
    // which read unsigned put them 3000 points above their maps.
    x1 = static_cast<i16>(data_.LE16()), y1 = static_cast<i16>(data_.LE16());
    x2 = static_cast<i16>(data_.LE16()), y2 = static_cast<i16>(data_.LE16());
  } else {
    x1 = static_cast<float>(static_cast<i32>(data_.LE32()) / 65536.0);
    y1 = static_cast<float>(static_cast<i32>(data_.LE32()) / 65536.0);
    x2 = static_cast<float>(static_cast<i32>(data_.LE32()) / 65536.0);
    y2 = static_cast<float>(static_cast<i32>(data_.LE32()) / 65536.0);
  }
  PlaceRectangle(c_.l2, transform_, x1, y1, x2, y2, std::trunc((x1 + x2) / 2), std::trunc((y1 + y2) / 2));
  Wpg2State& l2 = c_.l2;
  ExtendBoxByRect(box_, 0, l2.x, l2.y, l2.Width, l2.Height);
}

void Wpg2RecordReader::TextLine() {
  r_.Describe("Text Line");
  Header();
  Wpg2State& l2 = c_.l2;
  l2.Angle = transform_.RotationAngle;
  data_.LE16();
  float x = static_cast<i16>(data_.LE16());
  float y = static_cast<i16>(data_.LE16());
  data_.U8();
  l2.TextBaseline = data_.U8();
  // Zero size tells TextData that there is no frame and that it has to estimate the extent.
  l2.Width = l2.Height = 0;
  Transformed(transform_, x, y);
  l2.x = x;
  l2.y = y;
  ExtendBoxByPoint(box_, x, y);
}

void Wpg2RecordReader::BrushPattern() {
  const u16 p = data_.LE16();
  r_.Describe("Brush Pattern %u", p);
  if (p < 32) {
    state().FillStyle = BrushPatterns[p];
  } else {
    if (r_.MessageOut != nullptr && ShowMessageOfKind(N_("Unexpected hatch pattern"))) {
      r_.progress.ProgressEnd();
      PutMessage(r_.MessageOut, _("\nWarning: Unexpected hatch pattern %d."), p);
    }
    // A pattern number outside the table falls back to style 1, so the object still gets a fill.
    state().FillStyle = 1;
  }
  if (c_.l2.BrushBackground == 0 && state().FillStyle != 0) state().FillStyle |= 0x80;
}

}  // namespace

// Reads class, type, child count and body length, in that order, and leaves the view at the body.
// On false the view may have moved and the header may be partly filled.
bool ReadWpg2RecordHeader(ByteView& in, Wpg2RecordHeader& header) {
  if (!in.Has(2)) return false;
  header.Class = in.U8();
  header.Type = in.U8();
  return ReadWpgLength(in, header.Extension) && ReadWpgLength(in, header.Length);
}

Raster2DBase** BrushSlot(Wpg2State& l2, u16 code) {
  // Codes below 32 wrap round to large values, so one comparison rejects both ends and leaves 32
  // to 255. Code 31 becomes 65535.
  const u16 index = static_cast<u16>(code - 32);
  if (index >= 224) return nullptr;
  if (index >= l2.Brushes.size()) {
    try {
      l2.Brushes.resize(index + 1u, nullptr);
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  // The pointer holds only until the list grows again, since a resize can move the slots.
  return &l2.Brushes[index];
}

// Gives up the list's share in each raster and resets the fill count along with the slots; a stale
// count would make BitmapData draw bitmaps meant for new slots.
void FreeBrushSlots(Wpg2State& l2) {
  for (Raster2DBase*& slot : l2.Brushes) ReleaseShared(slot);
  l2.Brushes.clear();
  l2.Brushes.shrink_to_fit();
  l2.BrushCount = 0;
}

// Without the 0x8000 bit the outline is removed. With it, a style of 0 is raised to 1, so that an
// outline asked for is visible.
LineAttributes& ApplyWpg2OutlineFlag(u16 flags, LineAttributes& line) {
  if (!(flags & 0x8000))
    line.LineStyle = 0;
  else if (line.LineStyle == 0)
    line.LineStyle = 1;
  return line;
}

// Walks the headers without reading the bodies and returns how many records were good, or one less
// than that when a bad one is met. Garbage at the start gives -1. Children follow their parent's
// body, so this flat walk meets them too. It works on a copy of the view and stops after 512
// records.
int CheckWpg2Stream(const ByteView& in, u64 limit) {
  ByteView at = in;
  // limit counts from the start of the view's origin; the view itself ends no later.
  const u64 stop = std::min<u64>(limit > at.Origin() ? limit - at.Origin() : 0, at.Size());
  int n = 0;
  while (!at.AtEnd() && at.Position() < stop && n < 512) {
    Wpg2RecordHeader header;
    const bool read = ReadWpg2RecordHeader(at, header);
    const bool bad = !read || header.Class > 9 || header.Type < 1 || header.Type > 63 ||
                     (header.Type == 1 && header.Length <= 20) || at.Position() + header.Length > stop;
    if (bad) return n - 1;
    at.Seek(at.Position() + header.Length);
    ++n;
  }
  return n;
}

// The input has to stand at the record's body and next at the body's end. On return next lies
// after any children that were read, and it is where the caller should go on.
void ReadWpg2Records(Wpg2Context& context, const Wpg2RecordHeader& record, u64& next, u64 end, FloatBBox& box,
                     VectorList& list) {
  Wpg2RecordReader(context, record, next, end, box, list).Run();
}
