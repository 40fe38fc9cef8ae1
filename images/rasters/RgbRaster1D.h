#pragma once
// Colour rows: three channels (R, G, B) or four (R, G, B, A; the fourth holds 255 - alpha where the
// library stores pictures). The channels of a row form one flat sequence: channel index k = pixel x
// times the channel count plus the channel number. Every pixel has three views: the integer view
// packs 8 bits a channel as R | G << 8 | B << 16 (| A << 24) whatever the depth; the record view
// (GetRGB, SetRGB) and the channel view give each channel at the row's own depth.
#include <type_traits>

#include "images/rasters/Raster1D.h"

class RgbRaster1DBase : public virtual Raster1DAbstract {
 public:
  void SetRGB(u32 x, const RgbRecord& rgb) override;
  void GetRGB(u32 x, RgbRecord* rgb) const override;
  u8 Channels() const override { return 3; }
  void CopyTo(Raster1DAbstract& destination) const override;
  void CopyFrom(const Raster1DAbstract& source) override;

  // The channel interface.
  virtual u32 GetChannel(u32 index) const = 0;
  virtual void SetChannel(u32 index, u32 value) = 0;
  // Every pixel's R, G and B from b's samples, shifted by this row's channel bits less a's.
  virtual void FillFromGray(const Raster1DAbstract& a, const Raster1DAbstract& b);
  virtual u32 GetR(u32 x) const { return GetChannel(3 * x); }
  virtual u32 GetG(u32 x) const { return GetChannel(3 * x + 1); }
  virtual u32 GetB(u32 x) const { return GetChannel(3 * x + 2); }
  void SetR(u32 x, u32 value) { SetChannel(3 * x, value); }
  void SetG(u32 x, u32 value) { SetChannel(3 * x + 1, value); }
  void SetB(u32 x, u32 value) { SetChannel(3 * x + 2, value); }

 protected:
  // R, G and B of pixel x at this row's channel positions; an RGBA row keeps its A.
  void PutRGB(u32 x, u32 r, u32 g, u32 b);
};

class RgbaRaster1DBase : public virtual RgbRaster1DBase {
 public:
  u32 GetR(u32 x) const override { return GetChannel(4 * x); }
  u32 GetG(u32 x) const override { return GetChannel(4 * x + 1); }
  u32 GetB(u32 x) const override { return GetChannel(4 * x + 2); }
  void SetRGB(u32 x, const RgbRecord& rgb) override;
  void GetRGB(u32 x, RgbRecord* rgb) const override;
  u8 Channels() const override { return 4; }
  void CopyTo(Raster1DAbstract& destination) const override;
  void CopyFrom(const Raster1DAbstract& source) override;

  u32 GetA(u32 x) const { return GetChannel(4 * x + 3); }
  void SetR(u32 x, u32 value) { SetChannel(4 * x, value); }
  void SetG(u32 x, u32 value) { SetChannel(4 * x + 1, value); }
  void SetB(u32 x, u32 value) { SetChannel(4 * x + 2, value); }
  void SetA(u32 x, u32 value) { SetChannel(4 * x + 3, value); }
};

// One 16-bit word a pixel: R in bits 15-11, G in 10-5, B in 4-0. Channels read as 8-bit values
// with their bits replicated (31 and 63 give 255), so that white stays white.
class RgbRaster1D565 : public virtual RgbRaster1DBase, public virtual Raster1D16 {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;
  void SetRGB(u32 x, const RgbRecord& rgb) override;
  void GetRGB(u32 x, RgbRecord* rgb) const override;
  u32 GetChannel(u32 index) const override;
  void SetChannel(u32 index, u32 value) override;
};

// Integer channels of 8, 16 or 32 bits, three or four to a pixel.
template <class Base, int Bits>
class IntChannelRow : public virtual Base {
 public:
  static constexpr int ChannelCount = std::is_same_v<Base, RgbaRaster1DBase> ? 4 : 3;
  u32 GetValue(u32 x) const override;
  void GetValues(u32* out) const override;
  void SetValue(u32 x, u32 value) override;
  int GetPlanes() const override { return Bits * ChannelCount; }
  u32 GetChannel(u32 index) const override;
  void SetChannel(u32 index, u32 value) override;
  void CopyTo(Raster1DAbstract& destination) const override;
  void CopyFrom(const Raster1DAbstract& source) override;
  void Get8BitRow(u8* out, u8 shift) const override;
  void Set8BitRow(const u8* in, u8 shift) override;
};

// Single-precision channels with a value range, as Raster1DFloat.
template <class Base>
class FloatChannelRow : public virtual Base {
 public:
  static constexpr int ChannelCount = std::is_same_v<Base, RgbaRaster1DBase> ? 4 : 3;
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;
  double GetValueD(u32 x) const override;  // the mean of the stored R, G and B
  void SetValueD(u32 x, double value) override;  // stored in R, G and B
  int GetPlanes() const override { return -32 * ChannelCount; }
  u32 GetChannel(u32 index) const override;
  void SetChannel(u32 index, u32 value) override;

  float Min = 0.0f;
  float Max = 1.0f;

 protected:
  float Stored(u32 index) const;
  void Store(u32 index, double value);
};

class RgbRaster1D8 : public IntChannelRow<RgbRaster1DBase, 8> {};
class RgbRaster1D16 : public IntChannelRow<RgbRaster1DBase, 16> {};
class RgbRaster1D32 : public IntChannelRow<RgbRaster1DBase, 32> {};
class RgbRaster1DFloat : public FloatChannelRow<RgbRaster1DBase> {};
class RgbaRaster1D8 : public IntChannelRow<RgbaRaster1DBase, 8> {};
class RgbaRaster1D16 : public IntChannelRow<RgbaRaster1DBase, 16> {};
class RgbaRaster1D32 : public IntChannelRow<RgbaRaster1DBase, 32> {};
// The record view of RGBA float rows carries the stored values unscaled.
class RgbaRaster1DFloat : public FloatChannelRow<RgbaRaster1DBase> {
 public:
  void SetRGB(u32 x, const RgbRecord& rgb) override;
  void GetRGB(u32 x, RgbRecord* rgb) const override;
};

// Rows of n pixels at 5 (5-6-5), 8, 16, 32 or -32 bits a channel; RGBA rows at 8, 16, 32 or -32.
// Null for other depths or when the storage cannot be had.
RgbRaster1DBase* MakeRgbRaster1D(u32 n, int channelBits);
RgbaRaster1DBase* MakeRgbaRaster1D(u32 n, int channelBits);

// Bits a channel of a row for colour conversions: planes / channels, with 5-6-5 counting as 8.
int ChannelBits(const Raster1DAbstract& row);
