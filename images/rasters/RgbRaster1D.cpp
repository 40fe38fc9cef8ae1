/*
 * Reads, writes and copies colour rows whose pixels are 5-6-5 words, integer channels of 8, 16 or
 * 32 bits, or floats. Copies take the cheapest route that fits: integer rows with equal channel
 * counts convert as one block, rows of equal format copy their bytes, and the rest go pixel by
 * pixel through records shifted from one depth to the other. Channel stores check their index, so
 * a copy loop that runs past the end of this row changes nothing there. The three-channel base
 * code also serves RGBA rows, because it asks the virtual Channels, GetR, GetG and GetB for the
 * layout. The factories at the end pick the row class for a depth and give it storage.
 */
#include "images/rasters/RgbRaster1D.h"

#include <algorithm>
#include <cstring>

#include "images/rasters/RasterConvert.h"
#include "images/rasters/SampleBytes.h"

namespace {

// Moves a value between channel depths: a positive d widens and fills with zeros, a negative one
// drops low bits. With d = 8, 0xFF becomes 0xFF00; with d = -8, 0x12FF becomes 0x12.
u32 Shift(u32 v, int d) {
  // C++ leaves a shift of a 32-bit value by 32 or more undefined, so such distances give 0 here.
  if (d >= 32 || d <= -32) return 0;
  return d >= 0 ? v << d : v >> -d;
}

// Without alpha the A of the record stays as it was, for callers that go on to use only R, G and
// B.
void ShiftRecord(RgbRecord& rgb, int d, bool alpha) {
  rgb.R = Shift(rgb.R, d);
  rgb.G = Shift(rgb.G, d);
  rgb.B = Shift(rgb.B, d);
  if (alpha) rgb.A = Shift(rgb.A, d);
}

using Converter = void (*)(u8*, const u8*, u32);

// The block converter between channel depths of 8, 16 and 32 bits; null where the bytes are copied.
Converter ChannelConverter(int from, int to) {
  if (from == 8 && to == 16) return ConvertRow8To16;
  if (from == 8 && to == 32) return ConvertRow8To32;
  if (from == 16 && to == 8) return ConvertRow16To8;
  if (from == 16 && to == 32) return ConvertRow16To32;
  if (from == 32 && to == 8) return ConvertRow32To8;
  if (from == 32 && to == 16) return ConvertRow32To16;
  // Equal depths end here and BlockCopy then copies bytes; FamilyBits has already turned away
  // depths other than 8, 16 and 32.
  return nullptr;
}

// The channel depth of a row of the same family (same channel count, integer channels of 8, 16 or
// 32 bits), or 0.
int FamilyBits(const Raster1DAbstract& row, int channels) {
  if (row.Channels() != channels) return 0;
  const int bits = row.GetPlanes() / channels;
  // The product test rejects planes that do not divide evenly: a 5-6-5 row has 16 planes, 16 / 3
  // is 5, and 5 * 3 is not 16. Float rows have negative planes and fail the depth test, so neither
  // kind reaches the block converters.
  return row.GetPlanes() == bits * channels && (bits == 8 || bits == 16 || bits == 32) ? bits : 0;
}

// Converts n channel values between two rows of one family.
void BlockCopy(u8* dst, int dstBits, const u8* src, int srcBits, u64 values) {
  // The count is in channel values, not pixels: 10 RGBA pixels are 40 values.
  if (values == 0) return;
  if (Converter convert = ChannelConverter(srcBits, dstBits)) convert(dst, src, static_cast<u32>(values));
  else std::memcpy(dst, src, static_cast<std::size_t>(values * (dstBits / 8)));
}

// The top bits are repeated in the low ones, so the field can be recovered by dropping them: 16
// gives 128 | 4 = 132, and 132 >> 3 is 16 again.
u32 Expand5(u32 f) { return f << 3 | f >> 2; }
u32 Expand6(u32 f) { return f << 2 | f >> 4; }

}  // namespace

int ChannelBits(const Raster1DAbstract& row) {
  const int planes = row.GetPlanes();
  const int channels = row.Channels();
  // Division would give 5 for a 5-6-5 row, but its channels are read and written as 8-bit values,
  // so shifts must be worked out from 8.
  if (planes == 16 && channels == 3) return 8;
  return planes / (channels == 0 ? 1 : channels);
}

// ---- RgbRaster1DBase ----

void RgbRaster1DBase::SetRGB(u32 x, const RgbRecord& rgb) {
  SetChannel(3 * x, rgb.R);
  SetChannel(3 * x + 1, rgb.G);
  SetChannel(3 * x + 2, rgb.B);
}

// A is left untouched, since a three-channel row has none to give.
void RgbRaster1DBase::GetRGB(u32 x, RgbRecord* rgb) const {
  if (rgb == nullptr) return;
  rgb->R = GetR(x);
  rgb->G = GetG(x);
  rgb->B = GetB(x);
}

// The stride comes from the virtual Channels, so on an RGBA row pixel 2 starts at channel 8 and
// its A at 11 is not written.
void RgbRaster1DBase::PutRGB(u32 x, u32 r, u32 g, u32 b) {
  const u32 c = Channels();
  SetChannel(c * x, r);
  SetChannel(c * x + 1, g);
  SetChannel(c * x + 2, b);
}

void RgbRaster1DBase::FillFromGray(const Raster1DAbstract& a, const Raster1DAbstract& b) {
  const int d = ChannelBits(*this) - ChannelBits(a);
  // The distance comes from a and the samples from b. With an 8-bit a and a 16-bit row d is 8, and
  // a sample of 0x80 is stored as 0x8000 in R, G and B. Pixels beyond this row are dropped by
  // SetChannel.
  for (u32 x = std::max(Size, a.Size); x-- > 0;) {
    const u32 v = Shift(b.GetValue(x), d);
    PutRGB(x, v, v, v);
  }
}

void RgbRaster1DBase::CopyTo(Raster1DAbstract& destination) const {
  if (Data == nullptr || destination.Data == nullptr) return;
  const int sp = GetPlanes();
  const int dp = destination.GetPlanes();
  if (destination.Channels() == Channels() && dp == sp) {
    Raster1DAbstract::CopyTo(destination);
    return;
  }
  // Only the pixels both rows have are written; the rest of a longer destination keeps its
  // contents.
  const u32 count = std::min(Size, destination.Size);
  const int diff = ChannelBits(destination) - ChannelBits(*this);
  const u8 channels = destination.Channels();
  for (u32 x = count; x-- > 0;) {
    // Equal depths need no shift. Float rows report negative planes, so a depth difference with
    // one of them is no shift distance and the values pass as they are.
    if ((diff == 0 || sp < 0 || dp < 0) && (channels == 1 || channels == 3 || channels == 4)) {
      if (channels == 1) {
        // The sum is taken in 64 bits because three 32-bit channels can exceed 32 bits.
        destination.SetValue(x, static_cast<u32>((u64{GetR(x)} + GetG(x) + GetB(x)) / 3));
      } else {
        RgbRecord rgb{GetR(x), GetG(x), GetB(x), 0};
        destination.SetRGB(x, rgb);
      }
      continue;
    }
    RgbRecord rgb;
    GetRGB(x, &rgb);
    ShiftRecord(rgb, diff, false);
    destination.SetRGB(x, rgb);
  }
}

void RgbRaster1DBase::CopyFrom(const Raster1DAbstract& source) {
  if (Data == nullptr || source.Data == nullptr) return;
  const int sp = source.GetPlanes();
  const int dp = GetPlanes();
  const u32 count = std::max(Size, source.Size);
  const int diff = ChannelBits(*this) - ChannelBits(source);
  const u8 channels = source.Channels();
  // Three channels and equal planes mean the same layout on both sides, so the bytes can be copied
  // whole. Planes are negated for float rows: 5 pixels of -96 planes are 480 bits, or 60 bytes.
  if ((diff == 0 || sp < 0 || dp < 0) && channels == 3 && sp == dp) {
    const u64 bits = u64{std::min(Size, source.Size)} * static_cast<u64>(dp < 0 ? -dp : dp);
    std::memcpy(Data, source.Data, static_cast<std::size_t>((bits + 7) / 8));
    return;
  }
  // The count is the longer of the two sizes; stores past the end of this row are ignored.
  for (u32 x = count; x-- > 0;) {
    if ((diff == 0 || sp < 0 || dp < 0) && channels == 1) {
      const u32 v = source.GetValue(x);
      PutRGB(x, v, v, v);
      continue;
    }
    RgbRecord rgb;
    source.GetRGB(x, &rgb);
    // Three- and four-channel records of equal depth, or with a float row on either side, are
    // stored as read. Otherwise 8-bit values going into 16-bit channels move left by 8. The A of a
    // four-channel source is dropped by PutRGB.
    if (!(diff == 0 || sp < 0 || dp < 0) || (channels != 3 && channels != 4)) ShiftRecord(rgb, diff, false);
    PutRGB(x, rgb.R, rgb.G, rgb.B);
  }
}

// ---- RgbaRaster1DBase ----

void RgbaRaster1DBase::SetRGB(u32 x, const RgbRecord& rgb) {
  SetChannel(4 * x, rgb.R);
  SetChannel(4 * x + 1, rgb.G);
  SetChannel(4 * x + 2, rgb.B);
  SetChannel(4 * x + 3, rgb.A);
}

void RgbaRaster1DBase::GetRGB(u32 x, RgbRecord* rgb) const {
  if (rgb == nullptr) return;
  rgb->R = GetR(x);
  rgb->G = GetG(x);
  rgb->B = GetB(x);
  rgb->A = GetA(x);
}

void RgbaRaster1DBase::CopyFrom(const Raster1DAbstract& source) {
  if (Data == nullptr || source.Data == nullptr) return;
  // The three-channel route writes through PutRGB or not at all to A, so this row's A values
  // survive a copy from a source without them.
  if (source.Channels() != 4) {
    RgbRaster1DBase::CopyFrom(source);
    return;
  }
  const int sp = source.GetPlanes();
  const int dp = GetPlanes();
  if (sp == dp) {
    Raster1DAbstract::CopyFrom(source);
    return;
  }
  // Depths are compared per channel: from 32 planes to 64 the distance is 16 - 8 = 8, applied to A
  // as well.
  const int diff = sp < 0 || dp < 0 ? 0 : dp / 4 - sp / 4;
  for (u32 x = Size; x-- > 0;) {
    RgbRecord rgb;
    source.GetRGB(x, &rgb);
    ShiftRecord(rgb, diff, true);
    SetRGB(x, rgb);
  }
}

void RgbaRaster1DBase::CopyTo(Raster1DAbstract& destination) const {
  if (Data == nullptr || destination.Data == nullptr) return;
  if (destination.Channels() != 4) {
    RgbRaster1DBase::CopyTo(destination);
    return;
  }
  const int sp = GetPlanes();
  const int dp = destination.GetPlanes();
  if (sp == dp) {
    Raster1DAbstract::CopyTo(destination);
    return;
  }
  const int diff = sp < 0 || dp < 0 ? 0 : dp / 4 - sp / 4;
  // Runs over the whole destination, unlike the three-channel CopyTo. Pixels past the end of this
  // row read as 0 in all four channels, so a longer destination gets a zeroed tail.
  for (u32 x = destination.Size; x-- > 0;) {
    RgbRecord rgb;
    GetRGB(x, &rgb);
    ShiftRecord(rgb, diff, true);
    destination.SetRGB(x, rgb);
  }
}

// ---- RgbRaster1D565 ----

u32 RgbRaster1D565::GetValue(u32 x) const {
  if (Data == nullptr || x >= Size) return 0;
  const u32 w = LoadLE16(Data + 2 * std::size_t{x});
  // The word 0x8410 holds the fields 16, 32 and 16, which expand to 132, 130 and 132 and pack as
  // 0x848284.
  return Expand5(w >> 11) | Expand6((w >> 5) & 63) << 8 | Expand5(w & 31) << 16;
}

void RgbRaster1D565::SetValue(u32 x, u32 value) {
  if (Data == nullptr || x >= Size) return;
  const u32 r = value & 255, g = (value >> 8) & 255, b = (value >> 16) & 255;
  // The low bits of each byte are cut off, not rounded: 135 and 128 both store 16 in R.
  StoreLE16(Data + 2 * std::size_t{x}, (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

void RgbRaster1D565::SetRGB(u32 x, const RgbRecord& rgb) {
  // Masking keeps a channel above 255 from spilling into its neighbour in the packed value.
  SetValue(x, (rgb.R & 255) | (rgb.G & 255) << 8 | (rgb.B & 255) << 16);
}

void RgbRaster1D565::GetRGB(u32 x, RgbRecord* rgb) const {
  if (rgb == nullptr) return;
  if (Data == nullptr || x >= Size) {
    *rgb = RgbRecord{};
    return;
  }
  const u32 v = GetValue(x);
  *rgb = RgbRecord{v & 255, (v >> 8) & 255, (v >> 16) & 255, 0};
}

u32 RgbRaster1D565::GetChannel(u32 index) const {
  const u32 x = index / 3;
  if (Data == nullptr || x >= Size) return 0;
  return (GetValue(x) >> (8 * (index % 3))) & 255;
}

void RgbRaster1D565::SetChannel(u32 index, u32 value) {
  const u32 x = index / 3;
  if (Data == nullptr || x >= Size) return;
  const unsigned shift = 8 * (index % 3);
  // A channel shares its word with the other two, so the pixel is read, changed and written back.
  // The others are unharmed, because expanding a field and cutting it again gives the same bits.
  SetValue(x, (GetValue(x) & ~(255u << shift)) | (value & 255) << shift);
}

// ---- integer channel rows ----

template <class Base, int Bits>
u32 IntChannelRow<Base, Bits>::GetChannel(u32 index) const {
  // The bound is computed in 64 bits, since the pixel count times 3 or 4 may not fit in 32.
  if (this->Data == nullptr || u64{index} >= u64{this->Size} * ChannelCount) return 0;
  const u8* p = this->Data + std::size_t{index} * (Bits / 8);
  if constexpr (Bits == 8) return *p;
  if constexpr (Bits == 16) return LoadLE16(p);
  if constexpr (Bits == 32) return LoadLE32(p);
}

template <class Base, int Bits>
void IntChannelRow<Base, Bits>::SetChannel(u32 index, u32 value) {
  if (this->Data == nullptr || u64{index} >= u64{this->Size} * ChannelCount) return;
  u8* p = this->Data + std::size_t{index} * (Bits / 8);
  if constexpr (Bits == 8) *p = static_cast<u8>(value);
  if constexpr (Bits == 16) StoreLE16(p, value);
  if constexpr (Bits == 32) StoreLE32(p, value);
}

template <class Base, int Bits>
u32 IntChannelRow<Base, Bits>::GetValue(u32 x) const {
  if (this->Data == nullptr || x >= this->Size) return 0;
  u32 v = 0;
  // Only the top 8 bits of a channel reach the packed view: 0x1234 in a 16-bit row gives 0x12.
  for (int c = 0; c < ChannelCount; ++c) v |= (GetChannel(ChannelCount * x + c) >> (Bits - 8)) << (8 * c);
  return v;
}

// Gives the same values as GetValue for each pixel, but walks the storage with one pointer instead
// of checking every channel. The output must have room for Size values.
template <class Base, int Bits>
void IntChannelRow<Base, Bits>::GetValues(u32* out) const {
  if (this->Data == nullptr) {
    std::fill_n(out, this->Size, 0u);
    return;
  }
  const u8* p = this->Data;
  for (u32 x = 0; x < this->Size; ++x) {
    u32 v = 0;
    for (int c = 0; c < ChannelCount; ++c, p += Bits / 8) {
      u32 channel = *p;
      if constexpr (Bits == 16) channel = LoadLE16(p);
      if constexpr (Bits == 32) channel = LoadLE32(p);
      v |= (channel >> (Bits - 8)) << (8 * c);
    }
    out[x] = v;
  }
}

template <class Base, int Bits>
void IntChannelRow<Base, Bits>::SetValue(u32 x, u32 value) {
  if (this->Data == nullptr || x >= this->Size) return;
  // Repeating the byte fills the whole depth, so full scale stays full: 255 * 0x101 is 0xFFFF and
  // 0x80 becomes 0x8080. GetValue then returns the byte that was set.
  constexpr u32 replicate = Bits == 8 ? 1 : Bits == 16 ? 0x101 : 0x01010101;
  for (int c = 0; c < ChannelCount; ++c) SetChannel(ChannelCount * x + c, ((value >> (8 * c)) & 255) * replicate);
}

template <class Base, int Bits>
void IntChannelRow<Base, Bits>::CopyFrom(const Raster1DAbstract& source) {
  const int from = FamilyBits(source, ChannelCount);
  // The block route reads as many pixels as this row holds, so a shorter source must go through
  // the base class, where reads are made pixel by pixel.
  if (from != 0 && this->Data != nullptr && source.Data != nullptr && source.Size >= this->Size) {
    BlockCopy(this->Data, Bits, source.Data, from, u64{this->Size} * ChannelCount);
    return;
  }
  Base::CopyFrom(source);
}

template <class Base, int Bits>
void IntChannelRow<Base, Bits>::CopyTo(Raster1DAbstract& destination) const {
  // RGB rows of 8 and 16 bits widen by the general route (a plain shift); the others by blocks.
  const int to = FamilyBits(destination, ChannelCount);
  // The destination sets the length of the block, so this row must be at least as long or the
  // conversion would read past its storage.
  if ((ChannelCount == 4 || Bits == 32) && to != 0 && this->Data != nullptr && destination.Data != nullptr &&
      this->Size >= destination.Size) {
    BlockCopy(destination.Data, to, this->Data, Bits, u64{destination.Size} * ChannelCount);
    return;
  }
  Base::CopyTo(destination);
}

template <class Base, int Bits>
void IntChannelRow<Base, Bits>::Get8BitRow(u8* out, u8 shift) const {
  if constexpr (Bits == 8) {
    // The shift names a channel by its place in the packed value: 16 is B, which starts at byte 2
    // and recurs every ChannelCount bytes. A shift of 24 on a three-channel row, or one off a byte
    // boundary, takes the general route.
    if (out != nullptr && this->Data != nullptr && shift % 8 == 0 && shift / 8 < ChannelCount) {
      GatherBytes(out, this->Data + shift / 8, this->Size, ChannelCount);
      return;
    }
  }
  Raster1DAbstract::Get8BitRow(out, shift);
}

template <class Base, int Bits>
void IntChannelRow<Base, Bits>::Set8BitRow(const u8* in, u8 shift) {
  if constexpr (Bits == 8) {
    // The same channel test as in Get8BitRow; the bytes of the other channels are left alone.
    if (in != nullptr && this->Data != nullptr && shift % 8 == 0 && shift / 8 < ChannelCount) {
      ScatterBytes(in, this->Data + shift / 8, this->Size, ChannelCount);
      return;
    }
  }
  Raster1DAbstract::Set8BitRow(in, shift);
}

// The member bodies are in this source file, so each combination used elsewhere has to be
// instantiated here; a new depth needs its own line.
template class IntChannelRow<RgbRaster1DBase, 8>;
template class IntChannelRow<RgbRaster1DBase, 16>;
template class IntChannelRow<RgbRaster1DBase, 32>;
template class IntChannelRow<RgbaRaster1DBase, 8>;
template class IntChannelRow<RgbaRaster1DBase, 16>;
template class IntChannelRow<RgbaRaster1DBase, 32>;

// ---- float channel rows ----

template <class Base>
float FloatChannelRow<Base>::Stored(u32 index) const {
  if (this->Data == nullptr || u64{index} >= u64{this->Size} * ChannelCount) return 0.0f;
  return LoadFloat(this->Data + 4 * std::size_t{index});
}

template <class Base>
void FloatChannelRow<Base>::Store(u32 index, double value) {
  if (this->Data == nullptr || u64{index} >= u64{this->Size} * ChannelCount) return;
  // A double beyond single precision is stored as an infinity of its sign.
  StoreFloat(this->Data + 4 * std::size_t{index}, ToFloat(value));
}

template <class Base>
u32 FloatChannelRow<Base>::GetChannel(u32 index) const {
  // The view is (stored - Min) * (Max - Min), truncated: with Min 0 and Max 255, a stored 0.5
  // gives 127.
  return ScaledView(Stored(index), Min, Max);
}

template <class Base>
void FloatChannelRow<Base>::SetChannel(u32 index, u32 value) {
  // Divides by the range instead: with Min 0 and Max 255, 51 is stored as 0.2. An empty range
  // stores Min and so avoids a division by zero.
  Store(index, ScaledStore(value, Min, Max));
}

template <class Base>
u32 FloatChannelRow<Base>::GetValue(u32 x) const {
  if (this->Data == nullptr || x >= this->Size) return 0;
  u32 v = 0;
  // Takes the low 8 bits of the scaled view, where integer rows take the top 8 of the channel.
  for (int c = 0; c < ChannelCount; ++c) v |= (GetChannel(ChannelCount * x + c) & 255) << (8 * c);
  return v;
}

template <class Base>
void FloatChannelRow<Base>::SetValue(u32 x, u32 value) {
  if (this->Data == nullptr || x >= this->Size) return;
  for (int c = 0; c < ChannelCount; ++c) SetChannel(ChannelCount * x + c, (value >> (8 * c)) & 255);
}

template <class Base>
double FloatChannelRow<Base>::GetValueD(u32 x) const {
  if (this->Data == nullptr || x >= this->Size) return 0.0;
  const u32 i = ChannelCount * x;
  // Works on the stored values without Min and Max, and leaves the A of an RGBA row out of the
  // mean.
  return (double{Stored(i)} + Stored(i + 1) + Stored(i + 2)) / 3.0;
}

template <class Base>
void FloatChannelRow<Base>::SetValueD(u32 x, double value) {
  if (this->Data == nullptr || x >= this->Size) return;
  // The loop stops at 3 for RGBA rows too, so A keeps its value.
  for (int c = 0; c < 3; ++c) Store(ChannelCount * x + c, value);
}

template class FloatChannelRow<RgbRaster1DBase>;
template class FloatChannelRow<RgbaRaster1DBase>;

void RgbaRaster1DFloat::GetRGB(u32 x, RgbRecord* rgb) const {
  if (rgb == nullptr) return;
  // Min and Max play no part; the fraction is cut off, so a stored 200.9 reads as 200.
  rgb->R = TruncLow32(Stored(4 * x));
  rgb->G = TruncLow32(Stored(4 * x + 1));
  rgb->B = TruncLow32(Stored(4 * x + 2));
  rgb->A = TruncLow32(Stored(4 * x + 3));
}

void RgbaRaster1DFloat::SetRGB(u32 x, const RgbRecord& rgb) {
  Store(4 * x, rgb.R);
  Store(4 * x + 1, rgb.G);
  Store(4 * x + 2, rgb.B);
  Store(4 * x + 3, rgb.A);
}

// ---- factories ----

namespace {
// Takes ownership of the row: when the storage cannot be had, the row is deleted and null
// returned. For n = 0 the row comes back without an allocation, so callers can fill it later.
template <class Row>
Row* WithStorage(Row* row, u32 n) {
  if (row == nullptr || n == 0) return row;
  row->Allocate(n);
  if (row->Data == nullptr) {
    delete row;
    return nullptr;
  }
  return row;
}
}  // namespace

// The caller owns the row returned. The depth is checked before anything is created, so an unknown
// one costs no allocation.
RgbRaster1DBase* MakeRgbRaster1D(u32 n, int channelBits) {
  RgbRaster1DBase* row = nullptr;
  switch (channelBits) {
    case 5: row = new RgbRaster1D565; break;
    case 8: row = new RgbRaster1D8; break;
    case 16: row = new RgbRaster1D16; break;
    case 32: row = new RgbRaster1D32; break;
    case -32: row = new RgbRaster1DFloat; break;
    default: return nullptr;
  }
  return WithStorage(row, n);
}

RgbaRaster1DBase* MakeRgbaRaster1D(u32 n, int channelBits) {
  RgbaRaster1DBase* row = nullptr;
  switch (channelBits) {
    case 8: row = new RgbaRaster1D8; break;
    case 16: row = new RgbaRaster1D16; break;
    case 32: row = new RgbaRaster1D32; break;
    case -32: row = new RgbaRaster1DFloat; break;
    default: return nullptr;
  }
  return WithStorage(row, n);
}
