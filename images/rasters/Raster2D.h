#pragma once
// Two-dimensional rasters: a table of rows, each of (width * |planes| + 7) / 8 bytes, all in one block. A raster is
// itself a row object (the cursor row): to work on line y it points its Data at row y and applies
// the row operations of its depth class, so no sample code is written twice. The cursor moves with
// every access; code that needs two lines at once uses a second raster or row.
#include "images/rasters/Raster1D.h"
#include "images/rasters/RgbRaster1D.h"

class Raster2DBase : public virtual Raster1DAbstract {
 public:
  ~Raster2DBase() override;
  // Height rows of width samples, every byte cleared; kept as they are when the size is unchanged.
  // A failed or over-limit allocation leaves the raster without rows.
  virtual void Allocate2D(u32 width, u32 height);
  // Frees every row and the table (only forgets them when the storage is external).
  virtual void FreeRows();
  void Cleanup() override { FreeRows(); }
  void Erase() override { EraseRows(); }
  void EraseRows();

  // The cursor row pointed at row y, or null when there is no such row.
  Raster1DAbstract* GetRowRaster(u32 y);
  u32 GetValue2D(u32 x, u32 y);
  double GetValue2DD(u32 x, u32 y);
  void SetValue2D(u32 x, u32 y, u32 value);
  void SetValue2DD(u32 x, u32 y, double value);
  void GetRGB2D(u32 x, u32 y, RgbRecord* rgb);
  void SetRGB2D(u32 x, u32 y, const RgbRecord& rgb);
  // Converts line y into a row of any depth, or a row of any depth into line y.
  void CopyRowTo(u32 y, Raster1DAbstract& row);
  void CopyRowFrom(u32 y, const Raster1DAbstract& row);
  u32 RowCount() const { return rowCount_; }
  // Row y's storage without selecting it; null when there is no such row.
  u8* GetRowData(u32 y) const { return y < rowCount_ ? rowTable_[y] : nullptr; }
  // The table itself, for the geometry that reorders rows by exchanging entries.
  u8** RowTable() const { return rowTable_; }

 protected:
  bool SelectRow(u32 y) {
    if (y >= rowCount_) return false;
    Data = rowTable_[y];
    return true;
  }

 private:
  u32 rowCount_ = 0;
  u8** rowTable_ = nullptr;
  u8* rowBlock_ = nullptr;  // the storage of every row; rowTable_ points into it
};

class RgbRaster2DBase : public virtual Raster2DBase, public virtual RgbRaster1DBase {
 public:
  RgbRaster1DBase* GetRowRaster(u32 y) { return SelectRow(y) ? this : nullptr; }
  virtual u32 GetChannel2D(u32 index, u32 y);
  virtual void SetChannel2D(u32 index, u32 y, u32 value);
  u32 GetR2D(u32 x, u32 y) { return GetChannel2D(3 * x, y); }
  u32 GetG2D(u32 x, u32 y) { return GetChannel2D(3 * x + 1, y); }
  u32 GetB2D(u32 x, u32 y) { return GetChannel2D(3 * x + 2, y); }
  void SetR2D(u32 x, u32 y, u32 value) { SetChannel2D(3 * x, y, value); }
  void SetG2D(u32 x, u32 y, u32 value) { SetChannel2D(3 * x + 1, y, value); }
  void SetB2D(u32 x, u32 y, u32 value) { SetChannel2D(3 * x + 2, y, value); }
};

class RgbaRaster2DBase : public virtual RgbRaster2DBase, public virtual RgbaRaster1DBase {
 public:
  u32 GetChannel2D(u32 index, u32 y) override;
  void SetChannel2D(u32 index, u32 y, u32 value) override;
  u32 GetR2D(u32 x, u32 y) { return GetChannel2D(4 * x, y); }
  u32 GetG2D(u32 x, u32 y) { return GetChannel2D(4 * x + 1, y); }
  u32 GetB2D(u32 x, u32 y) { return GetChannel2D(4 * x + 2, y); }
  u32 GetA2D(u32 x, u32 y) { return GetChannel2D(4 * x + 3, y); }
  void SetR2D(u32 x, u32 y, u32 value) { SetChannel2D(4 * x, y, value); }
  void SetG2D(u32 x, u32 y, u32 value) { SetChannel2D(4 * x + 1, y, value); }
  void SetB2D(u32 x, u32 y, u32 value) { SetChannel2D(4 * x + 2, y, value); }
  void SetA2D(u32 x, u32 y, u32 value) { SetChannel2D(4 * x + 3, y, value); }
};

class Raster2D1 : public Raster1D1, public virtual Raster2DBase {};
class Raster2D2 : public Raster1D2, public virtual Raster2DBase {};
class Raster2D4 : public Raster1D4, public virtual Raster2DBase {};
class Raster2D8 : public Raster1D8, public virtual Raster2DBase {};
class Raster2D16 : public Raster1D16, public virtual Raster2DBase {};
class Raster2D24 : public Raster1D24, public virtual Raster2DBase {};
class Raster2D32 : public Raster1D32, public virtual Raster2DBase {};
class Raster2D64 : public Raster1D64, public virtual Raster2DBase {};
class Raster2DFloat : public Raster1DFloat, public virtual Raster2DBase {};
class Raster2DDouble : public Raster1DDouble, public virtual Raster2DBase {};
class RgbRaster2D565 : public RgbRaster1D565, public virtual RgbRaster2DBase {};
class RgbRaster2D8 : public RgbRaster1D8, public virtual RgbRaster2DBase {};
class RgbRaster2D16 : public RgbRaster1D16, public virtual RgbRaster2DBase {};
class RgbRaster2D32 : public RgbRaster1D32, public virtual RgbRaster2DBase {};
class RgbRaster2DFloat : public RgbRaster1DFloat, public virtual RgbRaster2DBase {};
class RgbaRaster2D8 : public RgbaRaster1D8, public virtual RgbaRaster2DBase {};
class RgbaRaster2D16 : public RgbaRaster1D16, public virtual RgbaRaster2DBase {};
class RgbaRaster2D32 : public RgbaRaster1D32, public virtual RgbaRaster2DBase {};
class RgbaRaster2DFloat : public RgbaRaster1DFloat, public virtual RgbaRaster2DBase {};

// Gray rasters of planes 1, 2, 4, 8, 16, 24, 32, 64, -32, -64; RGB of 5 (5-6-5), 8, 16, 32, -32
// bits a channel; RGBA of 8, 16, 32, -32. Rows are made when both sizes are non-zero; null for other
// codes, when memory runs out or when the raster would pass the raster limit.
Raster2DBase* MakeRaster2D(u32 width, u32 height, int planes);
RgbRaster2DBase* MakeRgbRaster2D(u32 width, u32 height, int channelBits);
RgbaRaster2DBase* MakeRgbaRaster2D(u32 width, u32 height, int channelBits);
