#include "images/ImageObj.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/VectorRaster.h"

namespace {

template <class Shared>
void Release(Shared*& object) {
  if (object != nullptr && --object->UsageCount <= 0) delete object;
  object = nullptr;
}

template <class Shared>
void Replace(Shared*& slot, Shared* object) {
  if (slot == object) return;
  Release(slot);
  slot = object;
  if (object != nullptr) ++object->UsageCount;
}

}  // namespace

ImageObj::ImageObj(Raster2DBase* raster) { AttachRaster(raster); }

ImageObj::ImageObj(const ImageObj& source) { InitCopy(source, true); }

ImageObj::ImageObj(ImageObj&& source) noexcept
    : Raster(source.Raster), Palette(source.Palette), Next(source.Next), x(source.x), y(source.y),
      Width(source.Width), Height(source.Height), Angle(source.Angle), VecImage(source.VecImage) {
  source.Raster = nullptr;
  source.Palette = nullptr;
  source.Next = nullptr;
  source.VecImage = nullptr;
  Properties.TakeFrom(source.Properties);
}

ImageObj& ImageObj::operator=(const ImageObj& source) {
  if (&source == this) return *this;
  // The source may be an image of this very chain, which Erase deletes: share from a copy.
  const ImageObj kept(source);
  Erase();
  ImageObj* target = this;
  for (const ImageObj* from = &kept; from != nullptr; from = from->Next) {
    target->ShareFrom(*from);
    if (from->Next != nullptr) {
      target->Next = new ImageObj;
      target = target->Next;
    }
  }
  return *this;
}

ImageObj::~ImageObj() { Erase(); }

void ImageObj::ShareFrom(const ImageObj& source) {
  AttachRaster(source.Raster);
  AttachPalette(source.Palette);
  AttachVecImg(source.VecImage);
  x = source.x;
  y = source.y;
  Width = source.Width;
  Height = source.Height;
  Angle = source.Angle;
  for (u32 i = 0; i < source.Properties.Count; ++i) AddProperty(source.Properties.Items[i]);
}

void ImageObj::InitCopy(const ImageObj& source, bool withChain) {
  ShareFrom(source);
  Next = nullptr;
  if (!withChain) return;
  ImageObj* target = this;
  for (const ImageObj* from = source.Next; from != nullptr; from = from->Next) {
    target->Next = new ImageObj;
    target = target->Next;
    target->ShareFrom(*from);
  }
}

void ImageObj::Erase() {
  Release(Raster);
  Release(Palette);
  Release(VecImage);
  // The chain is let go one image at a time, so a long chain cannot exhaust the stack.
  ImageObj* next = Next;
  Next = nullptr;
  while (next != nullptr) {
    ImageObj* after = next->Next;
    next->Next = nullptr;
    delete next;
    next = after;
  }
}

Raster2DBase* ImageObj::CreateRaster(u32 width, u32 height, int kindAndPlanes) {
  const int planes = kindAndPlanes & 0xFF;
  const bool rgb = (kindAndPlanes & 0x300) != 0;
  // The kept raster must also be of the kind asked for: an 8-bit gray raster is no 8-bit RGB one.
  const u8 channels = rgb ? 3 : 1;
  const int rasterPlanes = rgb ? (planes == 5 ? 16 : 3 * planes) : planes;
  if (Raster != nullptr && Raster->GetSize() == width && Raster->RowCount() == height &&
      Raster->GetPlanes() == rasterPlanes && Raster->Channels() == channels && Raster->UsageCount == 1)
    return Raster;
  if (Raster != nullptr) Erase();
  Raster2DBase* raster =
      rgb ? MakeRgbRaster2D(width, height, planes) : MakeRaster2D(width, height, planes);
  AttachRaster(raster);
  return Raster;
}

Raster2DBase* ImageObj::SetRaster(Raster2DBase* raster) {
  x = y = Width = Height = 0.0f;
  if (raster != Raster) {
    if (Raster != nullptr) Erase();
    AttachRaster(raster);
  }
  return raster;
}

void ImageObj::AttachRaster(Raster2DBase* raster) { Replace(Raster, raster); }
void ImageObj::AttachPalette(APalette* palette) { Replace(Palette, palette); }
void ImageObj::AttachVecImg(VectorImage* image) { Replace(VecImage, image); }

bool ImageObj::IsEmpty() const {
  const bool raster = Raster != nullptr && Raster->GetSize() != 0 && Raster->RowCount() != 0;
  const bool vector = VecImage != nullptr && VecImage->ObjectCount != 0;
  return !raster && !vector;
}

int ImageType(const ImageObj& image) {
  const Raster2DBase* raster = image.Raster;
  if (raster == nullptr || raster->GetSize() == 0 || raster->RowCount() == 0) return ImageNone;
  if (raster->Channels() > 2) return ImageTrueColour;
  const int planes = raster->GetPlanes();
  if (image.Palette != nullptr) {
    if (IsGrayPalette(image.Palette, planes)) return ImageGray;
    return planes == 24 ? ImageTrueColour : ImageIndexed;
  }
  return planes == 24 ? ImageTrueColour : ImageGray;
}

u32 GetPixelRGB(const ImageObj& image, u32 x, u32 y) {
  if (image.Raster == nullptr) return 0;
  const int kind = ImageType(image);
  u32 d = image.Raster->GetValue2D(x, y);
  if (kind == ImageIndexed) return image.Palette->GetValue(d);
  if (kind == ImageTrueColour) return d;
  switch (image.Raster->GetPlanes()) {
    case 1: d *= 255; break;
    case 2: d *= 85; break;
    case 4: d *= 17; break;
    case 8: break;
    case 16: d >>= 8; break;
    case 24: d >>= 16; break;
    // 64-bit samples read as their upper 32 bits: their top byte is the gray level too.
    case 32: case 64: case -32: case -64: d >>= 24; break;
    default: break;
  }
  d &= 255;
  return d | d << 8 | d << 16;
}

namespace {

u32 ReduceTrueColour(ImageObj& image, u32 maxColours) {
  Raster2DBase& raster = *image.Raster;
  const u32 width = raster.GetSize();
  const u32 height = raster.RowCount();
  // The distinct colours in ascending order; a colour met is found by binary search, and the
  // colour of the previous pixel is checked first since pictures come in runs.
  // Past 256 colours no palette can be made, so the count stops there: a larger maxColours would
  // otherwise make every new colour an insertion into a long list.
  const u32 limit = std::min<u32>(maxColours, 257);
  std::vector<u32> colours;
  colours.reserve(limit);
  bool havePrevious = false;
  u32 previous = 0;
  std::vector<u32> values(width);
  for (u32 y = height; y-- > 0;) {
    raster.GetRowRaster(y)->GetValues(values.data());
    for (const u32 v : values) {
      if (havePrevious && v == previous) continue;
      havePrevious = true;
      previous = v;
      auto at = std::lower_bound(colours.begin(), colours.end(), v);
      if (at != colours.end() && *at == v) continue;
      colours.insert(at, v);
      if (colours.size() >= limit) return limit;
    }
  }
  const u32 k = static_cast<u32>(colours.size());
  if (k > 256) return k;
  const int planes = k <= 16 ? 4 : 8;
  Raster2DBase* indexed = MakeRaster2D(width, height, planes);
  if (indexed == nullptr) return k;
  APalette* palette = BuildPalette(1u << planes, 8);
  if (palette == nullptr) {
    delete indexed;
    return k;
  }
  for (u32 i = 0; i < k; ++i) palette->SetValue(i, colours[i]);
  for (u32 y = height; y-- > 0;) {
    raster.GetRowRaster(y)->GetValues(values.data());
    Raster1DAbstract* out = indexed->GetRowRaster(y);
    for (u32 x = 0; x < width; ++x)
      out->SetValue(x, static_cast<u32>(std::lower_bound(colours.begin(), colours.end(), values[x]) - colours.begin()));
  }
  image.AttachPalette(palette);
  image.AttachRaster(indexed);
  return k;
}

void CompactIndexed(ImageObj& image, u32 maxColours) {
  Raster2DBase& raster = *image.Raster;
  const u32 width = raster.GetSize();
  const u32 height = raster.RowCount();
  bool used[256] = {};
  std::vector<u32> values(width);
  for (u32 y = height; y-- > 0;) {
    raster.GetRowRaster(y)->GetValues(values.data());
    for (const u32 v : values) used[v & 255] = true;
  }
  u8 renumber[256] = {};
  u32 count = 0;
  for (u32 i = 0; i < 256; ++i)
    if (used[i]) renumber[i] = static_cast<u8>(count++);
  if (count > 16) return;
  // Both new parts are made before either replaces the old ones, so that a failure leaves the
  // image as it was rather than with samples that no longer match its palette.
  Raster2DBase* compact = MakeRaster2D(width, height, 4);
  APalette* palette = BuildPalette(std::max<u32>(maxColours, 16), 8);
  if (compact == nullptr || palette == nullptr) {
    delete compact;
    delete palette;
    return;
  }
  for (u32 i = 0; i < 256; ++i)
    if (used[i]) palette->SetValue(renumber[i], image.Palette->GetValue(i));
  for (u32 y = height; y-- > 0;) {
    raster.GetRowRaster(y)->GetValues(values.data());
    Raster1DAbstract* out = compact->GetRowRaster(y);
    for (u32 x = 0; x < width; ++x) out->SetValue(x, renumber[values[x] & 255]);
  }
  image.AttachRaster(compact);
  image.AttachPalette(palette);
}

}  // namespace

u32 ReducePalette(ImageObj* image, u32 maxColours) {
  if (image == nullptr || maxColours == 0 || image->Raster == nullptr) return 0;
  const int kind = ImageType(*image);
  if (kind == ImageTrueColour) return ReduceTrueColour(*image, maxColours);
  const int planes = image->Raster->GetPlanes();
  if (kind != ImageNone && image->Palette != nullptr && planes >= 5 && planes <= 8) CompactIndexed(*image, maxColours);
  return 0;
}

namespace {

// A note of three numbers on the image, under its name.
void NoteFields(ImageObj& image, const char* name, const u32 (&fields)[3]) {
  auto* note = new ImageProperty(name, 0);
  if (note->AppendData(fields, sizeof fields)) image.AddProperty(note);
  else delete note;
}

std::optional<std::array<u32, 3>> FindFields(const ImageObj& image, const char* name) {
  u32 index = 0;
  const ImageProperty* note = image.Properties.FindNext(name, index);
  if (note == nullptr || note->Size != 3 * sizeof(u32)) return std::nullopt;
  std::array<u32, 3> fields;
  std::memcpy(fields.data(), note->Data, sizeof fields);
  return fields;
}

}  // namespace

void NoteRasterReduction(ImageObj& image, const RasterReduction& reduction) {
  NoteFields(image, "Reduced", {reduction.Width, reduction.Height, reduction.Step});
}

std::optional<RasterReduction> FindRasterReduction(const ImageObj& image) {
  const auto fields = FindFields(image, "Reduced");
  if (!fields) return std::nullopt;
  return RasterReduction{(*fields)[0], (*fields)[1], (*fields)[2]};
}

void NoteRasterDamage(ImageObj& image, const RasterDamage& damage) {
  NoteFields(image, "Damaged", {damage.Claimed, damage.First, damage.Held});
}

std::optional<RasterDamage> FindRasterDamage(const ImageObj& image) {
  const auto fields = FindFields(image, "Damaged");
  if (!fields) return std::nullopt;
  return RasterDamage{(*fields)[0], (*fields)[1], (*fields)[2]};
}

namespace {

// The rasters of one image of a figure: its own and those placed in its drawing, inside groups too.
void CollectPlacedRasters(VectorList& list, std::vector<VectorRaster*>& placed) {
  for (VectorObject* object = list.First; object != nullptr; object = object->Next) {
    if (auto* raster = dynamic_cast<VectorRaster*>(object)) {
      if (raster->Raster != nullptr) placed.push_back(raster);
    } else if (auto* group = dynamic_cast<VectorList*>(object)) {
      CollectPlacedRasters(*group, placed);
    }
  }
}

// The pixels of rasters of the sizes when every step-th row and column is kept.
u64 PixelsAtStep(const std::vector<std::pair<u32, u32>>& sizes, u32 step) {
  u64 pixels = 0;
  for (const auto& [width, height] : sizes) pixels += u64{ReducedCount(width, step)} * ReducedCount(height, step);
  return pixels;
}

// The smallest step that brings the rasters together under the figure cap: 1 when they are not
// above it. Fewer pixels kept as the step grows, so the step is searched by halves.
u32 FigureStep(const std::vector<std::pair<u32, u32>>& sizes) {
  if (sizes.size() == 1) return FigureReductionStep(sizes[0].first, sizes[0].second);
  if (PixelsAtStep(sizes, 1) <= MaxFigurePixels) return 1;
  u32 largest = 2;
  for (const auto& [width, height] : sizes) largest = std::max({largest, width, height});
  // Past the largest side every raster is a single pixel: no step does better.
  u32 low = 2, high = largest;
  if (PixelsAtStep(sizes, high) > MaxFigurePixels) return high;
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    if (PixelsAtStep(sizes, middle) <= MaxFigurePixels)
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

}  // namespace

void ReduceLargeRasters(ImageObj& chain) {
  // The cap holds for the figure, not for each raster: a drawing of many large bitmaps is reduced as
  // a whole, every raster by one step.
  std::vector<std::vector<VectorRaster*>> placed;
  std::vector<std::pair<u32, u32>> sizes;
  for (ImageObj* image = &chain; image != nullptr; image = image->Next) {
    placed.emplace_back();
    if (image->VecImage != nullptr) CollectPlacedRasters(*image->VecImage, placed.back());
    if (image->Raster != nullptr) sizes.emplace_back(image->Raster->GetSize(), image->Raster->RowCount());
    for (const VectorRaster* raster : placed.back())
      sizes.emplace_back(raster->Raster->GetSize(), raster->Raster->RowCount());
  }
  if (sizes.empty()) return;
  const u32 step = FigureStep(sizes);
  if (step == 1) return;
  std::size_t index = 0;
  for (ImageObj* image = &chain; image != nullptr; image = image->Next, ++index) {
    std::optional<RasterReduction> note;
    auto reduce = [&](Raster2DBase* raster) -> Raster2DBase* {
      // A raster of one row and column stays as it is.
      if (raster->GetSize() <= 1 && raster->RowCount() <= 1) return nullptr;
      Raster2DBase* reduced = ReducedRaster(raster, step);
      if (reduced != nullptr && !note) note = RasterReduction{raster->GetSize(), raster->RowCount(), step};
      return reduced;
    };
    if (image->Raster != nullptr)
      if (Raster2DBase* reduced = reduce(image->Raster)) image->AttachRaster(reduced);
    for (VectorRaster* raster : placed[index])
      if (Raster2DBase* reduced = reduce(raster->Raster)) raster->AttachRaster(reduced);
    if (note) NoteRasterReduction(*image, *note);
  }
}
