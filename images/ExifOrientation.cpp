/*
 * Looks up a single tag in a TIFF block and turns rasters by its value. ExifReader settles the
 * byte order once, and ExifFindTag reads every number through it while following the directory
 * chain. ApplyExifOrientation takes the entry found, swaps in a rotated raster for the quarter
 * turns, then flips whichever raster the image now holds.
 */
#include "images/ExifOrientation.h"

#include <unordered_set>

#include "images/rasters/RasterGeometry.h"

namespace {

constexpr u16 OrientationTag = 274;
constexpr u32 EntryBytes = 12;

}  // namespace

ExifReader::ExifReader(const u8* data, u32 size) : block_(data, size) {
  if (data == nullptr || size < 20) return;
  if (data[0] == 'I')
    order_ = Order::Little;
  else if (data[0] == 'M')
    order_ = Order::Big;
}

ByteView ExifFindTag(const ExifReader& reader, u16 tag, u32 ifdOffset) {
  if (!reader.HasByteOrder()) return {};
  ByteView block = reader.Block();
  u64 at = ifdOffset;
  if (at == 0) {
    if (block.Size() <= 7 || !block.Seek(4)) return {};
    at = reader.Read32(block);
  }
  // Offsets stay 64-bit, so no offset plus length can wrap; every directory is visited once, so a
  // chain that loops ends.
  std::unordered_set<u64> seen;
  while (seen.insert(at).second) {
    if (!block.Seek(at) || !block.Has(2)) return {};
    const u16 count = reader.Read16(block);
    // The whole table is checked here, so no entry read in the loop can run short.
    if (!block.Has(u64{count} * EntryBytes)) return {};
    for (u16 i = 0; i < count; ++i) {
      ByteView entry = block.Sub(block.Position(), EntryBytes);
      // Reading the tag advances only entry; block still stands at the entry's start, so the
      // returned view begins with the tag.
      if (reader.Read16(entry) == tag) return block.Sub(block.Position(), EntryBytes);
      block.Skip(EntryBytes);
    }
    if (!block.Has(4)) return {};
    at = reader.Read32(block);
    // A next offset of 0 ends a TIFF chain; other values up to 8 end it here too.
    if (at <= 8) return {};
  }
  return {};
}

bool HasExifProperty(const ImageObj& chain) {
  for (const ImageObj* image = &chain; image != nullptr; image = image->Next) {
    u32 index = 0;
    if (image->Properties.FindNext("Exif", index) != nullptr) return true;
  }
  return false;
}

void ApplyExifOrientation(ImageObj& chain) {
  for (ImageObj* image = &chain; image != nullptr; image = image->Next) {
    u32 index = 0;
    const ImageProperty* exif = image->Properties.FindNext("Exif", index);
    if (exif == nullptr) return;
    const ExifReader reader(exif->Data, exif->Size);
    ByteView entry = ExifFindTag(reader, OrientationTag);
    if (entry.Size() == 0 || image->Raster == nullptr) continue;
    entry.Skip(8);  // tag, type and count: a SHORT value stands first in the value field
    const u16 orientation = reader.Read16(entry);
    if (orientation >= 5 && orientation <= 8) {
      if (Raster2DBase* turned = RotateRaster90(image->Raster)) image->AttachRaster(turned);
    }
    // Fetched after the turn, since AttachRaster may have deleted the raster held before it.
    Raster2DBase* raster = image->Raster;
    // After the quarter turn, 5 gets nothing more, 6 a mirror, 8 a vertical flip and 7 both.
    switch (orientation) {
      case 3:
      case 7:
        FlipRowsVertical(raster);
        MirrorRows(raster);
        break;
      case 2:
      case 6: MirrorRows(raster); break;
      case 4:
      case 8: FlipRowsVertical(raster); break;
      default: break;
    }
  }
}
