#include "images/loaders/PnmLoader.h"

#include <algorithm>
#include <vector>

#include "images/loaders/PictureFile.h"
#include "utils/TextScanner.h"

namespace {

// Skips white space and the comments that "#" starts.
void SkipSpaceAndComments(TextScanner& text) {
  for (;;) {
    text.SkipSpace();
    if (text.Peek() != '#') return;
    text.SkipLine();
  }
}

struct PnmHeader {
  int kind = 0;  // 1 to 6
  u32 width = 0;
  u32 height = 0;
  u32 maximum = 1;
};

// False when no complete header of a known kind stands at the position.
bool ReadHeader(TextScanner& text, PnmHeader& header) {
  SkipSpaceAndComments(text);
  if (text.Next() != 'P') return false;
  const int kind = text.Next() - '0';
  if (kind < 1 || kind > 6 || !(TextScanner::IsSpace(text.Peek()) || text.Peek() == '#')) return false;
  header.kind = kind;
  SkipSpaceAndComments(text);
  if (!text.ReadUnsigned(header.width)) return false;
  SkipSpaceAndComments(text);
  if (!text.ReadUnsigned(header.height)) return false;
  if (kind != 1 && kind != 4) {
    SkipSpaceAndComments(text);
    if (!text.ReadUnsigned(header.maximum)) return false;
    if (header.maximum == 0 || header.maximum > 65535) return false;
  }
  return header.width != 0 && header.height != 0;
}

// The depth of a raster sample: 1 for bitmaps; 4, 8 or 16 for text gray maps; 8 or 16 otherwise.
int SampleBits(const PnmHeader& header) {
  if (header.kind == 1 || header.kind == 4) return 1;
  if (header.kind == 2 && header.maximum <= 15) return 4;
  return header.maximum <= 255 ? 8 : 16;
}

// Sample values scaled from 0..maximum to 0..top.
class Scale {
 public:
  Scale(u32 maximum, u32 top) : maximum_(maximum), top_(top) {}
  u32 operator()(u32 v) const {
    if (v >= maximum_) return top_;
    return maximum_ == top_ ? v : static_cast<u32>((u64{v} * top_ + maximum_ / 2) / maximum_);
  }

 private:
  u32 maximum_, top_;
};

void PutSample(u8* row, u32 index, u32 value, int bits) {
  switch (bits) {
    case 1:
      if (value != 0) row[index / 8] |= static_cast<u8>(0x80 >> (index % 8));
      break;
    case 4: row[index / 2] |= static_cast<u8>(index % 2 == 0 ? value << 4 : value); break;
    case 8: row[index] = static_cast<u8>(value); break;
    default:
      row[2 * index] = static_cast<u8>(value);
      row[2 * index + 1] = static_cast<u8>(value >> 8);
      break;
  }
}

// The numbers of a text image into the raster, sample by sample in row order (three samples a
// pixel for colour). Ends at the end of the file or at a letter, which is taken. The rows that got
// samples, the last perhaps in part.
u32 ReadTextSamples(TextScanner& text, Raster2DBase& raster, const PnmHeader& header, int bits) {
  const u32 perRow = raster.GetSize() * (header.kind == 3 ? 3 : 1);
  const Scale scale(header.maximum, bits == 1 ? 1 : (1u << bits) - 1);
  for (u32 y = 0; y < raster.RowCount(); ++y) {
    u8* row = raster.GetRowData(y);
    for (u32 i = 0; i < perRow; ++i) {
      SkipSpaceAndComments(text);
      u32 value = 0;
      if (header.kind == 1) {
        // One character a sample: the digits need no blanks between them.
        const int c = text.Peek();
        if (c != '0' && c != '1') {
          if (TextScanner::IsLetter(c)) text.Next();
          return i > 0 ? y + 1 : y;
        }
        text.Next();
        // 1 is black in the file, 0 black in the raster.
        PutSample(row, i, c == '0', 1);
        continue;
      }
      if (!text.ReadUnsigned(value)) {
        if (TextScanner::IsLetter(text.Peek())) text.Next();
        return i > 0 ? y + 1 : y;
      }
      text.SkipFraction();
      PutSample(row, i, scale(value), bits);
    }
  }
  return raster.RowCount();
}

// The bytes of one row of a binary image in the file.
u64 BinaryRowBytes(const PnmHeader& header, int bits) {
  if (header.kind == 4) return (u64{header.width} + 7) / 8;
  return u64{header.width} * (header.kind == 6 ? 3 : 1) * (bits / 8);
}

// The rows of a binary image; a row cut short ends them, keeping the rows read.
void ReadBinaryRows(ByteView& file, Raster2DBase& raster, const PnmHeader& header, int bits) {
  const u32 samples = raster.GetSize() * (header.kind == 6 ? 3 : 1);
  const u64 fileRow = BinaryRowBytes(header, bits);
  const Scale scale(header.maximum, (1u << bits) - 1);
  for (u32 y = 0; y < raster.RowCount(); ++y) {
    if (!file.Has(fileRow)) return;
    const u8* in = file.Bytes().data() + file.Position();
    u8* row = raster.GetRowData(y);
    if (header.kind == 4) {
      for (u64 i = 0; i < fileRow; ++i) row[i] = static_cast<u8>(~in[i]);
    } else if (bits == 8) {
      if (header.maximum == 255) {
        for (u32 i = 0; i < samples; ++i) row[i] = in[i];
      } else {
        for (u32 i = 0; i < samples; ++i) row[i] = static_cast<u8>(scale(in[i]));
      }
    } else {
      // Most significant byte first in the file, least significant first in the raster.
      for (u32 i = 0; i < samples; ++i) {
        const u32 v = scale(u32{in[2 * i]} << 8 | in[2 * i + 1]);
        row[2 * i] = static_cast<u8>(v);
        row[2 * i + 1] = static_cast<u8>(v >> 8);
      }
    }
    file.Skip(fileRow);
  }
}

}  // namespace

ImageObj LoadPnmImage(const char* fileName) {
  ImageObj chain;
  ImageChain images(chain);
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return chain;
  ByteView file = input.View();
  TextScanner text(file);
  PnmHeader header;
  while (ReadHeader(text, header)) {
    const int bits = SampleBits(header);
    // Only the rows the data can reach are made: a binary row takes its bytes, a text sample at
    // least a character.
    const u64 left = file.Size() - text.Position();
    const u64 perRow =
        header.kind <= 3 ? u64{header.width} * (header.kind == 3 ? 3 : 1) : std::max<u64>(BinaryRowBytes(header, bits), 1);
    const u32 reach = static_cast<u32>(std::min<u64>(header.height, (left + perRow - 1) / perRow));
    if (reach == 0) break;
    Raster2DBase* raster = header.kind == 3 || header.kind == 6 ? MakeRgbRaster2D(header.width, reach, bits)
                                                                : MakeRaster2D(header.width, reach, bits);
    if (raster == nullptr) break;
    u32 held = reach;
    if (header.kind <= 3) {
      held = ReadTextSamples(text, *raster, header, bits);
    } else {
      // One white-space character separates the header from the data.
      text.Next();
      file.Seek(text.Position());
      const u64 start = file.Position();
      ReadBinaryRows(file, *raster, header, bits);
      held = static_cast<u32>((file.Position() - start) / std::max<u64>(BinaryRowBytes(header, bits), 1));
      text.Seek(file.Position());
    }
    if (!AppendRowsHeld(images, raster, nullptr, 0, held, header.height)) break;
  }
  return chain;
}
