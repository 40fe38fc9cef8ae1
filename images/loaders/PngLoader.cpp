#include "images/loaders/PngLoader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"

namespace {

// libpng reports through these: errors jump back to the loader, warnings are dropped, because
// picture loaders print nothing.
[[noreturn]] void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Everything the decoding touches lives here, outside the frame that setjmp returns to.
struct PngRead {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  Raster2DBase* raster = nullptr;
  Raster2DBase* row = nullptr;  // one row of the picture's full width, while a reduced one is read
  APalette* palette = nullptr;
  u32 rowsRead = 0;
  int passes = 1;
  int colourType = 0;
  int depth = 0;
  u8* exif = nullptr;
  u32 exifSize = 0;
  RasterReduction reduction;
};

u32 Max(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (u32{1} << bits) - 1; }

// Gray and RGB pictures with a tRNS colour: pixels of exactly that colour become white. A colour
// that the depth cannot hold marks nothing, so such a file reads as opaque.
void WhitenTransparentColour(PngRead& r) {
  const int colourType = r.colourType;
  const int depth = r.depth;
  if (colourType != PNG_COLOR_TYPE_GRAY && colourType != PNG_COLOR_TYPE_RGB) return;
  png_bytep alpha = nullptr;
  int count = 0;
  png_color_16p colour = nullptr;
  if (png_get_tRNS(r.png, r.info, &alpha, &count, &colour) == 0 || colour == nullptr) return;
  const u32 max = Max(depth);
  Raster2DBase& raster = *r.raster;
  // Only rows that were decoded: a row the data never reached stays cleared. Interlaced passes
  // touch every row.
  const u32 rows = r.passes == 1 && r.rowsRead < raster.RowCount() ? r.rowsRead : raster.RowCount();
  if (colourType == PNG_COLOR_TYPE_GRAY) {
    if (colour->gray > max) return;
    for (u32 y = 0; y < rows; ++y) {
      Raster1DAbstract* row = raster.GetRowRaster(y);
      for (u32 x = 0; x < row->Size; ++x)
        if (row->GetValue(x) == colour->gray) row->SetValue(x, max);
    }
    return;
  }
  if (colour->red > max || colour->green > max || colour->blue > max) return;
  auto* rgb = dynamic_cast<RgbRaster2DBase*>(&raster);
  if (rgb == nullptr) return;
  for (u32 y = 0; y < rows; ++y) {
    RgbRaster1DBase* row = rgb->GetRowRaster(y);
    for (u32 x = 0; x < row->Size; ++x) {
      if (row->GetR(x) == colour->red && row->GetG(x) == colour->green && row->GetB(x) == colour->blue)
        row->SetRGB(x, {max, max, max, 0});
    }
  }
}

// The palette padded to 2^depth entries, each entry with a tRNS alpha composited over white.
APalette* ReadPalette(PngRead& r, int depth) {
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(r.png, r.info, &colours, &count) == 0 || colours == nullptr) return nullptr;
  png_bytep alpha = nullptr;
  int alphaCount = 0;
  png_color_16p unused = nullptr;
  png_get_tRNS(r.png, r.info, &alpha, &alphaCount, &unused);
  const u32 entries = u32{1} << depth;
  APalette* palette = BuildPalette(entries, 8);
  if (palette == nullptr) return nullptr;
  for (int i = 0; i < count && static_cast<u32>(i) < entries; ++i) {
    u32 c[3] = {colours[i].red, colours[i].green, colours[i].blue};
    if (alpha != nullptr && i < alphaCount)
      for (u32& v : c) v = (v * alpha[i] + 255 * (255 - alpha[i]) + 127) / 255;
    palette->SetRGB(static_cast<u32>(i), {c[0], c[1], c[2], 0});
  }
  return palette;
}

// Every step-th row and column of the picture into the raster, read one row at a time. Interlaced
// pictures come pass by pass, each pass's rows holding its own columns only.
void ReadReducedRows(PngRead& r, u32 width, u32 height, u32 step) {
  const bool interlaced = r.passes > 1;
  for (int pass = 0; pass < r.passes; ++pass) {
    const u32 columns = interlaced ? PNG_PASS_COLS(width, pass) : width;
    const u32 rows = interlaced ? PNG_PASS_ROWS(height, pass) : height;
    // libpng steps over the passes that hold no pixel.
    if (columns == 0 || rows == 0) continue;
    for (u32 j = 0; j < rows; ++j) {
      png_read_row(r.png, r.row->GetRowData(0), nullptr);
      const u32 y = interlaced ? PNG_ROW_FROM_PASS_ROW(j, pass) : j;
      if (y % step != 0) continue;
      r.rowsRead = std::max(r.rowsRead, y / step + 1);
      const Raster1DAbstract& row = *r.row->GetRowRaster(0);
      if (!interlaced) {
        for (u32 x = 0; x < width; x += step) CopySample(row, x, *r.raster, x / step, y / step);
        continue;
      }
      for (u32 i = 0; i < columns; ++i) {
        const u32 x = PNG_COL_FROM_PASS_COL(i, pass);
        if (x % step == 0) CopySample(row, i, *r.raster, x / step, y / step);
      }
    }
  }
}

// The decoding; returns false when nothing usable came of it. Every libpng error comes back here.
bool Decode(PngRead& r) {
  if (setjmp(png_jmpbuf(r.png)) != 0) return r.rowsRead > 0;
  png_init_io(r.png, r.file);
  png_set_sig_bytes(r.png, 8);
  // Image data is taken in small pieces, so that a cut file still gives every row before the cut
  // rather than losing up to the default 8 KiB of data that was there.
  png_set_compression_buffer_size(r.png, 512);
  png_read_info(r.png, r.info);
  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  r.colourType = colourType;
  r.depth = depth;
  if (depth == 16) png_set_swap(r.png);
  if (colourType & PNG_COLOR_MASK_ALPHA) {
    // libpng composites the alpha away in its own pipeline, interlaced passes included, so no
    // picture-sized buffer of RGBA samples is needed.
    png_color_16 white{};
    white.red = white.green = white.blue = white.gray = static_cast<png_uint_16>(Max(depth));
    png_set_background_fixed(r.png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, PNG_FP_1);
  }
  const u32 step = FigureReductionStep(width, height);
  r.reduction = {width, height, step};
  // A picture above the figure cap is reduced as it is read, so that its full raster is never held.
  const int passes = step == 1 ? png_set_interlace_handling(r.png) : interlace == PNG_INTERLACE_ADAM7 ? 7 : 1;
  r.passes = passes;

  const bool colour = (colourType & PNG_COLOR_MASK_COLOR) != 0 && colourType != PNG_COLOR_TYPE_PALETTE;
  const u32 columns = ReducedCount(width, step), rows = ReducedCount(height, step);
  if (colour) r.raster = MakeRgbRaster2D(columns, rows, depth);
  else r.raster = MakeRaster2D(columns, rows, depth);
  if (r.raster == nullptr) return false;
  if (step > 1) {
    r.row = MakeRasterLike(*r.raster, width, 1);
    if (r.row == nullptr) return false;
  }
  // Only now that the rows are known to fit does libpng make its own row buffers, which it sizes
  // by the width the header claims and clears: 2 GB for a picture of 67 bytes.
  png_read_update_info(r.png, r.info);
  // The rows libpng writes must be exactly the rows we hold.
  const Raster2DBase& written = step == 1 ? *r.raster : *r.row;
  if (png_get_rowbytes(r.png, r.info) != written.ByteCount()) return false;
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    r.palette = ReadPalette(r, depth);
    if (r.palette == nullptr) return false;
  }
  if (step > 1) {
    ReadReducedRows(r, width, height, step);
  } else {
    for (int pass = 0; pass < passes; ++pass) {
      for (u32 y = 0; y < height; ++y) {
        png_read_row(r.png, r.raster->GetRowData(y), nullptr);
        ++r.rowsRead;
      }
    }
  }
  // An eXIf chunk may follow the image data.
  png_read_end(r.png, r.info);
  png_bytep exif = nullptr;
  png_uint_32 exifSize = 0;
  if (png_get_eXIf_1(r.png, r.info, &exifSize, &exif) != 0 && exif != nullptr && exifSize > 0) {
    r.exif = exif;
    r.exifSize = exifSize;
  }
  return true;
}

}  // namespace

ImageObj ReadPngStream(std::FILE* file) {
  ImageObj image;
  if (file == nullptr) return image;
  PngRead r;
  r.file = file;
  png_byte signature[8];
  if (std::fread(signature, 1, 8, r.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) return image;
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (r.png != nullptr) r.info = png_create_info_struct(r.png);
  if (r.info != nullptr) {
    // The raster limit caps the picture; libpng's own width and height limits would refuse a
    // legitimate long strip.
    png_set_user_limits(r.png, 0x7FFFFFFF, 0x7FFFFFFF);
    // Text, colour profiles and suggested palettes say nothing an EPS keeps: they are skipped
    // unread, so that a chunk that claims gigabytes of (compressed) text costs nothing.
    static const png_byte ignored[] = {'t', 'E', 'X', 't', '\0', 'z', 'T', 'X', 't', '\0', 'i', 'T', 'X', 't', '\0',
                                       'i', 'C', 'C', 'P', '\0', 's', 'P', 'L', 'T', '\0'};
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, ignored, 5);
    png_set_chunk_malloc_max(r.png, 8000000);
    // A corrupt ancillary chunk is dropped; a corrupt image chunk ends the rows read so far.
    if (Decode(r)) {
      WhitenTransparentColour(r);
      image.AttachRaster(r.raster);
      image.AttachPalette(r.palette);
      if (r.reduction.Step > 1) NoteRasterReduction(image, r.reduction);
      if (r.exif != nullptr) {
        auto* exif = new ImageProperty("Exif", 0);
        if (exif->AppendData(r.exif, r.exifSize)) image.AddProperty(exif);
        else delete exif;
      }
      r.raster = nullptr;
      r.palette = nullptr;
    }
  }
  delete r.raster;
  delete r.row;
  delete r.palette;
  png_destroy_read_struct(r.png != nullptr ? &r.png : nullptr, r.info != nullptr ? &r.info : nullptr, nullptr);
  return image;
}

ImageObj LoadPngBytes(ByteView bytes) {
  const std::span<const u8> data = bytes.Bytes();
  if (data.empty()) return ImageObj();
  // libpng reads through a stream; a stream over memory asks the system for nothing.
  std::FILE* file = fmemopen(const_cast<u8*>(data.data()), data.size(), "rb");
  if (file == nullptr) return ImageObj();
  ImageObj image = ReadPngStream(file);
  std::fclose(file);
  return image;
}

ImageObj LoadPngImage(const char* fileName) {
  if (fileName == nullptr) return ImageObj();
  std::FILE* file = std::fopen(fileName, "rb");
  if (file == nullptr) return ImageObj();
  ImageObj image = ReadPngStream(file);
  std::fclose(file);
  return image;
}
