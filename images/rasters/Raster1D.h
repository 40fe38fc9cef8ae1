#pragma once
// Raster rows: one line of samples of one depth. Raster1DAbstract is the base of every sample
// container of the image library (gray and colour rows, two-dimensional rasters, palettes); the
// classes below it reach it through virtual inheritance, so that an object built on several of them
// holds one row part.
//
// The depth of a row is its planes value: 1, 2, 4, 8, 16, 24, 32 or 64 bits of unsigned samples,
// -32 for single and -64 for double precision; colour rows give the bits of a whole pixel. The
// storage takes (Size * |planes| + 7) / 8 bytes, multi-byte samples least significant byte first.
#include "utils/typedfs.h"

struct RgbRecord {
  u32 R = 0;
  u32 G = 0;
  u32 B = 0;
  u32 A = 0;
};

class Raster1DAbstract {
 public:
  Raster1DAbstract() = default;
  Raster1DAbstract(const Raster1DAbstract&) = delete;
  Raster1DAbstract& operator=(const Raster1DAbstract&) = delete;

  virtual ~Raster1DAbstract();
  // Storage for n samples, cleared; kept as it is when the row already holds n samples. Data stays
  // null when the storage cannot be had or exceeds the raster limit.
  virtual void Allocate(u32 n);
  virtual void Cleanup();
  virtual void FreeRow();
  virtual void Erase();
  virtual u32 GetValue(u32 x) const;
  // GetValue of every sample of the row, into out (Size values): one call a row for the loops over
  // all pixels.
  virtual void GetValues(u32* out) const;
  virtual double GetValueD(u32 x) const;
  virtual void SetValue(u32 x, u32 value) = 0;
  virtual void SetValueD(u32 x, double value);
  virtual void SetRGB(u32 x, const RgbRecord& rgb);
  virtual void GetRGB(u32 x, RgbRecord* rgb) const;
  virtual int GetPlanes() const;
  virtual u32 GetSize() const;
  virtual u8 Channels() const;
  // Into a row of another depth: equal depths copy bytes, wider ones take a plain left shift.
  virtual void CopyTo(Raster1DAbstract& destination) const;
  // From a row of another depth: wider samples take the source bits replicated (15 of 4 bits is
  // 255 of 8), colour sources become the mean of their channels.
  virtual void CopyFrom(const Raster1DAbstract& source);
  virtual void GetBitPlane(u8* out, u8 plane) const;
  virtual void SetBitPlane(const u8* in, u8 plane);
  virtual void Get8BitRow(u8* out, u8 shift) const;
  virtual void Set8BitRow(const u8* in, u8 shift);
  virtual i32 Reserved();
  // Rows have no palette: the call is reported.
  virtual void SetPalette();

  // Frees Data unless it is external; Data null and Size 0 in every case.
  void ReleaseData();
  u8* GetData() const { return Data; }
  // Bytes of the storage: (Size * |planes| + 7) / 8.
  u64 ByteCount() const;

  i32 UsageCount = 0;
  u8 ExternalData = 0;
  u32 Size = 0;
  u8* Data = nullptr;
};

// Gray rows. An index at or beyond Size, or a row without storage, reads 0 and ignores writes.
class Raster1D1 : public virtual Raster1DAbstract {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;  // any non-zero value stores 1
  int GetPlanes() const override { return 1; }
};

class Raster1D2 : public virtual Raster1DAbstract {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;  // above 3 stores 3
  int GetPlanes() const override { return 2; }
};

class Raster1D4 : public virtual Raster1DAbstract {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;  // the low 4 bits
  int GetPlanes() const override { return 4; }
};

class Raster1D8 : public virtual Raster1DAbstract {
 public:
  Raster1D8() = default;
  explicit Raster1D8(u32 n);
  u32 GetValue(u32 x) const override;
  void GetValues(u32* out) const override;
  void SetValue(u32 x, u32 value) override;  // above 255 stores 255
  int GetPlanes() const override { return 8; }
};

class Raster1D16 : public virtual Raster1DAbstract {
 public:
  Raster1D16() = default;
  explicit Raster1D16(u32 n);
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;
  int GetPlanes() const override { return 16; }
};

class Raster1D24 : public virtual Raster1DAbstract {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;
  int GetPlanes() const override { return 24; }
  void Get8BitRow(u8* out, u8 shift) const override;
  void Set8BitRow(const u8* in, u8 shift) override;
};

class Raster1D32 : public virtual Raster1DAbstract {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;
  void SetValueD(u32 x, double value) override;
  int GetPlanes() const override { return 32; }
  void Get8BitRow(u8* out, u8 shift) const override;
  void Set8BitRow(const u8* in, u8 shift) override;
};

// The integer view is the upper half of the 64-bit sample; the double view is all of it.
class Raster1D64 : public virtual Raster1DAbstract {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;  // the value in both halves
  double GetValueD(u32 x) const override;
  void SetValueD(u32 x, double value) override;
  int GetPlanes() const override { return 64; }
  void GetBitPlane(u8* out, u8 plane) const override;
  void SetBitPlane(const u8* in, u8 plane) override;
  void Get8BitRow(u8* out, u8 shift) const override;
  void Set8BitRow(const u8* in, u8 shift) override;
};

// Floating samples with a value range: the integer view is (d - Min) * (Max - Min), an integer
// stored becomes Min + v / (Max - Min). With Max = Min the integer view is 0 and stores give Min.
class Raster1DFloat : public virtual Raster1D32 {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;
  double GetValueD(u32 x) const override;
  void SetValueD(u32 x, double value) override;
  int GetPlanes() const override { return -32; }

  float Min = 0.0f;
  float Max = 1.0f;
};

class Raster1DDouble : public virtual Raster1D64 {
 public:
  u32 GetValue(u32 x) const override;
  void SetValue(u32 x, u32 value) override;
  double GetValueD(u32 x) const override;
  void SetValueD(u32 x, double value) override;
  int GetPlanes() const override { return -64; }

  double Min = 0.0;
  double Max = 1.0;
};

// A gray row of n samples at a depth of 1, 2, 4, 8, 16, 24, 32, 64, -32 or -64; null for any other
// depth or when the storage cannot be had. n = 0 gives a row without storage.
Raster1DAbstract* MakeRaster1D(u32 n, int planes);
// The smallest supported depth not below the request; 0 stays 0, above 64 stays as it is,
// negative requests give -32 or -64.
int RoundPlanes(int bits);
