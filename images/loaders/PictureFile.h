#pragma once
// What the raster loaders share: the bytes of a picture file, and the chain they append images to.
#include "images/ImageObj.h"
#include "utils/MappedInput.h"

// Maps the named file; false, with nothing taken, when it cannot be opened or read or is no regular
// file (a device or a pipe, which would never end or never begin).
bool OpenPictureFile(const char* fileName, MappedInput& input);

// A chain of images as a loader builds it, the last image at hand so that appending costs the same
// however long the chain has grown.
class ImageChain {
 public:
  explicit ImageChain(ImageObj& first) : first_(first) {}
  // The image that a loader fills next: the first one while it has no raster, else a new image
  // appended at the end of the chain.
  ImageObj& Next();
  // Attaches raster and palette to the next image; either may be null.
  void Append(Raster2DBase* raster, APalette* palette);
  // Puts an image read on its own (with its properties, and the chain behind it) at the end.
  void Append(ImageObj&& image);
  // The image filled last (the first one before any).
  ImageObj& Last() { return last_ != nullptr ? *last_ : first_; }

 private:
  ImageObj& first_;
  ImageObj* last_ = nullptr;
};

// A raster whose data ended early keeps the rows it held, the rest never made up. These attach raster
// and palette to the image (or append them to the chain) cut to the held rows from row first of the
// raster, noting the damage on the image when that is fewer than the claimed rows of its header (the
// held rows then start at first of them, in the order they are shown); when none were held both
// are deleted, nothing is attached (the image keeps the note), and the answer is false.
bool AttachRowsHeld(ImageObj& image, Raster2DBase* raster, APalette* palette, u32 first, u32 held, u32 claimed);
bool AppendRowsHeld(ImageChain& images, Raster2DBase* raster, APalette* palette, u32 first, u32 held, u32 claimed);

// Fills a raster's rows byte by byte with data that run on from row to row (run-length codes that
// ignore row ends), each byte stored inverted: 0 is white in the files that use it.
class InvertedRowFiller {
 public:
  explicit InvertedRowFiller(Raster2DBase& raster) : raster_(raster), rowBytes_(raster.ByteCount()) {}
  bool Full() const { return y_ >= raster_.RowCount(); }
  // Stores the next byte; the caller stops once Full.
  void Put(u8 value) {
    raster_.GetRowData(y_)[x_] = static_cast<u8>(~value);
    if (++x_ == rowBytes_) {
      x_ = 0;
      ++y_;
    }
  }

 private:
  Raster2DBase& raster_;
  u64 rowBytes_;
  u32 y_ = 0;
  u64 x_ = 0;
};

// Packs n samples of one byte each into a row of planes 1, 2, 4 or 8 bits, the first sample in the
// high bits; each sample keeps only its low planes bits.
void PackSamples(u8* row, const u8* samples, u32 n, int planes);

// The bytes at the view's cursor; the caller has checked with Has how many of them there are.
inline const u8* BytesAt(const ByteView& view) { return view.Bytes().data() + view.Position(); }
