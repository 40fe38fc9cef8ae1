/*
 * Keeps one row of picture samples at a fixed depth, as 1 to 64 integer bits or as 32- or 64-bit
 * floating point, and converts rows between depths. The base class owns the buffer and builds
 * copies, bit planes and 8-bit slices on the virtual GetValue and SetValue, a 32-bit integer view
 * of each sample; GetValueD and SetValueD carry what that view cannot hold. GetPlanes gives the
 * depth, negative for floating point, so size and range checks use its absolute value. The gray
 * rows read 0 and ignore writes when there is no data or the index is past Size, and the copy
 * loops rely on this.
 */
#include "images/rasters/Raster1D.h"

#include <algorithm>
#include <cstring>

#include "images/AbstractCallError.h"
#include "utils/Alloc.h"
#include "images/rasters/RasterConvert.h"
#include "images/rasters/RasterSize.h"
#include "images/rasters/SampleBytes.h"

namespace {

// The integer view has at most 32 bits, so a 64-bit row counts as 32 when shifts are worked out.
// Negative depths pass unchanged.
int Cap32(int planes) { return planes > 32 ? 32 : planes; }

// The multiplier that replicates sp source bits into a sample d bits wider: 2^d + 2^(d - sp) + ...
u32 Replicator(int d, int sp) {
  u32 m = 0;
  for (int k = d; k >= 0; k -= sp) {
    m += u32{1} << k;
    // Without this stop a depth of 0 would never lower k and the loop would not end.
    if (sp <= 0) break;
  }
  return m;
}

// The integer view of x shifted right by s, with shifts beyond the 32-bit view giving 0.
u32 ShiftedView(const Raster1DAbstract& row, u32 x, unsigned s) { return s >= 32 ? 0 : row.GetValue(x) >> s; }

}  // namespace

Raster1DAbstract::~Raster1DAbstract() { ReleaseData(); }

// Frees only a buffer the row owns; external data is merely let go. Data and Size are cleared
// together, so a second call does nothing.
void Raster1DAbstract::ReleaseData() {
  if (Data != nullptr && !ExternalData) FreeBytes(Data);
  Data = nullptr;
  Size = 0;
}

// Rounds up to whole bytes: 10 samples of 1 bit take 2 bytes. The depth is widened before it is
// negated, so even the lowest int has a valid absolute value.
u64 Raster1DAbstract::ByteCount() const {
  const int planes = GetPlanes();
  const u64 bits = u64{Size} * static_cast<u64>(planes < 0 ? -static_cast<i64>(planes) : planes);
  return (bits + 7) / 8;
}

// A row that already has n samples keeps its buffer and its contents. Otherwise the old data goes
// first, and Size is set only once the new buffer exists, so after a failure or n = 0 the row is
// empty. Callers learn of a failure by testing Data.
void Raster1DAbstract::Allocate(u32 n) {
  if (Data != nullptr && Size == n) return;
  ReleaseData();
  if (n == 0) return;
  std::optional<u64> bytes = RowByteCount(n, GetPlanes());
  if (!bytes || *bytes == 0) return;
  // Cleared, so that samples a loader never reaches cannot carry old heap bytes into a picture.
  Data = static_cast<u8*>(AllocClearedBytes(static_cast<std::size_t>(*bytes)));
  if (Data != nullptr) Size = n;
}

void Raster1DAbstract::Cleanup() { ReleaseData(); }
void Raster1DAbstract::FreeRow() { ReleaseData(); }

void Raster1DAbstract::Erase() {
  if (Data != nullptr) std::memset(Data, 0, static_cast<std::size_t>(ByteCount()));
}

u32 Raster1DAbstract::GetValue(u32) const { return 0; }
void Raster1DAbstract::GetValues(u32* out) const {
  for (u32 x = 0; x < Size; ++x) out[x] = GetValue(x);
}
double Raster1DAbstract::GetValueD(u32 x) const { return static_cast<double>(GetValue(x)); }
void Raster1DAbstract::SetValueD(u32 x, double value) { SetValue(x, TruncLow32(value)); }

void Raster1DAbstract::SetRGB(u32 x, const RgbRecord& rgb) { SetValue(x, (rgb.R + rgb.G + rgb.B) / 3); }

// A gray sample fills all three channels alike.
void Raster1DAbstract::GetRGB(u32 x, RgbRecord* rgb) const {
  if (rgb == nullptr) return;
  rgb->R = rgb->G = rgb->B = GetValue(x);
  rgb->A = 0;
}

int Raster1DAbstract::GetPlanes() const { return 0; }
u32 Raster1DAbstract::GetSize() const { return Size; }
u8 Raster1DAbstract::Channels() const { return 1; }
i32 Raster1DAbstract::Reserved() { return 0; }
void Raster1DAbstract::SetPalette() { AbstractCallError("Raster1DAbstract::SetPalette"); }

// Widening here only shifts left, while CopyFrom replicates bits: 4-bit 0xF becomes 0xF0 in an
// 8-bit row here, but 0xFF there.
void Raster1DAbstract::CopyTo(Raster1DAbstract& destination) const {
  const int sp = GetPlanes();
  const int dp = destination.GetPlanes();
  // The plain byte copy needs a source at least as long as the destination, since the
  // destination's byte count sets the length.
  if (sp == dp && destination.Size <= Size) {
    if (Data != nullptr && destination.Data != nullptr)
      std::memcpy(destination.Data, Data, static_cast<std::size_t>(destination.ByteCount()));
    return;
  }
  // Running to the longer size clears the tail of a longer destination: source reads past the end
  // give 0, and writes past a shorter destination are dropped.
  const u32 count = std::max(Size, destination.Size);
  if (sp < 0 && dp < 0) {
    for (u32 x = 0; x < count; ++x) destination.SetValueD(x, GetValueD(x));
  } else if (sp < 0 || dp < 0) {
    // Between integer and floating rows the view is passed on without a shift for depth.
    for (u32 x = 0; x < count; ++x) destination.SetValue(x, GetValue(x));
  } else {
    const int d = Cap32(dp) - Cap32(sp);
    for (u32 x = 0; x < count; ++x) {
      const u32 v = GetValue(x);
      destination.SetValue(x, d >= 0 ? v << d : v >> -d);
    }
  }
}

// Fills this row from another one, choosing by depth and channel count. Rows without data on
// either side are left as they are.
void Raster1DAbstract::CopyFrom(const Raster1DAbstract& source) {
  if (Data == nullptr || source.Data == nullptr) return;
  const int sp = source.GetPlanes();
  const int dp = GetPlanes();
  if (sp == dp) {
    // At equal depth only the shared length is copied, so the tail of a longer row keeps its old
    // samples, apart from the bits that share the last copied byte.
    const u32 smaller = std::min(Size, source.Size);
    const u64 bits = u64{smaller} * static_cast<u64>(dp < 0 ? -dp : dp);
    std::memcpy(Data, source.Data, static_cast<std::size_t>((bits + 7) / 8));
    return;
  }
  const u32 count = std::max(Size, source.Size);
  if (Channels() == 1 && source.Channels() > 1 && dp > 0) {
    // A colour source becomes the mean of its channels. A 5-6-5 pixel reads as 8-bit channels, so
    // it counts as 8 bits a channel, and a gray row wider than the channels gets the mean with its
    // bits replicated rather than a shifted packed pixel.
    int c = sp < 0 ? 32 : sp / source.Channels();
    if (sp == 16 && source.Channels() == 3) c = 8;
    const int diff = c - dp;
    for (u32 x = 0; x < count; ++x) {
      RgbRecord rgb;
      source.GetRGB(x, &rgb);
      const u64 sum = u64{rgb.R} + rgb.G + rgb.B;
      if (diff >= 0) {
        // One division takes the mean and drops the surplus bits. For 16-bit channels into 8 bits
        // the divisor is 3 * 256 = 768, so white, 3 * 65535 = 196605, gives 255. The 64-bit sum
        // cannot overflow.
        SetValue(x, static_cast<u32>(sum / (u64{3} << std::min(diff, 32))));
      } else {
        const u32 mean = static_cast<u32>(sum / 3);
        // An 8-bit mean of 200 going into 16 bits is multiplied by 257 and becomes 51400.
        SetValue(x, mean * Replicator(Cap32(dp) - Cap32(c), c));
      }
    }
    return;
  }
  if (sp < 0 && dp < 0) {
    for (u32 x = 0; x < count; ++x) SetValueD(x, source.GetValueD(x));
  } else if (sp < 0 || dp < 0) {
    for (u32 x = 0; x < count; ++x) SetValue(x, source.GetValue(x));
  } else {
    const int d = Cap32(dp) - Cap32(sp);
    const u32 m = d > 0 ? Replicator(d, sp) : 1;
    for (u32 x = 0; x < count; ++x) {
      const u32 v = source.GetValue(x);
      SetValue(x, d > 0 ? v * m : v >> -d);
    }
  }
}

// Plane 0 is the lowest bit of each sample. The output takes (Size + 7) / 8 bytes, with the first
// sample in the top bit; a plane beyond the depth gives zeros.
void Raster1DAbstract::GetBitPlane(u8* out, u8 plane) const {
  if (out == nullptr) return;
  const int planes = GetPlanes();
  const u64 bytes = (u64{Size} + 7) / 8;
  if (plane >= (planes < 0 ? -planes : planes)) {
    std::memset(out, 0, static_cast<std::size_t>(bytes));
    return;
  }
  u8 byte = 0;
  for (u32 x = 0; x < Size; ++x) {
    byte = static_cast<u8>(byte << 1 | (ShiftedView(*this, x, plane) & 1u));
    if ((x & 7) == 7) *out++ = byte, byte = 0;
  }
  // The last partial byte is moved up to keep the first sample on top: with 10 samples, the 2 left
  // over shift by 6.
  if (Size & 7) *out = static_cast<u8>(byte << (8 - (Size & 7)));
}

// Reads input packed as GetBitPlane writes it and changes one bit of each sample, leaving the
// others as GetValue reported them.
void Raster1DAbstract::SetBitPlane(const u8* in, u8 plane) {
  const int planes = GetPlanes();
  // The integer view has 32 bits: a higher bit cannot be set through it.
  if (in == nullptr || Size == 0 || plane >= (planes < 0 ? -planes : planes) || plane >= 32) return;
  for (u32 x = 0; x < Size; ++x) {
    const u32 bit = u32{1} << plane;
    const u32 v = GetValue(x);
    SetValue(x, (in[x >> 3] >> (7 - (x & 7))) & 1u ? v | bit : v & ~bit);
  }
}

// Writes one byte per sample, bits shift to shift + 7, so out needs Size bytes. A shift beyond the
// depth gives zeros.
void Raster1DAbstract::Get8BitRow(u8* out, u8 shift) const {
  if (out == nullptr) return;
  const int planes = GetPlanes();
  if (shift >= (planes < 0 ? -planes : planes)) {
    std::memset(out, 0, Size);
    return;
  }
  for (u32 x = 0; x < Size; ++x) out[x] = static_cast<u8>(ShiftedView(*this, x, shift));
}

void Raster1DAbstract::Set8BitRow(const u8* in, u8 shift) {
  const int planes = GetPlanes();
  if (in == nullptr || Data == nullptr || shift >= (planes < 0 ? -planes : planes) || shift >= 32) return;
  // Clears just the eight target bits, so the rest of each sample survives the write.
  const u32 mask = ~(u32{255} << shift);
  for (u32 x = 0; x < Size; ++x) SetValue(x, (GetValue(x) & mask) | (u32{in[x]} << shift));
}

// ---- gray rows ----

u32 Raster1D1::GetValue(u32 x) const {
  if (Data == nullptr || x >= Size) return 0;
  // The first sample sits in the top bit: x = 10 is bit 5 of byte 1.
  return (Data[x >> 3] >> (7 - (x & 7))) & 1u;
}
void Raster1D1::SetValue(u32 x, u32 value) {
  if (Data == nullptr || x >= Size) return;
  const u8 bit = static_cast<u8>(0x80u >> (x & 7));
  // Any value other than 0 sets the bit; the value is not reduced to its lowest bit.
  Data[x >> 3] = static_cast<u8>(value ? Data[x >> 3] | bit : Data[x >> 3] & ~bit);
}

u32 Raster1D2::GetValue(u32 x) const {
  if (Data == nullptr || x >= Size) return 0;
  return Get2BitSample(Data, x);
}
void Raster1D2::SetValue(u32 x, u32 value) {
  if (Data == nullptr || x >= Size) return;
  // Values above 3 are clamped, whereas the 4-bit row keeps the low four bits, so 17 is stored
  // there as 1.
  Put2BitSample(Data, x, static_cast<u8>(value > 3 ? 3 : value));
}

u32 Raster1D4::GetValue(u32 x) const {
  if (Data == nullptr || x >= Size) return 0;
  // Even samples use the high half of the byte, odd ones the low half.
  return (x & 1) ? Data[x >> 1] & 0x0Fu : Data[x >> 1] >> 4;
}
void Raster1D4::SetValue(u32 x, u32 value) {
  if (Data == nullptr || x >= Size) return;
  u8& byte = Data[x >> 1];
  byte = (x & 1) ? static_cast<u8>((byte & 0xF0u) | (value & 0x0Fu)) : static_cast<u8>((byte & 0x0Fu) | (value & 0x0Fu) << 4);
}

Raster1D8::Raster1D8(u32 n) { Allocate(n); }
u32 Raster1D8::GetValue(u32 x) const { return Data == nullptr || x >= Size ? 0 : Data[x]; }
void Raster1D8::GetValues(u32* out) const {
  if (Data == nullptr) std::fill_n(out, Size, 0u);
  else std::copy_n(Data, Size, out);
}
void Raster1D8::SetValue(u32 x, u32 value) {
  if (Data != nullptr && x < Size) Data[x] = static_cast<u8>(value > 255 ? 255 : value);
}

Raster1D16::Raster1D16(u32 n) { Allocate(n); }
u32 Raster1D16::GetValue(u32 x) const { return Data == nullptr || x >= Size ? 0 : LoadLE16(Data + 2 * std::size_t{x}); }
void Raster1D16::SetValue(u32 x, u32 value) {
  if (Data != nullptr && x < Size) StoreLE16(Data + 2 * std::size_t{x}, value);
}

u32 Raster1D24::GetValue(u32 x) const { return Data == nullptr || x >= Size ? 0 : LoadLE24(Data + 3 * std::size_t{x}); }
void Raster1D24::SetValue(u32 x, u32 value) {
  if (Data != nullptr && x < Size) StoreLE24(Data + 3 * std::size_t{x}, value);
}
void Raster1D24::Get8BitRow(u8* out, u8 shift) const {
  // Samples are little-endian, so a shift of 8 or 16 is simply byte 1 or 2 of each 3-byte sample
  // and can be gathered with a stride. Other shifts, and null pointers, go to the base method.
  if (out != nullptr && Data != nullptr && shift % 8 == 0 && shift <= 16) GatherBytes(out, Data + shift / 8, Size, 3);
  else Raster1DAbstract::Get8BitRow(out, shift);
}
void Raster1D24::Set8BitRow(const u8* in, u8 shift) {
  if (in != nullptr && Data != nullptr && shift % 8 == 0 && shift <= 16) ScatterBytes(in, Data + shift / 8, Size, 3);
  else Raster1DAbstract::Set8BitRow(in, shift);
}

u32 Raster1D32::GetValue(u32 x) const { return Data == nullptr || x >= Size ? 0 : LoadLE32(Data + 4 * std::size_t{x}); }
void Raster1D32::SetValue(u32 x, u32 value) {
  if (Data != nullptr && x < Size) StoreLE32(Data + 4 * std::size_t{x}, value);
}
// Clamps before the conversion, so a value above the 32-bit range becomes the maximum instead of
// wrapping.
void Raster1D32::SetValueD(u32 x, double value) { SetValue(x, value > 4294967295.0 ? 0xFFFFFFFFu : TruncLow32(value)); }
void Raster1D32::Get8BitRow(u8* out, u8 shift) const {
  if (out != nullptr && Data != nullptr && shift % 8 == 0 && shift <= 24) GatherBytes(out, Data + shift / 8, Size, 4);
  else Raster1DAbstract::Get8BitRow(out, shift);
}
void Raster1D32::Set8BitRow(const u8* in, u8 shift) {
  if (in != nullptr && Data != nullptr && shift % 8 == 0 && shift <= 24) ScatterBytes(in, Data + shift / 8, Size, 4);
  else Raster1DAbstract::Set8BitRow(in, shift);
}

u32 Raster1D64::GetValue(u32 x) const {
  // The integer view is the upper half of the sample, which lies 4 bytes in because storage is
  // little-endian.
  return Data == nullptr || x >= Size ? 0 : LoadLE32(Data + 8 * std::size_t{x} + 4);
}
void Raster1D64::SetValue(u32 x, u32 value) {
  // Repeating the value in both halves makes 0xFFFFFFFF the full 64-bit maximum, and GetValue
  // returns exactly what was stored.
  if (Data != nullptr && x < Size) StoreLE64(Data + 8 * std::size_t{x}, u64{value} << 32 | value);
}
double Raster1D64::GetValueD(u32 x) const {
  // A double holds 53 significant bits, so larger samples may be rounded.
  return Data == nullptr || x >= Size ? 0.0 : static_cast<double>(LoadLE64(Data + 8 * std::size_t{x}));
}
void Raster1D64::SetValueD(u32 x, double value) {
  if (Data == nullptr || x >= Size) return;
  u64 v = 0;
  // The limit is 2^64. It is tested before the cast because converting a double outside the range
  // of u64 is undefined.
  if (value >= 18446744073709551616.0) v = ~u64{0};
  else if (value >= 1.0) v = static_cast<u64>(value);  // negative values and NaN store 0
  StoreLE64(Data + 8 * std::size_t{x}, v);
}
// Works on the bytes directly, since the 32-bit view shows only the upper half. Plane 42, for
// example, is bit 2 of byte 5 in each 8-byte sample.
void Raster1D64::GetBitPlane(u8* out, u8 plane) const {
  if (out == nullptr) return;
  if (plane > 63 || Data == nullptr) std::memset(out, 0, (std::size_t{Size} + 7) / 8);
  else ExtractBitPlane(out, Data + plane / 8, Size, plane % 8, 8);
}
void Raster1D64::SetBitPlane(const u8* in, u8 plane) {
  if (in == nullptr || Data == nullptr || plane > 63) return;
  // Going through SetValue would overwrite both halves of the sample; this changes a single bit in
  // place.
  InsertBitPlane(in, Data + plane / 8, Size, plane % 8, 8);
}
void Raster1D64::Get8BitRow(u8* out, u8 shift) const {
  if (out != nullptr && Data != nullptr && shift % 8 == 0 && shift <= 56) GatherBytes(out, Data + shift / 8, Size, 8);
  else Raster1DAbstract::Get8BitRow(out, shift);
}
void Raster1D64::Set8BitRow(const u8* in, u8 shift) {
  if (in != nullptr && Data != nullptr && shift % 8 == 0 && shift <= 56) ScatterBytes(in, Data + shift / 8, Size, 8);
  else Raster1DAbstract::Set8BitRow(in, shift);
}

u32 Raster1DFloat::GetValue(u32 x) const {
  // The integer view is scaled by the row's Min and Max, so changing them changes what GetValue
  // reports for the same stored number. GetValueD returns that number unscaled.
  return Data == nullptr || x >= Size ? 0 : ScaledView(LoadFloat(Data + 4 * std::size_t{x}), Min, Max);
}
void Raster1DFloat::SetValue(u32 x, u32 value) {
  if (Data != nullptr && x < Size) StoreFloat(Data + 4 * std::size_t{x}, ToFloat(ScaledStore(value, Min, Max)));
}
double Raster1DFloat::GetValueD(u32 x) const {
  return Data == nullptr || x >= Size ? 0.0 : LoadFloat(Data + 4 * std::size_t{x});
}
void Raster1DFloat::SetValueD(u32 x, double value) {
  if (Data != nullptr && x < Size) StoreFloat(Data + 4 * std::size_t{x}, ToFloat(value));
}

u32 Raster1DDouble::GetValue(u32 x) const {
  return Data == nullptr || x >= Size ? 0 : ScaledView(LoadDouble(Data + 8 * std::size_t{x}), Min, Max);
}
void Raster1DDouble::SetValue(u32 x, u32 value) {
  // Integer writes are scaled by Min and Max too; SetValueD stores its value as given.
  if (Data != nullptr && x < Size) StoreDouble(Data + 8 * std::size_t{x}, ScaledStore(value, Min, Max));
}
double Raster1DDouble::GetValueD(u32 x) const {
  return Data == nullptr || x >= Size ? 0.0 : LoadDouble(Data + 8 * std::size_t{x});
}
void Raster1DDouble::SetValueD(u32 x, double value) {
  if (Data != nullptr && x < Size) StoreDouble(Data + 8 * std::size_t{x}, value);
}

namespace {
// Negative depths select floating-point rows. A depth not listed gives null, so callers should
// round it with RoundPlanes beforehand.
Raster1DAbstract* NewGrayRow(int planes) {
  switch (planes) {
    case 1: return new Raster1D1;
    case 2: return new Raster1D2;
    case 4: return new Raster1D4;
    case 8: return new Raster1D8;
    case 16: return new Raster1D16;
    case 24: return new Raster1D24;
    case 32: return new Raster1D32;
    case 64: return new Raster1D64;
    case -32: return new Raster1DFloat;
    case -64: return new Raster1DDouble;
    default: return nullptr;
  }
}
}  // namespace

// The caller owns the row. Null means an unsupported depth or a failed allocation; n = 0 gives a
// valid row without data.
Raster1DAbstract* MakeRaster1D(u32 n, int planes) {
  Raster1DAbstract* row = NewGrayRow(planes);
  if (row == nullptr || n == 0) return row;
  row->Allocate(n);
  if (row->Data == nullptr) {
    delete row;
    return nullptr;
  }
  return row;
}

// Rounds up to a depth that NewGrayRow knows: 5 gives 8, 12 gives 16, 33 gives 64, -16 gives -32
// and -33 gives -64. Zero and depths above 64 come back unchanged, and MakeRaster1D answers those
// with null.
int RoundPlanes(int bits) {
  if (bits == 0 || bits > 64) return bits;
  if (bits < 0) return bits >= -32 ? -32 : -64;
  for (int depth : {1, 2, 4, 8, 16, 24, 32, 64})
    if (depth >= bits) return depth;
  return 64;
}
