/*
 * Adds up the raster pixels of a figure and charges them to a running total, reports rasters that
 * hold fewer rows than claimed, and finds the figure already written for the same picture bytes.
 * The total, the counters and the map of figures live in ThisRun(), so they carry over from one
 * call to the next. For reuse, PictureKey makes the key under which RememberFigure stores a name
 * and FigureOfPicture finds it; neither touches the budget.
 */
#include "pictures/FigureBudget.h"

#include <cstdio>

#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "images/VectorImage.h"
#include "images/vector/VectorRaster.h"

namespace {

u64 RasterPixels(const Raster2DBase* raster) {
  // Widened before the multiplication, so that a large raster cannot overflow 32 bits.
  return raster != nullptr ? u64{raster->GetSize()} * raster->RowCount() : 0;
}

// Groups are entered recursively, so a raster counts at any depth; other objects add nothing.
u64 PlacedPixels(const VectorList& list) {
  u64 pixels = 0;
  for (const VectorObject* object = list.First; object != nullptr; object = object->Next) {
    if (const auto* placed = dynamic_cast<const VectorRaster*>(object))
      pixels += RasterPixels(placed->Raster);
    else if (const auto* group = dynamic_cast<const VectorList*>(object))
      pixels += PlacedPixels(*group);
  }
  return pixels;
}

}  // namespace

u64 FigurePixels(const ImageObj& chain) {
  u64 pixels = 0;
  for (const ImageObj* image = &chain; image != nullptr; image = image->Next) {
    pixels += RasterPixels(image->Raster);
    if (image->VecImage != nullptr) pixels += PlacedPixels(*image->VecImage);
  }
  return pixels;
}

bool TakeFigureBudget(DocumentReader& reader, const ImageObj& chain, const char* shown) {
  const u64 pixels = FigurePixels(chain);
  u64& taken = ThisRun().FigurePixels;
  // Compared with what is left rather than by adding first, so the sum cannot wrap. With three
  // quarters taken, a figure of exactly one quarter fits and one pixel more is refused; a smaller
  // figure may still fit later.
  if (pixels <= MaxDocumentFigurePixels - taken) {
    taken += pixels;
    return true;
  }
  ++ThisRun().IgnoredObjectCount;
  if (reader.MessageOut != nullptr && ShowMessageOfKind(N_("figure budget"))) {
    reader.progress.ProgressEnd();
    PutMessage(reader.MessageOut,
               _("\nWarning: The document's figures would hold more than %llu million pixels; picture %s gets a "
                 "placeholder."),
               static_cast<unsigned long long>(MaxDocumentFigurePixels / 1'000'000), shown);
  }
  return false;
}

void ReportDamagedRaster(DocumentReader& reader, const char* shown, const RasterDamage& damage) {
  // Counted before the early return, so the count holds even when no warning is shown.
  ++ThisRun().CorruptedObjectCount;
  if (reader.MessageOut == nullptr || !ShowMessageOfKind(N_("damaged raster"))) return;
  reader.progress.ProgressEnd();
  PutMessage(reader.MessageOut, _("\nWarning: Bitmap %s is damaged: its data holds %u of the %u rows it claims."),
             shown, damage.Held, damage.Claimed);
}

void ReportDamagedRasters(DocumentReader& reader, const ImageObj& chain, const char* shown) {
  for (const ImageObj* image = &chain; image != nullptr; image = image->Next)
    if (const std::optional<RasterDamage> damage = FindRasterDamage(*image)) ReportDamagedRaster(reader, shown, *damage);
}

std::string PictureKey(ByteView bytes) {
  // Two hashes of different make: bytes that collide in one rarely collide in the other as well.
  u64 fnv = 14695981039346656037ull, mixed = 0x9E3779B97F4A7C15ull;
  for (const u8 byte : bytes.Bytes()) {
    fnv = (fnv ^ byte) * 1099511628211ull;
    // The added one lets a zero byte change the sum too; the shift below brings high bits down,
    // which multiplication only carries upward.
    mixed = (mixed + byte + 1) * 0xD6E8FEB86659FD93ull;
    mixed ^= mixed >> 29;
  }
  // Room for 32 hex digits, the colon, at most 20 decimal digits and the terminator: 54
  // characters.
  char key[64];
  std::snprintf(key, sizeof key, "%016llx%016llx:%llu", static_cast<unsigned long long>(fnv),
                static_cast<unsigned long long>(mixed), static_cast<unsigned long long>(bytes.Size()));
  return key;
}

DynString FigureOfPicture(const std::string& key) {
  const auto& figures = ThisRun().FiguresOfPictures;
  const auto found = figures.find(key);
  return found != figures.end() ? DynString(found->second.c_str()) : DynString();
}

void RememberFigure(const std::string& key, const DynString& name) {
  // emplace keeps the name stored first when the key is already there.
  ThisRun().FiguresOfPictures.emplace(key, name.Text());
}
