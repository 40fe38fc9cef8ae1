#pragma once
// Photographs carry an Exif block whose Orientation tag says how the stored rows must be turned to
// stand upright. Loaders keep the block as the "Exif" property (from its TIFF header on); before a
// picture is written, ApplyExifOrientation turns its raster upright. The block is read with a
// minimal walk of the TIFF directories that finds one tag.
#include "images/ImageObj.h"
#include "utils/ByteView.h"

// The block with the byte order its header names ("II" little-endian, "MM" big-endian). Blocks
// shorter than 20 bytes or without either mark have no byte order and hold no tag.
class ExifReader {
 public:
  ExifReader(const u8* data, u32 size);
  bool HasByteOrder() const { return order_ != Order::None; }
  u16 Read16(ByteView& view) const { return order_ == Order::Big ? view.BE16() : view.LE16(); }
  u32 Read32(ByteView& view) const { return order_ == Order::Big ? view.BE32() : view.LE32(); }
  const ByteView& Block() const { return block_; }

 private:
  enum class Order { None, Little, Big };
  ByteView block_;
  Order order_ = Order::None;
};

// The 12-byte entry (tag, type, count, value field) of the first directory entry with the tag,
// walking the directory chain from the directory at ifdOffset (0: the first one the header names);
// an empty view when there is none. A chain that leads back to a directory already seen ends there.
ByteView ExifFindTag(const ExifReader& reader, u16 tag, u32 ifdOffset = 0);

// True when some image of the chain has an "Exif" property with data.
bool HasExifProperty(const ImageObj& chain);

// Turns each image of the chain upright by its Orientation tag (2-8); the walk ends at the first
// image without an "Exif" property. The property stays, so a second call turns the image again.
void ApplyExifOrientation(ImageObj& chain);
