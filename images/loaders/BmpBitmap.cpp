#include "images/loaders/BmpBitmap.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "images/PixelFormats.h"
#include "images/loaders/JpegLoader.h"
#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

MaskShift::MaskShift(u32 mask) : Mask(mask) {
  if (mask == 0) return;
  Shift = static_cast<u8>(std::countr_zero(mask));
  Width = static_cast<u8>(std::countr_one(mask >> Shift));
  Scale = 0xFFFFFFFFu / (mask >> Shift);
}

namespace {

// How the rows of the file become the rows of the raster.
enum class RowForm {
  Stored,     // byte for byte (gray and indexed depths, 5-6-5, 16-bit gray)
  Bgr24,      // blue and red exchanged
  Bgra32,     // blue and red exchanged, the fourth byte inverted (255 - alpha)
  Bgra64,     // 13-bit channels widened, blue and red exchanged, the fourth inverted
  MasksRgb,   // pixels of 1, 2 or 4 bytes through the masks into 8-bit RGB
  MasksRgba,  // the same into 8-bit RGBA
  Rle8,
  Rle4,
};

struct Layout {
  RowForm form = RowForm::Stored;
  std::unique_ptr<Raster2DBase> raster;
};

bool IsStandardColourMasks(const u32* m) { return m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF; }

// The raster and row form of the header, or no raster when the bitmap cannot be shown.
Layout Choose(const DibHeader& h, u32 width, u32 height, u32 (&masks)[4]) {
  Layout layout;
  const bool fields = h.compression == 3 || h.compression == 6;
  const bool anyColourMask = (masks[0] | masks[1] | masks[2]) != 0;
  auto rgb = [&](RowForm form) {
    layout.form = form;
    layout.raster.reset(MakeRgbRaster2D(width, height, 8));
  };
  if (h.compression == 1 || h.compression == 2) {
    // Run-length data codes indices of exactly its own depth.
    if (h.bits != (h.compression == 1 ? 8 : 4)) return layout;
    layout.form = h.compression == 1 ? RowForm::Rle8 : RowForm::Rle4;
    layout.raster.reset(MakeRaster2D(width, height, h.bits));
    return layout;
  }
  switch (h.bits) {
    case 8:
      if (fields)
        rgb(RowForm::MasksRgb);
      else
        layout.raster.reset(MakeRaster2D(width, height, 8));
      break;
    case 16:
      if (fields && anyColourMask && masks[0] == 0xFFFF && masks[1] == 0xFFFF && masks[2] == 0xFFFF && masks[3] == 0) {
        layout.raster.reset(MakeRaster2D(width, height, 16));
      } else if (fields && (anyColourMask || masks[3] != 0)) {
        rgb(RowForm::MasksRgb);
      } else if (h.compression == 0) {
        // Uncompressed 16-bit pixels are 5-5-5 with the top bit unused.
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
        masks[3] = 0;
        rgb(RowForm::MasksRgb);
      } else {
        layout.raster.reset(MakeRgbRaster2D(width, height, 5));
      }
      break;
    case 24: rgb(RowForm::Bgr24); break;
    case 32: {
      const bool alpha = h.compression == 0 || (((h.compression == 3 && h.size > 55) || h.compression == 6) &&
                                                masks[3] != 0 && anyColourMask);
      if (alpha) {
        const bool plain =
            (IsStandardColourMasks(masks) || !anyColourMask) && (masks[3] == 0 || masks[3] == 0xFF000000);
        layout.form = plain ? RowForm::Bgra32 : RowForm::MasksRgba;
        layout.raster.reset(MakeRgbaRaster2D(width, height, 8));
      } else {
        if (!anyColourMask) {
          masks[0] = 0xFF0000;
          masks[1] = 0xFF00;
          masks[2] = 0xFF;
        }
        masks[3] = 0;
        rgb(RowForm::MasksRgb);
      }
      break;
    }
    case 64:
      layout.form = RowForm::Bgra64;
      layout.raster.reset(MakeRgbaRaster2D(width, height, 16));
      break;
    default:
      // Gray or indexed rows as stored; depths the library has no rows for give no raster.
      if (h.bits == 1 || h.bits == 2 || h.bits == 4) layout.raster.reset(MakeRaster2D(width, height, h.bits));
      break;
  }
  if (layout.raster != nullptr && layout.raster->RowCount() != height) layout.raster.reset();
  return layout;
}

// The palette of an indexed bitmap: the entries the header counts (all 2^depth when it counts none
// or too many); entries the file does not give are gray (i, i, i). A gray ramp is no palette.
APalette* ReadPalette(ByteView& input, const DibHeader& h) {
  const u32 entries = u32{1} << h.bits;
  APalette* palette = BuildPalette(entries, 8);
  if (palette == nullptr) return nullptr;
  const u32 toRead = h.coloursUsed != 0 && h.coloursUsed < entries ? h.coloursUsed : entries;
  const u32 entryBytes = h.size == 12 ? 3 : 4;
  u32 i = 0;
  for (; i < toRead && input.Has(entryBytes); ++i) {
    const u32 blue = input.U8(), green = input.U8(), red = input.U8();
    if (entryBytes == 4) input.U8();
    palette->SetRGB(i, {red, green, blue, 0});
  }
  for (; i < entries; ++i) palette->SetRGB(i, {i, i, i, 0});
  if (IsGrayPalette(palette, h.bits)) {
    delete palette;
    return nullptr;
  }
  return palette;
}

// Pixels of 1, 2 or 4 bytes through the masks into RGB (3 bytes a pixel) or RGBA (4, the fourth
// 255 - alpha; an absent alpha mask is opaque).
void DecodeMaskedRow(u8* out, const u8* in, u32 width, u32 pixelBytes, const MaskShift* shifts, bool alpha) {
  for (u32 x = 0; x < width; ++x, in += pixelBytes) {
    u32 pixel = in[0];
    if (pixelBytes >= 2) pixel |= u32{in[1]} << 8;
    if (pixelBytes == 4) pixel |= u32{in[2]} << 16 | u32{in[3]} << 24;
    *out++ = shifts[0].Component(pixel);
    *out++ = shifts[1].Component(pixel);
    *out++ = shifts[2].Component(pixel);
    if (alpha) *out++ = static_cast<u8>(shifts[3].Mask != 0 ? 255 - shifts[3].Component(pixel) : 0);
  }
}

void Widen13BitChannels(u8* row, u32 width) {
  for (u64 i = 0; i < u64{width} * 4; ++i, row += 2) {
    const u32 v = row[0] | u32{row[1]} << 8;
    const u32 wide = v < 8192 ? v * 8 : 0xFFFF;
    row[0] = static_cast<u8>(wide);
    row[1] = static_cast<u8>(wide >> 8);
  }
}

// Raw rows, as many as the data holds: rowBytes each with the padding, the last one perhaps
// without. Gives the raster's height or 0.
u32 RowsPresent(const ByteView& input, u64 rowBytes, u64 unpadded, u32 height) {
  if (rowBytes == 0) return 0;
  const u64 rows = (input.Remaining() + (rowBytes - unpadded)) / rowBytes;
  return rows < height ? static_cast<u32>(rows) : height;
}

void ReadRawRows(ByteView& input, Layout& layout, u32 height, bool bottomUp, u64 rowBytes, u32 pixelBytes,
                 const u32* masks) {
  Raster2DBase& raster = *layout.raster;
  const u32 width = raster.GetSize();
  const MaskShift shifts[4] = {MaskShift(masks[0]), MaskShift(masks[1]), MaskShift(masks[2]), MaskShift(masks[3])};
  const u64 stored = raster.ByteCount();
  for (u32 i = 0; i < height; ++i) {
    const u64 take = rowBytes < input.Remaining() ? rowBytes : input.Remaining();
    ByteView row = input.Sub(input.Position(), take);
    input.Skip(take);
    u8* out = raster.GetRowData(bottomUp ? height - 1 - i : i);
    const u8* in = row.Bytes().data();
    switch (layout.form) {
      case RowForm::MasksRgb:
      case RowForm::MasksRgba:
        if (row.Size() < u64{width} * pixelBytes) return;
        DecodeMaskedRow(out, in, width, pixelBytes, shifts, layout.form == RowForm::MasksRgba);
        break;
      default:
        if (row.Size() < stored) return;
        std::memcpy(out, in, stored);
        if (layout.form == RowForm::Bgr24)
          SwapRedBlue24(out, static_cast<i32>(width));
        else if (layout.form == RowForm::Bgra32)
          SwapRedBlueInvertAlpha32(out, static_cast<i32>(width));
        else if (layout.form == RowForm::Bgra64) {
          Widen13BitChannels(out, width);
          SwapRedBlueInvertAlpha64(out, static_cast<i32>(width));
        }
        break;
    }
  }
}

// Run-length coded indices of 8 or 4 bits: runs, literal runs, end of line, end of bitmap and
// moves (delta). Everything stays inside the rows; the data's end, or the end of the bitmap, ends the
// picture. The rows as stored up to the last one the codes reached, a pixel or the end of its line;
// all of them when the codes fill its rows, or end the bitmap themselves after at least half of
// them: the rest is then the background the format means. A few codes that end a bitmap claiming
// thousands of rows give the rows they reached, not a page of background.
u32 DecodeRunLength(ByteView& input, Raster2DBase& raster, bool fourBits, bool bottomUp) {
  const u32 width = raster.GetSize();
  const u32 height = raster.RowCount();
  u64 x = 0, y = 0;
  u32 reached = 0;
  auto written = [&] { reached = std::max(reached, static_cast<u32>(y) + 1); };
  auto put = [&](u8* row, u64 at, u8 value) {
    if (!fourBits)
      row[at] = value;
    else
      row[at / 2] = static_cast<u8>(at % 2 == 0 ? (row[at / 2] & 0x0F) | value << 4 : (row[at / 2] & 0xF0) | value);
  };
  while (y < height && input.Has(2)) {
    u8* row = raster.GetRowData(static_cast<u32>(bottomUp ? height - 1 - y : y));
    const u8 count = input.U8();
    const u8 value = input.U8();
    if (count > 0) {
      const u64 end = x + count < width ? x + count : width;
      if (!fourBits && x < end)
        std::memset(row + x, value, end - x);
      else
        for (u64 i = x; i < end; ++i) put(row, i, (i - x) % 2 == 0 ? value >> 4 : value & 0x0F);
      if (x < end) written();
      x += count;
      continue;
    }
    switch (value) {
      case 0:
        written();
        x = 0;
        ++y;
        break;
      case 1: return reached > 0 && reached >= height - reached ? height : reached;
      case 2: {
        if (!input.Has(2)) return reached;
        const u8 dx = input.U8();
        const u8 dy = input.U8();
        x += dx;
        y += dy;
        break;
      }
      default: {
        const u64 bytes = fourBits ? (value + 1u) / 2 : value;
        const u64 padded = (bytes + 1) & ~u64{1};
        ByteView literal = input.Sub(input.Position(), input.Remaining() < padded ? input.Remaining() : padded);
        input.Skip(literal.Size());
        const std::span<const u8> data = literal.Bytes();
        for (u64 i = 0; i < value && x < width; ++i, ++x) {
          const u64 at = fourBits ? i / 2 : i;
          if (at >= data.size()) return reached;
          put(row, x, fourBits ? (i % 2 == 0 ? data[at] >> 4 : data[at] & 0x0F) : data[at]);
          written();
        }
        if (literal.Size() < bytes) return reached;
        break;
      }
    }
  }
  return y >= height && reached > 0 ? height : reached;
}

}  // namespace

u64 RasterBytesOf(const ImageObj& image) {
  const Raster2DBase* raster = image.Raster;
  if (raster == nullptr) return 0;
  return RasterByteCount(raster->GetSize(), raster->RowCount(), raster->GetPlanes()).value_or(RasterByteLimit());
}

void ReadDibPixels(ImageObj& image, ByteView& input, const DibHeader& h, u64 bitsOffset) {
  if (h.width <= 0 || h.width > 0x7FFFFFFF || h.height == 0) return;
  const u32 width = static_cast<u32>(h.width);
  const u64 fullHeight = static_cast<u64>(h.height < 0 ? -h.height : h.height);
  if (fullHeight > 0x7FFFFFFF) return;
  const bool bottomUp = h.height > 0;
  u32 masks[4] = {h.masks[0], h.masks[1], h.masks[2], h.masks[3]};
  // Read the palette before sizing the raster: the rows may lie behind it.
  APalette* palette = nullptr;
  const bool indexed = h.bits <= 8 && !(h.bits == 8 && (h.compression == 3 || h.compression == 6));
  if (indexed && h.bits > 0) palette = ReadPalette(input, h);
  std::unique_ptr<APalette> paletteHolder(palette);
  if (bitsOffset != 0 && !input.Seek(bitsOffset)) return;

  const bool runLength = h.compression == 1 || h.compression == 2;
  // Bits a pixel in the file; 64 bits a row-length product cannot overflow.
  const u64 rowBytes = ((u64{width} * h.bits + 7) / 8 + 3) & ~u64{3};
  const u64 unpadded = (u64{width} * h.bits + 7) / 8;
  const u32 height =
      runLength ? static_cast<u32>(fullHeight) : RowsPresent(input, rowBytes, unpadded, static_cast<u32>(fullHeight));
  if (height == 0) return;
  Layout layout = Choose(h, width, height, masks);
  if (layout.raster == nullptr) return;
  APalette* kept = layout.form == RowForm::Stored || runLength ? paletteHolder.release() : nullptr;
  if (runLength) {
    // Rows the codes never reached before the data ran out are not made up: a few bytes claiming a
    // large bitmap give the rows they hold, and none give no picture.
    const u32 held = DecodeRunLength(input, *layout.raster, layout.form == RowForm::Rle4, bottomUp);
    AttachRowsHeld(image, layout.raster.release(), kept, bottomUp ? height - held : 0, held, height);
    return;
  }
  ReadRawRows(input, layout, height, bottomUp, rowBytes, h.bits / 8u, masks);
  image.AttachRaster(layout.raster.release());
  image.AttachPalette(kept);
  if (height < fullHeight)
    NoteRasterDamage(image, {static_cast<u32>(fullHeight), bottomUp ? static_cast<u32>(fullHeight) - height : 0, height});
}

void ReadBmpBitmap(ImageObj& image, ByteView& input, u64 bitsOffset) {
  const u64 start = input.Position();
  if (!input.Has(4)) return;
  DibHeader h;
  h.size = input.LE32();
  if (h.size == 12) {
    if (!input.Has(8)) return;
    h.width = input.LE16();
    h.height = input.LE16();
    const u16 planes = input.LE16();
    h.bits = input.LE16();
    if (planes != 1) return;
    ReadDibPixels(image, input, h, bitsOffset);
    return;
  }
  switch (h.size) {
    case 40:
    case 52:
    case 56:
    case 64:
    case 78:
    case 108:
    case 124: break;
    default: return;
  }
  if (!input.Has(36)) return;
  h.width = static_cast<i32>(input.LE32());
  h.height = static_cast<i32>(input.LE32());
  const u16 planes = input.LE16();
  h.bits = input.LE16();
  h.compression = input.LE32();
  input.Skip(12);  // image size, resolutions
  h.coloursUsed = input.LE32();
  input.LE32();  // colours important
  if (planes != 1) return;
  if (h.compression == 4) {
    if (input.Seek(bitsOffset != 0 ? bitsOffset : start + h.size)) image.AttachRaster(DecodeJpegRaster(input));
    return;
  }
  switch (h.compression) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6: break;
    default: return;
  }
  const u64 headerEnd = start + 40;
  if (h.size == 40) {
    if (h.compression == 3 || h.compression == 6) {
      if (bitsOffset == 0 || bitsOffset > headerEnd + 11)
        for (int i = 0; i < 3; ++i) h.masks[i] = input.LE32();
      if (h.compression == 6 && (bitsOffset == 0 || bitsOffset > headerEnd + 15)) h.masks[3] = input.LE32();
    }
  } else if (h.size == 64) {
    input.Skip(24);
  } else {
    for (int i = 0; i < 3; ++i) h.masks[i] = input.LE32();
    if (h.size > 55) h.masks[3] = input.LE32();
    if (h.size > 56) input.Skip(h.size - 56);
  }
  // Standard masks with alpha read as plain 32-bit rows.
  if (h.compression == 3 && h.bits == 32 && IsStandardColourMasks(h.masks) && h.masks[3] == 0xFF000000)
    h.compression = 0;
  ReadDibPixels(image, input, h, bitsOffset);
}
