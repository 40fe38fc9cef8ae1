#include "images/loaders/IcoLoader.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "images/loaders/BmpBitmap.h"
#include "images/loaders/PictureFile.h"
#include "images/loaders/PngLoader.h"
#include "images/rasters/RasterSize.h"

namespace {

struct IconEntry {
  u32 width = 0;  // 0 in the file stands for 256
  u32 offset = 0;
  u32 bytes = 0;
};

enum class Entry { Read, Skip, Stop };

// The PNG picture of an entry, read in place through a memory stream.
ImageObj ReadPngEntry(ByteView data) {
  if (data.Size() == 0) return ImageObj();
  std::FILE* stream = fmemopen(const_cast<u8*>(data.Bytes().data()), data.Size(), "rb");
  if (stream == nullptr) return ImageObj();
  ImageObj picture = ReadPngStream(stream);
  std::fclose(stream);
  return picture;
}

// Reads one entry's bitmap into image; Stop when the header contradicts the directory.
Entry ReadEntry(ImageObj& image, ByteView& input, const IconEntry& entry) {
  if (!input.Seek(entry.offset) || !input.Has(4)) return Entry::Skip;
  static const u8 pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (input.Has(8) && std::memcmp(input.Bytes().data() + input.Position(), pngSignature, 8) == 0) {
    const u64 available = input.Remaining();
    ImageObj picture = ReadPngEntry(
        input.Sub(input.Position(), entry.bytes != 0 && entry.bytes < available ? entry.bytes : available));
    if (picture.IsEmpty()) return Entry::Skip;
    image = picture;
    return Entry::Read;
  }
  DibHeader h;
  h.size = input.LE32();
  u16 planes = 0;
  if (h.size == 12) {
    if (!input.Has(8)) return Entry::Skip;
    h.width = input.LE16();
    h.height = input.LE16();
    planes = input.LE16();
    h.bits = input.LE16();
    if (planes != 1 || h.width != entry.width) return Entry::Stop;
  } else if (h.size >= 40 && h.size <= 124) {
    if (!input.Has(36)) return Entry::Skip;
    h.width = static_cast<i32>(input.LE32());
    h.height = static_cast<i32>(input.LE32());
    planes = input.LE16();
    h.bits = input.LE16();
    input.Skip(24);  // compression, image size, resolutions, colours used and important
    if (planes != 1 || (h.width != entry.width && h.width != 256 && entry.width != 0)) return Entry::Stop;
    input.Skip(h.size - 40);
  } else {
    return Entry::Skip;
  }
  // The height counts the mask rows too; palettes always have 2^bits entries of 4 bytes.
  h.height /= 2;
  h.size = 40;
  ReadDibPixels(image, input, h, 0);
  return image.IsEmpty() ? Entry::Skip : Entry::Read;
}

}  // namespace

ImageObj LoadIcoImage(const char* fileName) {
  ImageObj image;
  MappedInput mapped;
  if (!OpenPictureFile(fileName, mapped)) return image;
  ByteView input = mapped.View();
  const u16 reserved = input.LE16();
  const u16 type = input.LE16();
  const u16 count = input.LE16();
  if (input.Failed() || reserved != 0 || type != 1 || count == 0) return image;
  ImageChain chain(image);
  // Entries may share their data, and a small PNG can make a large picture: all the entries together
  // stay within the raster limit.
  u64 total = 0;
  for (u32 i = 0; i < count; ++i) {
    ByteView directory = input.Sub(6 + 16 * u64{i}, 16);
    if (directory.Failed()) break;
    IconEntry entry;
    entry.width = directory.U8();
    directory.Skip(7);  // height, colour count, reserved, planes, bit count
    entry.bytes = directory.LE32();
    entry.offset = directory.LE32();
    ImageObj picture;
    const Entry result = ReadEntry(picture, input, entry);
    if (result == Entry::Stop) break;
    if (result == Entry::Skip) continue;
    const u64 bytes = RasterBytesOf(picture);
    if (bytes > RasterByteLimit() - total) break;
    total += bytes;
    chain.Append(std::move(picture));
  }
  return image;
}
