#include "images/loaders/MatlabLoader.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "images/PixelFormats.h"
#include "images/loaders/FloatRange.h"
#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

namespace {

enum MatType : u32 { MiUint8 = 2, MiUint16 = 4, MiUint32 = 6, MiSingle = 7, MiDouble = 9, MiMatrix = 14 };
enum MatFlags : u32 { MatLogical = 0x200, MatComplex = 0x800 };

class Reader {
 public:
  Reader(ByteView view, bool big) : view_(view), big_(big) {}
  u32 Word() { return big_ ? view_.BE32() : view_.LE32(); }
  ByteView& View() { return view_; }
  bool Big() const { return big_; }

 private:
  ByteView view_;
  bool big_;
};

// The type and the data of the next element: a small element packs its size into the upper half
// of the type word and keeps up to 4 bytes in the next word; a normal one has a length word and
// data padded to 8 bytes. Nothing when the element does not fit the file.
struct Element {
  u32 type = 0;
  ByteView data;
};
std::optional<Element> NextElement(Reader& r) {
  const u32 word = r.Word();
  if (r.View().Failed()) return std::nullopt;
  Element e;
  if (word >> 16 != 0) {
    const u32 size = word >> 16;
    if (size > 4) return std::nullopt;
    e.type = word & 0xFFFF;
    e.data = r.View().Sub(r.View().Position(), size);
    if (!r.View().Skip(4)) return std::nullopt;
    return e;
  }
  e.type = word;
  const u32 length = r.Word();
  if (r.View().Failed()) return std::nullopt;
  // The data may be cut short: what there is of it is kept.
  e.data = r.View().Sub(r.View().Position(), std::min<u64>(length, r.View().Remaining()));
  r.View().Skip(std::min<u64>((u64{length} + 7) / 8 * 8, r.View().Remaining()));
  return e;
}

int SamplePlanes(u32 type, bool logical) {
  switch (type) {
    case MiUint8: return logical ? 1 : 8;
    case MiUint16: return 16;
    case MiUint32: return 32;
    case MiSingle: return -32;
    case MiDouble: return -64;
    default: return 0;
  }
}

void SwapSamples(u8* data, u64 count, u32 size) {
  const i32 n = static_cast<i32>(count);
  if (size == 2)
    SwapBytes16(data, n);
  else if (size == 4)
    SwapBytes32(data, n);
  else if (size == 8)
    SwapBytes64(data, n);
}

// The top 8 bits of an unsigned sample of size bytes, low byte first (a logical 1 is 255).
u8 TopByte(const u8* p, u32 size, bool logical) {
  if (logical) return p[0] != 0 ? 255 : 0;
  return p[size - 1];
}

}  // namespace

ImageObj LoadMatlab5Image(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  const ByteView whole = input.View();
  ByteView header = whole.Sub(0, 128);
  if (header.Failed() || std::memcmp(header.Bytes().data(), "MATLAB", 6) != 0) return image;
  const u8* mark = header.Bytes().data() + 126;
  if (!((mark[0] == 'I' && mark[1] == 'M') || (mark[0] == 'M' && mark[1] == 'I'))) return image;
  Reader r(whole.From(128), mark[0] == 'M');

  u32 w[10];
  for (u32& word : w) word = r.Word();
  if (r.View().Failed() || w[0] != MiMatrix) return image;
  const u32 flags = w[4];
  const u32 m = w[8], n = w[9];
  u32 planes = 1;
  if (w[7] == 12) {
    planes = r.Word();
    r.Word();
    if (planes != 3) return image;
  } else if (w[7] != 8) {
    return image;
  }
  const u32 kind = flags & 0xFF;
  if (kind != 6 && kind != 7 && kind != 9 && kind != 11 && kind != 13) return image;
  if ((flags & MatComplex) != 0 || m == 0 || n == 0) return image;
  if (!NextElement(r)) return image;  // the array's name
  const std::optional<Element> real = NextElement(r);
  if (!real) return image;
  const bool logical = (flags & MatLogical) != 0;
  const int samplePlanes = SamplePlanes(real->type, logical);
  if (samplePlanes == 0 || (planes == 3 && samplePlanes < 0)) return image;
  const u32 size = samplePlanes == 1 ? 1 : static_cast<u32>(std::abs(samplePlanes) / 8);

  // Columns of m samples; with three planes a column is whole when its blue plane is there.
  const u64 column = u64{m} * size;
  const u64 plane = column * n;
  const u64 have = real->data.Size();
  u64 columns = 0;
  if (planes == 1)
    columns = std::min<u64>(n, have / column);
  else if (have > 2 * plane)
    columns = std::min<u64>(n, (have - 2 * plane) / column);
  if (columns == 0) return image;
  const u32 width = static_cast<u32>(columns);

  Raster2DBase* raster = planes == 3 ? MakeRgbRaster2D(width, m, 8) : MakeRaster2D(width, m, samplePlanes);
  if (raster == nullptr) return image;
  image.AttachRaster(raster);
  const u8* data = real->data.Bytes().data();
  std::vector<u8> buffer(column);
  for (u32 p = 0; p < planes; ++p)
    for (u32 x = 0; x < width; ++x) {
      std::memcpy(buffer.data(), data + p * plane + x * column, column);
      if (r.Big()) SwapSamples(buffer.data(), m, size);
      const u8* sample = buffer.data();
      for (u32 y = 0; y < m; ++y, sample += size) {
        u8* row = raster->GetRowData(y);
        if (planes == 3)
          row[u64{x} * 3 + p] = TopByte(sample, size, logical);
        else if (samplePlanes == 1)
          raster->SetValue2D(x, y, *sample != 0);
        else
          std::memcpy(row + u64{x} * size, sample, size);
      }
    }
  ShowDataRange(raster);
  return image;
}

ImageObj LoadMatlab4Image(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView view = input.View();
  // The type is M * 1000 + O * 100 + P * 10 + T: M the byte order (0 little-, 1 big-endian), O
  // always 0, P the number type, T 0 for a full numeric matrix.
  u32 type = view.LE32();
  bool big = false;
  if (type > 9999) {
    view.Seek(0);
    type = view.BE32();
    big = true;
  }
  if (view.Failed() || type / 1000 != (big ? 1u : 0u) || type / 100 % 10 != 0 || type % 10 != 0) return image;
  static constexpr int PlanesByNumberType[] = {-64, -32, 32, 16, 16, 8};
  const u32 numberType = type / 10 % 10;
  if (numberType > 5) return image;
  const int planes = PlanesByNumberType[numberType];
  const auto word = [&] { return big ? view.BE32() : view.LE32(); };
  const u32 rows = word(), columns = word(), imaginary = word(), nameLength = word();
  if (view.Failed() || imaginary >= 2 || nameLength >= 65536 || !view.Skip(nameLength)) return image;
  if (rows == 0 || columns == 0) return image;
  // Every column must be there.
  const u32 size = static_cast<u32>(std::abs(planes) / 8);
  const u64 column = u64{rows} * size;
  if (view.Remaining() / column < columns) return image;
  Raster2DBase* raster = MakeRaster2D(rows, columns, planes);
  if (raster == nullptr) return image;
  const u8* data = view.Bytes().data() + view.Position();
  for (u32 y = 0; y < columns; ++y) {
    u8* row = raster->GetRowData(y);
    std::memcpy(row, data + u64{y} * column, column);
    if (big) SwapSamples(row, rows, size);
  }
  ShowDataRange(raster);
  image.AttachRaster(raster);
  return image;
}
