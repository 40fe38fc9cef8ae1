#include "images/loaders/FitsLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "images/PixelFormats.h"
#include "images/loaders/FloatRange.h"
#include "images/loaders/PictureFile.h"
#include "utils/TextScanner.h"
#include "images/rasters/RasterSize.h"

void FlipSignedBytes(u8* data, u64 count, u32 step) {
  for (u64 i = 0; i < count; ++i) data[i * step] ^= 0x80;
}
void FlipSignedBytesHigh(u8* data, u64 count, u32 step) {
  for (u64 i = 0; i < count; ++i) data[i * step + step - 1] ^= 0x80;
}

namespace {

constexpr u64 BlockSize = 2880;
constexpr u64 CardSize = 80;

struct Card {
  std::string_view keyword, value;
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Keyword: the text before "=" or "/" (blanks dropped); value: after "=" up to "/", trimmed.
Card ParseCard(std::string_view card) {
  const std::size_t equals = card.find('=');
  const std::size_t slash = card.find('/');
  const std::size_t keyEnd = std::min({equals, slash, std::size_t{79}});
  Card c;
  c.keyword = Trim(card.substr(0, keyEnd));
  if (equals != std::string_view::npos && (slash == std::string_view::npos || equals < slash)) {
    std::string_view value = card.substr(equals + 1);
    // A "/" inside a quoted text is part of the value.
    std::size_t end = 0;
    bool quoted = false;
    for (; end < value.size(); ++end) {
      if (value[end] == '\'')
        quoted = !quoted;
      else if (value[end] == '/' && !quoted)
        break;
    }
    c.value = Trim(value.substr(0, end));
  }
  return c;
}

// A keyword's number, read the same way whatever the locale; 0 when the value is none.
double Number(std::string_view value) {
  TextScanner scan{ByteView(value)};
  const double v = scan.ReadDouble();
  return std::isfinite(v) ? v : 0.0;
}

// A small integer keyword's value; anything out of its range counts as 0 (no such layout).
int SmallInteger(std::string_view value) {
  const double v = Number(value);
  return v >= -1000.0 && v <= 1000.0 ? static_cast<int>(v) : 0;
}

struct Header {
  bool simple = false, extend = false, bigEndian = true, image = true, ended = false;
  int bitpix = 0;
  int axes = 0;
  u64 axis[4] = {0, 0, 0, 0};  // NAXIS1 to NAXIS4; 0 when absent
  double zero = 0.0, scale = 1.0;
};

void Interpret(const Card& card, Header& h) {
  const std::string_view k = card.keyword, v = card.value;
  const char first = v.empty() ? '\0' : v.front();
  if (k == "SIMPLE") {
    h.simple = first == 'T';
  } else if (k == "BITPIX") {
    h.bitpix = SmallInteger(v);
  } else if (k == "NAXIS") {
    h.axes = SmallInteger(v);
  } else if (k.size() == 6 && k.substr(0, 5) == "NAXIS" && k[5] >= '1' && k[5] <= '4') {
    const double n = Number(v);
    h.axis[k[5] - '1'] = n >= 1 && n < 4294967296.0 ? static_cast<u64>(n) : 0;
  } else if (k == "EXTEND") {
    if (first == 'T' || first == 'F') h.extend = first == 'T';
  } else if (k == "XENDIAN") {
    h.bigEndian = v == "'BIG'" || v == "BIG";
  } else if (k == "BZERO") {
    h.zero = Number(v);
  } else if (k == "BSCALE") {
    h.scale = Number(v);
  } else if (k == "XTENSION") {
    h.image = v.substr(0, 6) == "'IMAGE";
  } else if (k == "END") {
    h.ended = true;
  }
}

// Reads header blocks from the view's cursor up to the block that holds END; false when the file
// ends first.
bool ReadHeader(ByteView& view, Header& h) {
  while (view.Has(BlockSize)) {
    const ByteView block = view.Sub(view.Position(), BlockSize);
    view.Skip(BlockSize);
    const auto* text = reinterpret_cast<const char*>(block.Bytes().data());
    for (u64 c = 0; c < BlockSize / CardSize && !h.ended; ++c)
      Interpret(ParseCard(std::string_view(text + c * CardSize, CardSize)), h);
    if (h.ended) return true;
  }
  return false;
}

bool ValidBitpix(int bitpix) {
  return bitpix == 8 || bitpix == 16 || bitpix == 32 || bitpix == 64 || bitpix == -32 || bitpix == -64;
}

// One sample of a file row as its physical value (BZERO + BSCALE * stored).
double Physical(const u8* p, int bitpix, bool big, const Header& h) {
  u8 b[8];
  const int size = std::abs(bitpix) / 8;
  for (int i = 0; i < size; ++i) b[i] = p[big ? size - 1 - i : i];  // little-endian in b
  u64 raw = 0;
  for (int i = size; i-- > 0;) raw = raw << 8 | b[i];
  double stored = 0.0;
  switch (bitpix) {
    case 8: stored = static_cast<double>(raw); break;
    case 16: stored = static_cast<i16>(raw); break;
    case 32: stored = static_cast<i32>(raw); break;
    case 64: stored = static_cast<double>(static_cast<i64>(raw)); break;
    case -32: {
      float f;
      const u32 bits = static_cast<u32>(raw);
      std::memcpy(&f, &bits, 4);
      stored = f;
      break;
    }
    default: std::memcpy(&stored, &raw, 8); break;
  }
  return h.zero + h.scale * stored;
}

// A file row into a raster row of the same sample kind, low byte first, signed integers offset.
void ConvertRow(u8* row, u64 samples, int bitpix, bool big) {
  const u32 size = static_cast<u32>(std::abs(bitpix) / 8);
  if (size == 1) return;
  if (bitpix > 0) {
    if (big)
      FlipSignedBytes(row, samples, size);
    else
      FlipSignedBytesHigh(row, samples, size);
  }
  if (!big) return;
  const i32 n = static_cast<i32>(samples);
  if (size == 2)
    SwapBytes16(row, n);
  else if (size == 4)
    SwapBytes32(row, n);
  else
    SwapBytes64(row, n);
}

// Whether the samples can stay as stored: no BZERO and BSCALE, or the BZERO that makes signed
// integers unsigned; floating data only without either.
bool Plain(const Header& h) {
  if (h.scale != 1.0) return false;
  if (h.zero == 0.0) return true;
  return h.bitpix > 8 && h.zero == std::ldexp(1.0, h.bitpix - 1);
}

// The raster of an image unit whose data starts at the view's cursor; null when it has none.
Raster2DBase* ReadData(const ByteView& data, const Header& h) {
  const bool rgb = h.axes == 3 && h.axis[2] == 3;
  if (!ValidBitpix(h.bitpix) || !(h.axes == 2 || rgb)) return nullptr;
  const u32 width = static_cast<u32>(h.axis[0]), height = static_cast<u32>(h.axis[1]);
  if (width == 0 || height == 0) return nullptr;
  const u32 size = static_cast<u32>(std::abs(h.bitpix) / 8);
  const u64 fileRow = u64{width} * size;
  const u64 plane = fileRow * height;
  const u32 planes = rgb ? 3 : 1;
  // The rows the data holds in every plane (the last plane decides); stored bottom-up, so the
  // raster's last row comes first.
  const u64 before = (planes - 1) * plane;
  const u32 rows = data.Size() > before ? static_cast<u32>(std::min<u64>(height, (data.Size() - before) / fileRow)) : 0;
  if (rows == 0) return nullptr;
  const u8* bytes = data.Bytes().data();
  const bool plain = Plain(h);

  if (!rgb && plain) {
    Raster2DBase* raster = MakeRaster2D(width, rows, h.bitpix);
    if (raster == nullptr || raster->ByteCount() != fileRow) {
      delete raster;
      return nullptr;
    }
    for (u32 y = 0; y < rows; ++y) {
      u8* row = raster->GetRowData(rows - 1 - y);
      std::memcpy(row, bytes + y * fileRow, fileRow);
      ConvertRow(row, width, h.bitpix, h.bigEndian);
    }
    ShowDataRange(raster);
    return raster;
  }
  if (rgb && plain && (h.bitpix == 8 || h.bitpix == 16)) {
    RgbRaster2DBase* raster = MakeRgbRaster2D(width, rows, h.bitpix);
    if (raster == nullptr) return nullptr;
    std::vector<u8> line(fileRow);
    for (u32 p = 0; p < 3; ++p)
      for (u32 y = 0; y < rows; ++y) {
        std::memcpy(line.data(), bytes + p * plane + y * fileRow, fileRow);
        ConvertRow(line.data(), width, h.bitpix, h.bigEndian);
        u8* row = raster->GetRowData(rows - 1 - y);
        for (u32 x = 0; x < width; ++x) std::memcpy(row + (u64{x} * 3 + p) * size, line.data() + u64{x} * size, size);
      }
    return raster;
  }
  // Physical values: a double raster, or for colour 16 bits a channel over the data's range.
  double lo = INFINITY, hi = -INFINITY;
  for (u32 p = 0; p < planes; ++p)
    for (u64 i = 0; i < u64{rows} * width; ++i) {
      const double v = Physical(bytes + p * plane + i * size, h.bitpix, h.bigEndian, h);
      if (std::isfinite(v)) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    }
  if (!rgb) {
    Raster2DBase* raster = MakeRaster2D(width, rows, -64);
    if (raster == nullptr) return nullptr;
    for (u32 y = 0; y < rows; ++y) {
      Raster1DAbstract* row = raster->GetRowRaster(rows - 1 - y);
      for (u32 x = 0; x < width; ++x)
        row->SetValueD(x, Physical(bytes + (u64{y} * width + x) * size, h.bitpix, h.bigEndian, h));
    }
    ShowRange(raster, lo, hi);
    return raster;
  }
  RgbRaster2DBase* raster = MakeRgbRaster2D(width, rows, 16);
  if (raster == nullptr) return nullptr;
  const double scale = hi > lo ? 65535.0 / (hi - lo) : 0.0;
  for (u32 p = 0; p < 3; ++p)
    for (u32 y = 0; y < rows; ++y)
      for (u32 x = 0; x < width; ++x) {
        const double v = Physical(bytes + p * plane + (u64{y} * width + x) * size, h.bitpix, h.bigEndian, h);
        const double level = std::isfinite(v) ? std::clamp((v - lo) * scale, 0.0, 65535.0) : 0.0;
        raster->SetChannel2D(3 * x + p, rows - 1 - y, static_cast<u32>(level + 0.5));
      }
  return raster;
}

// Bytes of an image unit's data: |BITPIX| / 8 times the axis sizes; nothing when it overflows.
std::optional<u64> DataSize(const Header& h) {
  if (h.axes <= 0) return 0;
  u64 size = static_cast<u64>(std::abs(h.bitpix)) / 8;
  for (int i = 0; i < std::min(h.axes, 4); ++i) {
    const u64 n = h.axis[i] != 0 ? h.axis[i] : 1;
    if (__builtin_mul_overflow(size, n, &size)) return std::nullopt;
  }
  return size;
}

}  // namespace

ImageObj LoadFitsImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView view = input.View();
  Header primary;
  if (!ReadHeader(view, primary) || !primary.simple || primary.bitpix == 0) return image;
  Header h = primary;
  for (;;) {
    const std::optional<u64> size = DataSize(h);
    if (!size) break;
    const ByteView data = view.Sub(view.Position(), std::min(*size, view.Remaining()));
    if (h.image && *size > 0) {
      Raster2DBase* raster = ReadData(data, h);
      if (raster != nullptr) image.AttachRaster(raster);
    }
    // The next unit starts at the block after the data.
    const u64 blocks = (*size + BlockSize - 1) / BlockSize;
    if (!primary.extend || blocks > view.Remaining() / BlockSize || !view.Skip(blocks * BlockSize)) break;
    h = Header{};
    h.bigEndian = primary.bigEndian;
    if (!ReadHeader(view, h)) break;
  }
  return image;
}
