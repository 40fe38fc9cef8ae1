#include "images/loaders/MetafileBitmaps.h"

#include "images/loaders/BmpBitmap.h"

namespace {

// The destination rectangle, from the signed 16-bit words of a record.
struct Placement {
  float x = 0, y = 0, width = 0, height = 0;
};

float Word(ByteView& input) { return static_cast<i16>(input.LE16()); }

// Reads the bitmap whose header follows the parameters (parameterBytes of them) and places it.
void ReadBitmap(ImageObj& image, ByteView& input, u64 position, u64 parameterBytes, const Placement& placement) {
  const u64 header = position + parameterBytes;
  if (!input.Seek(header) || !input.Has(4)) return;
  const u32 headerSize = input.LE32();
  u64 bitsOffset = 0;
  if (headerSize == 40 && input.Has(36)) {
    input.Skip(8);  // width, height
    const u16 planes = input.LE16();
    const u16 bits = input.LE16();
    // A monochrome bitmap's rows follow its two palette entries.
    if (u32{planes} * bits == 1) bitsOffset = header + 40 + 8;
  }
  input.Seek(header);
  ReadBmpBitmap(image, input, bitsOffset);
  image.x = placement.x;
  image.y = placement.y;
  image.Width = placement.width;
  image.Height = placement.height;
  // A bitmap whose data ended early shows the rows it holds where the whole one would have.
  if (const std::optional<RasterDamage> damage = FindRasterDamage(image); damage && damage->Claimed != 0) {
    image.y += placement.height * static_cast<float>(damage->First) / static_cast<float>(damage->Claimed);
    image.Height = placement.height * static_cast<float>(damage->Held) / static_cast<float>(damage->Claimed);
  }
}

}  // namespace

void ReadStretchDibRecord(ImageObj& image, ByteView& input, u64 position) {
  if (!input.Seek(position) || !input.Has(22)) return;
  input.Skip(4 + 2 * 5);  // raster operation, colour usage, source height, width, y, x
  Placement placement;
  placement.height = Word(input);
  placement.width = Word(input);
  placement.y = Word(input);
  placement.x = Word(input);
  ReadBitmap(image, input, position, 22, placement);
}

void ReadDibStretchBltRecord(ImageObj& image, ByteView& input, u64 position) {
  if (!input.Seek(position) || !input.Has(20)) return;
  input.Skip(4 + 2 * 4);  // raster operation, source height, width, y, x
  Placement placement;
  placement.height = Word(input);
  placement.width = Word(input);
  const float y = Word(input);
  placement.x = Word(input);
  placement.y = y - placement.height;
  ReadBitmap(image, input, position, 20, placement);
}

void ReadDibBitBltRecord(ImageObj& image, ByteView& input, u64 position) {
  if (!input.Seek(position) || !input.Has(16)) return;
  input.Skip(4 + 2 * 2);  // raster operation, source y, x
  Placement placement;
  placement.height = Word(input);
  placement.width = Word(input);
  placement.y = Word(input);
  placement.x = Word(input);
  ReadBitmap(image, input, position, 16, placement);
}
