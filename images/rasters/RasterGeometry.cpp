#include "images/rasters/RasterGeometry.h"

#include <utility>

#include "images/rasters/RasterConvert.h"

namespace {

void ReverseStorage(u8* data, u32 n, int planes) {
  switch (planes < 0 ? -planes : planes) {
    case 1: ReverseRow1(data, n); break;
    case 2: ReverseRow2(data, n); break;
    case 4: ReverseRow4(data, n); break;
    case 8: ReverseRow8(data, n); break;
    case 16: ReverseRow16(data, n); break;
    case 24: ReverseRow24(data, n); break;
    case 32: ReverseRow32(data, n); break;
    case 64: ReverseRow64(data, n); break;
    default: ReverseSampleGroups(data, n, static_cast<u8>(planes < 0 ? -planes : planes)); break;
  }
}

}  // namespace

void FlipRowsVertical(Raster2DBase* raster) {
  if (raster == nullptr || raster->RowTable() == nullptr) return;
  u8** table = raster->RowTable();
  for (u32 i = 0, j = raster->RowCount() - 1; i < j; ++i, --j) std::swap(table[i], table[j]);
}

void MirrorRows(Raster2DBase* raster) {
  if (raster == nullptr || raster->RowTable() == nullptr) return;
  const int planes = raster->GetPlanes();
  const u32 n = raster->GetSize();
  for (u32 y = 0; y < raster->RowCount(); ++y) ReverseStorage(raster->GetRowData(y), n, planes);
}

void MirrorRow(Raster1DAbstract* row) {
  if (row == nullptr || row->Data == nullptr) return;
  ReverseStorage(row->Data, row->Size, row->GetPlanes());
}

Raster2DBase* RotateRaster90(Raster2DBase* source) {
  if (source == nullptr || source->RowTable() == nullptr || source->RowCount() == 0 || source->GetSize() == 0)
    return nullptr;
  const int planes = source->GetPlanes();
  const u8 channels = source->Channels();
  const u32 width = source->GetSize();
  const u32 height = source->RowCount();
  Raster2DBase* result = nullptr;
  switch (channels) {
    case 1: result = MakeRaster2D(height, width, planes); break;
    case 3: result = MakeRgbRaster2D(height, width, planes / 3); break;
    case 4: result = MakeRgbaRaster2D(height, width, planes / 4); break;
    default: return nullptr;
  }
  if (result == nullptr) return nullptr;
  if (result->RowTable() == nullptr) {
    delete result;
    return nullptr;
  }
  for (u32 y = 0; y < height; ++y) {
    Raster1DAbstract* row = source->GetRowRaster(y);
    for (u32 x = width; x-- > 0;) {
      if (channels == 1 && planes > -32) {
        result->SetValue2D(y, x, row->GetValue(x));
      } else if (channels == 1) {
        result->SetValue2DD(y, x, row->GetValueD(x));
      } else {
        RgbRecord rgb;
        row->GetRGB(x, &rgb);
        result->SetRGB2D(y, x, rgb);
      }
    }
  }
  return result;
}
