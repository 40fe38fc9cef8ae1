#include "pictures/metafile/MetafileReaderBase.h"


#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "core/FeatureHandlers.h"
#include "core/FileUtils.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "images/VectorImage.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorObject.h"
#include "pictures/WpgReader.h"
#include "text/WindowsCharset.h"

DrawingState::DrawingState() {
  Ps.FillStyle = 1;
  Ps.FillForeground = {255, 255, 255};
  Ps.LineStyle = 1;
  // The size a font 1100 logical units high gets under the rule of the font records.
  Ps.FontSize = Ps.FontExtra = 1100.0f / 2.66f;
}

bool GdiObjectTable::Grow(u32 count) {
  auto** grown = new (std::nothrow) VectorAttribute*[count];
  if (grown == nullptr) return false;
  for (u32 i = 0; i < count; ++i) grown[i] = i < count_ ? items_[i] : nullptr;
  delete[] items_;
  items_ = grown;
  count_ = count;
  return true;
}

int GdiObjectTable::PutGdiObject(VectorAttribute* object) {
  if (object == nullptr) return -1;
  for (u32 i = 0; i < count_; ++i)
    if (items_[i] == nullptr) {
      items_[i] = object;
      return static_cast<int>(i);
    }
  if (count_ >= MaxGdiSlots || !Grow(count_ + 1)) {
    OutOfMemoryNote(nullptr);
    ReleaseShared(object);
    return -1;
  }
  items_[count_ - 1] = object;
  return static_cast<int>(count_ - 1);
}

bool GdiObjectTable::PutGdiObjectAt(u32 index, VectorAttribute* object) {
  if (object == nullptr) return false;
  // Tables grow in steps, so that a metafile creating objects at rising indices stays linear.
  if (index >= count_ && (index >= MaxGdiSlots || !Grow(std::max(index + 1, std::min(2 * count_, MaxGdiSlots))))) {
    ReleaseShared(object);
    return false;
  }
  ReleaseShared(items_[index]);
  items_[index] = object;
  return true;
}

void GdiObjectTable::DeleteGdiObject(u32 index) {
  if (index < count_) ReleaseShared(items_[index]);
}

VectorAttribute* GdiObjectTable::GetGdiObject(u32 index) const { return index < count_ ? items_[index] : nullptr; }

void GdiObjectTable::ClearGdiObjects() {
  for (u32 i = 0; i < count_; ++i) ReleaseShared(items_[i]);
  delete[] items_;
  items_ = nullptr;
  count_ = 0;
}

float MapModeScale(u16 mapMode) {
  switch (mapMode) {
    case 2: return 0.27952754f;   // 0.1 mm
    case 3: return 0.027952755f;  // 0.01 mm
    case 4: return 0.71000004f;   // 0.01 inch
    case 5: return 0.070999995f;  // 0.001 inch
    case 6: return 0.049305554f;  // twips
    default: return 1.0f;
  }
}

MetafileReaderBase::MetafileReaderBase() {
  PsCodeTable = GetCharsetConverter("internalTOcp1276");
  SymbolCodeTable = GetCharsetConverter("internalTOsymbol");
}

MetafileReaderBase::~MetafileReaderBase() {
  while (SavedStates != nullptr) {
    SavedState* next = SavedStates->next;
    delete SavedStates;
    SavedStates = next;
  }
}

bool MetafileReaderBase::BuildPictureOnly() {
  ImageOnly = 1;
  return true;
}

bool MetafileReaderBase::HandOverPicture(ImageObj*& picture) {
  picture = new (std::nothrow) ImageObj;
  if (picture != nullptr) picture->InitCopy(Picture, true);
  return true;
}

void MetafileReaderBase::SaveDrawingState() {
  auto* node = new (std::nothrow) SavedState{State, SavedStates};
  if (node == nullptr) {
    OutOfMemoryNote(this);
    return;
  }
  SavedStates = node;
}

void MetafileReaderBase::RestoreDrawingState() {
  if (SavedStates == nullptr) {
    if (MessageOut != nullptr && ShowMessageOfKind(N_("DC stack is empty"))) {
      progress.ProgressEnd();
      PutMessageText(MessageOut, _("\nError: DC stack is empty."));
    }
    return;
  }
  SavedState* top = SavedStates;
  SavedStates = top->next;
  State = top->state;
  delete top;
}

void MetafileReaderBase::SetDescription(const char* format, ...) {
  va_list args;
  va_start(args, format);
  if (LogStream != nullptr) {
    std::vsnprintf(ObjectDescription, sizeof ObjectDescription, format, args);
  } else {
    // Without a trace only the first character is read, whether the record was converted; the
    // formatting would cost more than the drawing of most records.
    const char* text = std::strncmp(format, "%s", 2) == 0 ? va_arg(args, const char*) : format;
    ObjectDescription[0] = text != nullptr ? text[0] : '\0';
    ObjectDescription[1] = '\0';
  }
  va_end(args);
}

float MetafileReaderBase::TextBaselineShift(float lineHeight, int line) const {
  // The font's ascent and descent, as parts of the line: the baseline lies that far below the top
  // and above the bottom the alignment may name instead.
  constexpr float kAscent = 0.9f, kDescent = 0.2f;
  float down = static_cast<float>(line) * lineHeight;
  switch (State.Ps.ReaderBytes[0] & 0x18) {
    case 0x00: down += kAscent * lineHeight; break;   // TA_TOP
    case 0x08: down -= kDescent * lineHeight; break;  // TA_BOTTOM
    default: break;                                   // TA_BASELINE
  }
  return WindowExtY < 0 ? -down : down;
}

void MetafileReaderBase::ApplyObject(const VectorAttribute& object) {
  object.ApplyTo(&State.Ps);
  if (const auto* font = dynamic_cast<const MetafileFont*>(&object)) {
    State.FontConverter = font->Converter;
    State.OwnGlyphs = font->OwnGlyphs;
    State.Ps.FontExtra = font->FontExtra;
  }
  InputCharset = State.FontConverter;
}

namespace {

// Moves a drawing by a fixed offset.
class ShiftTransform : public CoordTransform {
 public:
  ShiftTransform(float dx, float dy) : dx_(dx), dy_(dy) {}
  void TransformPoint(float& x, float& y) override {
    x += dx_;
    y += dy_;
  }
  void TransformPoints(FloatPoint* points, int n) override {
    for (int i = 0; i < n; ++i) {
      points[i].x += dx_;
      points[i].y += dy_;
    }
  }
  CoordTransform* Clone() const override { return new (std::nothrow) ShiftTransform(*this); }

 private:
  float dx_, dy_;
};

}  // namespace

void MetafileReaderBase::PassOn(VectorList& objects) {
  if (Sink != nullptr) DetachEach(objects, [this](VectorObject* object) { Sink->Take(object); });
}

namespace {

// Grows the box as asking every object of the other box would have: each edge only moves outwards,
// and a fresh box's edges lie beyond every other's.
void Unite(FloatBBox& box, const FloatBBox& other) {
  if (other.MinX < box.MinX) box.MinX = other.MinX;
  if (other.MaxX > box.MaxX) box.MaxX = other.MaxX;
  if (other.MinY < box.MinY) box.MinY = other.MinY;
  if (other.MaxY > box.MaxY) box.MaxY = other.MaxY;
}

// The box the kept objects of a walk reach (what CalcBBox gives for them), as they are and as it will
// be once their y axis is mirrored about a line known only when the walk is over (FlipYTransform).
// Mirroring keeps x and maps each object's y extremes to the other edge; rounding keeps the order,
// so the objects of one pen side need only their joint y extremes, found before the mirror is.
class ReachOfObjects {
 public:
  // The object and the box CalcBBox gives it when asked with a fresh box; extremes, when not null,
  // are the object's own (BoxByExtremes) with their side.
  void Add(const VectorObject& object, const FloatBBox& box, const PointExtremes* extremes, double side) {
    Unite(plain_, box);
    if (!mirrorable_) return;
    mirrorable_ = extremes != nullptr ? AddBand(*extremes, side) : AddExtremes(object);
  }
  const FloatBBox& Plain() const { return plain_; }
  // The box once every y became h - y; false when the objects' boxes are not made from their
  // extremes (the objects must then be mirrored and asked).
  bool Mirrored(float h, FloatBBox& box) const {
    // A line of no number, or the negative zero (which makes zeros of either sign that the box
    // would keep as they come), is left to the objects.
    if (!mirrorable_ || !std::isfinite(h) || (h == 0 && std::signbit(h))) return false;
    box = FloatBBox();
    box.MinX = plain_.MinX;
    box.MaxX = plain_.MaxX;
    for (const Band& band : bands_) {
      PointExtremes turned;
      if (band.low <= band.high) {
        turned.MinY = h - band.high;
        turned.MaxY = h - band.low;
      }
      ExtendBoxByExtremes(box, turned, band.side);
    }
    return true;
  }

 private:
  struct Band {
    double side;
    float low, high;
  };
  // Drawings use a few pens; beyond this many sides the objects are asked again.
  static constexpr std::size_t kMostBands = 32;

  bool AddExtremes(const VectorObject& object) {
    PointExtremes extremes;
    double side = 0;
    if (object.BoxByExtremes(extremes, side)) return AddBand(extremes, side);
    // A path's box and transform are its members'.
    const auto* path = dynamic_cast<const VectorPath*>(&object);
    if (path == nullptr) return false;
    for (const VectorObject* member = path->First; member != nullptr; member = member->Next)
      if (!AddExtremes(*member)) return false;
    return true;
  }

  bool AddBand(const PointExtremes& extremes, double side) {
    for (Band& band : bands_)
      if (std::memcmp(&band.side, &side, sizeof side) == 0) {
        if (extremes.MinY < band.low) band.low = extremes.MinY;
        if (extremes.MaxY > band.high) band.high = extremes.MaxY;
        return true;
      }
    if (bands_.size() >= kMostBands) return false;
    bands_.push_back({side, extremes.MinY, extremes.MaxY});
    return true;
  }

  FloatBBox plain_;
  bool mirrorable_ = true;
  std::vector<Band> bands_;
};

// The objects a walk drops as out of every page, by their place in the walk (0 the first object), so
// that the walks after the first need not measure each object again. Groups are always measured: their
// members are dropped inside them.
class DroppedObjects {
 public:
  void Add(u64 ordinal) {
    if (ordinals_.size() < kMostKept)
      ordinals_.push_back(ordinal);
    else
      complete_ = false;
  }
  bool Complete() const { return complete_; }
  const std::vector<u64>& Ordinals() const { return ordinals_; }

 private:
  // A drawing whose objects are mostly out of range is measured object by object again instead.
  static constexpr std::size_t kMostKept = 4096;
  std::vector<u64> ordinals_;
  bool complete_ = true;
};

// Looks at the objects of the first walk as they come: which of them stay, the prolog they need and
// the box they reach.
class FirstWalkSink : public DrawingSink {
 public:
  void Take(VectorObject* object) override {
    const std::unique_ptr<VectorObject> owned(object);
    const u64 ordinal = Seen++;
    VectorList* const inner = object->Group();
    if (inner != nullptr) DropUnplaceable(*inner);
    // An object whose box is made from its extremes is measured once for both.
    PointExtremes extremes;
    double side = 0;
    const bool byExtremes = inner == nullptr && object->BoxByExtremes(extremes, side);
    FloatBBox box;
    if (byExtremes)
      ExtendBoxByExtremes(box, extremes, side);
    else
      object->CalcBBox(box);
    if (!WithinPages(box)) {
      if (inner == nullptr) Dropped.Add(ordinal);
      return;
    }
    ++Kept;
    object->PrologFeatures(Features);
    Reach.Add(*object, box, byExtremes ? &extremes : nullptr, side);
  }

  u64 Seen = 0;
  u64 Kept = 0;
  u32 Features = 0;
  ReachOfObjects Reach;
  DroppedObjects Dropped;
};

// Hands every object of a walk to the list, as the walk without a sink does.
class CollectingSink : public DrawingSink {
 public:
  explicit CollectingSink(VectorList& objects) : objects_(objects) {}
  void Take(VectorObject* object) override { objects_.AddObject(object); }

 private:
  VectorList& objects_;
};

// Each kept object of a replayed walk, moved by the transforms so far, is given to the use and then
// destroyed.
template <typename Use>
class EachObjectSink : public DrawingSink {
 public:
  EachObjectSink(const std::vector<std::unique_ptr<CoordTransform>>& transforms, const DroppedObjects& dropped,
                 Use& use)
      : transforms_(transforms), dropped_(dropped), next_(dropped.Ordinals().begin()), use_(use) {}
  void Take(VectorObject* object) override {
    const std::unique_ptr<VectorObject> owned(object);
    const u64 ordinal = seen_++;
    if (object->Group() != nullptr || !dropped_.Complete()) {
      if (!KeepPlaceable(*object)) return;
    } else if (next_ != dropped_.Ordinals().end() && *next_ == ordinal) {
      ++next_;
      return;
    }
    for (const auto& transform : transforms_) object->Transform(*transform);
    use_(*object);
  }

 private:
  const std::vector<std::unique_ptr<CoordTransform>>& transforms_;
  const DroppedObjects& dropped_;
  std::vector<u64>::const_iterator next_;
  u64 seen_ = 0;
  Use& use_;
};

// The objects of a streamed drawing (see WalkRecordsStreaming): made again from the records for each
// question, moved by every transform the drawing was given, in the order given.
class ReplayedDrawing : public VectorObject {
 public:
  ReplayedDrawing(const MetafileReaderBase& reader, const FirstWalkSink& first)
      : reader_(reader), features_(first.Features), reach_(first.Reach), dropped_(first.Dropped) {}

  DynString Export(PsState* state) const override {
    DynString out;
    Each([&](VectorObject& object) { out += object.Export(state); });
    return out;
  }
  void WriteToFile(std::FILE* file, PsState* state) const override {
    Each([&](VectorObject& object) { object.WriteToFile(file, state); });
  }
  void CalcBBox(FloatBBox& box) const override {
    // The first walk measured the objects as they are; mirrored, their box can often be told from it.
    const FloatBBox* known = nullptr;
    FloatBBox mirrored;
    if (transforms_.empty()) {
      known = &reach_.Plain();
    } else if (const auto* flip = dynamic_cast<const FlipYTransform*>(transforms_.front().get());
               flip != nullptr && transforms_.size() == 1 && reach_.Mirrored(flip->H, mirrored)) {
      known = &mirrored;
    }
    if (known == nullptr) {
      Each([&](VectorObject& object) { object.CalcBBox(box); });
      return;
    }
    Unite(box, *known);
  }
  void Transform(CoordTransform& transform) override {
    CoordTransform* copy = transform.Clone();
    if (copy == nullptr) {
      OutOfMemoryNote(nullptr);
      return;
    }
    transforms_.emplace_back(copy);
  }
  void PrologFeatures(u32& features) const override { features |= features_; }
  VectorObject* Clone() const override {
    auto* copy = new (std::nothrow) ReplayedDrawing(reader_, features_, reach_, dropped_);
    if (copy == nullptr) return nullptr;
    for (const auto& transform : transforms_) copy->Transform(*transform);
    return copy;
  }

 private:
  template <typename Use>
  void Each(Use use) const {
    EachObjectSink<Use> sink(transforms_, dropped_, use);
    reader_.Replay(sink);
  }

  ReplayedDrawing(const MetafileReaderBase& reader, u32 features, const ReachOfObjects& reach,
                  const DroppedObjects& dropped)
      : reader_(reader), features_(features), reach_(reach), dropped_(dropped) {}

  const MetafileReaderBase& reader_;
  u32 features_;
  ReachOfObjects reach_;
  DroppedObjects dropped_;
  std::vector<std::unique_ptr<CoordTransform>> transforms_;
};

}  // namespace

void MetafileReaderBase::WalkRecordsStreaming(VectorList& objects) {
  FirstWalkSink first;
  Sink = &first;
  WalkRecords(objects);
  Sink = nullptr;
  // Every walk starts again at the first record: the stretch this one ended in is not read for long.
  InputBytes.ForgetAll();
  if (PlacedRaster) {
    CollectingSink all(objects);
    Replay(all);
    return;
  }
  if (first.Kept == 0) return;
  auto* drawing = new (std::nothrow) ReplayedDrawing(*this, first);
  if (drawing == nullptr) {
    OutOfMemoryNote(this);
    return;
  }
  objects.AddObject(drawing);
  Streamed = true;
}

void MetafileReaderBase::Replay(DrawingSink& sink) const {
  std::unique_ptr<MetafileReaderBase> walker = FreshReader();
  if (walker == nullptr) {
    OutOfMemoryNote(nullptr);
    return;
  }
  walker->InputBytes.Borrow(InputBytes);
  walker->Input = Input;
  walker->RecordsStart = RecordsStart;
  walker->Sink = &sink;
  // The first walk told the user, and counted, all there is to tell.
  RunState& run = ThisRun();
  const i32 ignored = run.IgnoredObjectCount, corrupted = run.CorruptedObjectCount;
  const OutputCodePageScope plainText(NoOutputCodePage);
  VectorList objects;
  walker->WalkRecords(objects);
  walker->InputBytes.ForgetAll();
  run.IgnoredObjectCount = ignored;
  run.CorruptedObjectCount = corrupted;
}

void MetafileReaderBase::FinishVectorPicture(VectorList& objects, float factor, float scale, bool flip) {
  // Records of numbers out of range place objects, and grow the box, beyond every page: the objects
  // go, and such a box is rebuilt from what is left below.
  if (!Streamed) DropUnplaceable(objects);
  if (!WithinPages(DrawingBox)) InitBBox(DrawingBox);
  FloatBBox frame = Frame;
  if (flip) {
    frame.MinY = DrawingBox.MinY + DrawingBox.MaxY - Frame.MaxY;
    frame.MaxY = DrawingBox.MinY + DrawingBox.MaxY - Frame.MinY;
    // The box is in logical units, the objects in units of the mapping mode.
    FlipYTransform turn(static_cast<float>((DrawingBox.MinY + DrawingBox.MaxY) * factor));
    objects.Transform(turn);
  }
  // What the objects reach (pen widths, text) counts too, so that the figure's box holds all its ink.
  FloatBBox reach;
  objects.CalcBBox(reach);
  if (!reach.IsEmpty() && factor > 0) {
    ExtendBoxByPoint(DrawingBox, reach.MinX / factor, reach.MinY / factor);
    ExtendBoxByPoint(DrawingBox, reach.MaxX / factor, reach.MaxY / factor);
  }
  // Windows shows what is drawn inside the window only. A drawing wholly outside it keeps its box:
  // that window cannot be the picture's frame.
  bool clipped = false;
  if (!frame.IsEmpty() && !DrawingBox.IsEmpty() &&
      (DrawingBox.MinX < frame.MinX || DrawingBox.MaxX > frame.MaxX || DrawingBox.MinY < frame.MinY ||
       DrawingBox.MaxY > frame.MaxY)) {
    FloatBBox inside;
    inside.MinX = std::max(DrawingBox.MinX, frame.MinX);
    inside.MaxX = std::min(DrawingBox.MaxX, frame.MaxX);
    inside.MinY = std::max(DrawingBox.MinY, frame.MinY);
    inside.MaxY = std::min(DrawingBox.MaxY, frame.MaxY);
    if (!inside.IsEmpty()) {
      DrawingBox = inside;
      clipped = true;
    }
  }
  // Metafiles draw anywhere on their plane; the figure starts at the origin, where PostScript's page
  // and the bounding-box tools expect it.
  if (!DrawingBox.IsEmpty()) {
    const double dx = -DrawingBox.MinX, dy = -DrawingBox.MinY;
    ShiftTransform shift(static_cast<float>(dx * factor), static_cast<float>(dy * factor));
    objects.Transform(shift);
    for (ImageObj* image = &Picture; image != nullptr; image = image->Next) {
      if (image->Raster == nullptr) continue;
      image->x += static_cast<float>(dx * scale);
      image->y += static_cast<float>(dy * scale);
    }
    DrawingBox.MinX += dx;
    DrawingBox.MaxX += dx;
    DrawingBox.MinY += dy;
    DrawingBox.MaxY += dy;
  }
  if (objects.ObjectCount == 0 || Picture.VecImage != nullptr || DrawingBox.IsEmpty()) return;
  auto* image = new (std::nothrow) VectorImage;
  if (image == nullptr) return;
  image->InitFromList(objects, State.Ps);
  image->ClipToBox = clipped;
  ImageObj* target = &Picture;
  if (Picture.Width != 0 && Picture.Height != 0 && Picture.Raster != nullptr) {
    // The first image is a placed raster: the drawing becomes an image of its own at the end.
    while (target->Next != nullptr) target = target->Next;
    target->Next = new (std::nothrow) ImageObj;
    if (target->Next == nullptr) {
      delete image;
      return;
    }
    target = target->Next;
  }
  target->AttachVecImg(image);
  target->x = static_cast<float>(DrawingBox.MinX * scale);
  target->y = static_cast<float>(DrawingBox.MinY * scale);
  target->Width = static_cast<float>((DrawingBox.MaxX - DrawingBox.MinX) * scale);
  target->Height = static_cast<float>((DrawingBox.MaxY - DrawingBox.MinY) * scale);
}

int MetafileReaderBase::WritePictureFigure() {
  if (ImageOnly != 0 || Picture.IsEmpty()) return 0;
  if (ThisRun().ImageStyle != ImageStyleNone && !PutDocumentFigure(*this, Picture)) return 0;
  FinishFirstPass();
  return 1;
}

void MetafileReaderBase::ForgetBehind(u64 position) {
  // Records a walk left this far behind are not read again.
  constexpr u64 KeptBehindWalk = 256 * 1024;
  if (position > KeptBehindWalk) InputBytes.Forget(position - KeptBehindWalk);
}

void MetafileReaderBase::ReportCutRecord(u64 position) {
  ContentLeftOut = true;
  if (MessageOut == nullptr) return;
  progress.ProgressEnd();
  PutMessage(MessageOut, _("\nError: The record at %llXh runs past the end of the file; the picture ends before it."),
             static_cast<unsigned long long>(position));
}

CharsetConverter* FontCharsetConverter(u8 charset, const char* face, bool& unknownSet) {
  unknownSet = false;
  // Fonts whose glyphs are pictures or Greek are named by their face whatever set they declare.
  if (face != nullptr)
    if (CharsetConverter* symbols = SymbolFontConverter(face)) return symbols;
  // The default set: the ANSI code page of the systems that write metafiles.
  if (charset == 0 || charset == 1) return GetCharsetConverter("cp1252TOinternal");
  CharsetConverter* converter = WindowsCharsetConverter(charset);
  unknownSet = converter == nullptr;
  return converter;
}

bool OwnGlyphFont(u8 charset, const char* face) {
  return charset == 2 || (face != nullptr && SymbolFontConverter(face) != nullptr);
}

// Line style, cap and join of a pen style word (shared with the EMF pens).
namespace {

constexpr u32 PatCopy = 0x00F00021, Blackness = 0x00000042, Whiteness = 0x00FF0062;

}  // namespace

bool MixesWithDestination(u32 rop) { return rop != PatCopy && rop != Blackness && rop != Whiteness; }

VectorRectangle* PatternRectangle(const PsState& state, u32 rop, float bottom, float top, float left, float right) {
  if (MixesWithDestination(rop)) return nullptr;
  auto* area = new (std::nothrow) VectorRectangle(bottom, top, left, right);
  if (area == nullptr) return nullptr;
  area->SetAttributesFromState(state);
  area->Line.LineStyle = 0;
  if (rop != PatCopy) {
    const u8 level = rop == Whiteness ? 255 : 0;
    area->Fill.Foreground = {level, level, level};
    area->Fill.FillStyle = 1;
  }
  return area;
}

void ApplyPenStyle(PsState& state, u32 style) {
  static constexpr u8 lineStyles[] = {1, 7, 10, 15, 19, 0};
  const u8 kind = style & 0xFF;
  state.LineStyle = kind < std::size(lineStyles) ? lineStyles[kind] : 1;
  switch (style & 0xF00) {
    case 0x000: state.LineCap = 1; break;
    case 0x100: state.LineCap = 2; break;
    case 0x200: state.LineCap = 0; break;
    default: break;
  }
  switch (style & 0xF000) {
    case 0x0000: state.LineJoin = 1; break;
    case 0x1000: state.LineJoin = 2; break;
    case 0x2000: state.LineJoin = 0; break;
    default: break;
  }
}
