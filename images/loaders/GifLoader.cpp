#include "images/loaders/GifLoader.h"

#include <vector>

#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"
#include "utils/ByteView.h"

namespace {

constexpr u32 TableSize = 4096;
// A frame up to this many pixels is kept whole however little of its data is there, so that a cut
// file keeps its size; a larger one only as deep as its data can reach.
constexpr u64 WholeFramePixels = u64{4096} * 4096;

// Variable-width codes, least significant bit first, from the data sub-blocks of one image. The
// codes end at a sub-block of size 0 or when the file does.
class GifCodeReader {
 public:
  explicit GifCodeReader(ByteView& file) : file_(file) {}

  // False when the sub-blocks are exhausted before width bits were had.
  bool GetCode(int width, u32& code) {
    while (bits_ < width) {
      if (left_ == 0 && !Refill()) return false;
      accumulator_ |= u32{file_.U8()} << bits_;
      bits_ += 8;
      --left_;
    }
    code = accumulator_ & ((1u << width) - 1);
    accumulator_ >>= width;
    bits_ -= width;
    return true;
  }

  // Drops what is left of the current sub-block, so that the file continues after it.
  void SkipRest() {
    file_.Skip(left_ <= file_.Remaining() ? left_ : file_.Remaining());
    left_ = 0;
  }

  bool Ended() const { return ended_; }

 private:
  bool Refill() {
    if (ended_) return false;
    const u8 size = file_.U8();
    if (size == 0 || file_.Failed() || !file_.Has(size)) {
      ended_ = true;
      return false;
    }
    left_ = size;
    return true;
  }

  ByteView& file_;
  u32 accumulator_ = 0;
  int bits_ = 0;
  u32 left_ = 0;
  bool ended_ = false;  // the terminating sub-block (or the file's end) was read
};

// Where the decoded pixels go: whole rows are packed into the raster, in the order of the four
// interlace passes when the image is interlaced.
class GifRows {
 public:
  GifRows(Raster2DBase& raster, bool interlaced, u8 mask)
      : raster_(raster),
        width_(raster.GetSize()),
        height_(raster.RowCount()),
        mask_(mask),
        pass_(interlaced ? 0 : -1),
        line_(width_) {}

  // False once every row has been written.
  bool Put(const u8* pixels, u32 count) {
    for (u32 i = 0; i < count; ++i) {
      if (row_ >= height_) return false;
      line_[column_++] = pixels[i] & mask_;
      if (column_ == width_) NextRow();
    }
    return row_ < height_;
  }

  // A row begun but not finished keeps the pixels it has.
  void Flush() {
    if (column_ > 0 && row_ < height_) {
      for (u32 x = column_; x < width_; ++x) line_[x] = 0;
      PackSamples(raster_.GetRowData(row_), line_.data(), width_, raster_.GetPlanes());
    }
  }

 private:
  void NextRow() {
    PackSamples(raster_.GetRowData(row_), line_.data(), width_, raster_.GetPlanes());
    column_ = 0;
    if (pass_ < 0) {
      ++row_;
      return;
    }
    static const u32 step[4] = {8, 8, 4, 2};
    static const u32 start[4] = {0, 4, 2, 1};
    row_ += step[pass_];
    // A pass whose first row lies beyond the image holds no rows: the next one follows.
    while (row_ >= height_ && pass_ < 3) {
      ++pass_;
      row_ = start[pass_];
    }
  }

  Raster2DBase& raster_;
  u32 width_, height_;
  u8 mask_;
  int pass_;
  u32 row_ = 0;
  u32 column_ = 0;
  std::vector<u8> line_;
};

// Decodes the LZW data of one image into its rows. A minimum code size of 0 or above 11, a code
// beyond the next free one or the end of the data end the image with what was decoded.
void DecodeLzw(ByteView& file, GifRows& rows, std::vector<u16>& prefix, std::vector<u8>& suffix,
               std::vector<u8>& stack) {
  const u8 minimum = file.U8();
  GifCodeReader codes(file);
  if (minimum == 0 || minimum > 11 || file.Failed()) {
    // The data sub-blocks are passed over all the same.
    u32 ignored = 0;
    while (codes.GetCode(8, ignored)) {
    }
    return;
  }
  const u32 clear = 1u << minimum;
  const u32 end = clear + 1;
  for (u32 i = 0; i < clear; ++i) {
    prefix[i] = 0;
    suffix[i] = static_cast<u8>(i);
  }
  u32 next = clear + 2;
  int width = minimum + 1;
  u32 limit = 1u << width;
  bool fresh = true;  // the next code starts a string table afresh
  u32 previous = 0;
  u8 first = 0;
  u32 code = 0;
  bool complete = false;  // the end code came, or every row is full
  while (codes.GetCode(width, code)) {
    if (code == end) {
      complete = true;
      break;
    }
    if (code == clear) {
      next = clear + 2;
      width = minimum + 1;
      limit = 1u << width;
      fresh = true;
      continue;
    }
    if (fresh) {
      if (code >= clear) break;
      first = static_cast<u8>(code);
      previous = code;
      fresh = false;
      if (!rows.Put(&first, 1)) {
        complete = true;
        break;
      }
      continue;
    }
    if (code > next || (code == next && next >= TableSize)) break;
    // The string of the code, from its last pixel back to its first, on the stack.
    u32 top = TableSize;
    u32 at = code;
    if (code == next) {
      stack[--top] = first;
      at = previous;
    }
    while (at >= clear) {
      if (top == 0) break;  // a chain longer than any table can hold
      stack[--top] = suffix[at];
      at = prefix[at];
    }
    if (top == 0) break;
    first = suffix[at];
    stack[--top] = first;
    // A full table adds nothing until a clear code makes room.
    if (next < TableSize) {
      prefix[next] = static_cast<u16>(previous);
      suffix[next] = first;
      ++next;
      if (next == limit && width < 12) {
        ++width;
        limit <<= 1;
      }
    }
    previous = code;
    if (!rows.Put(stack.data() + top, TableSize - top)) {
      complete = true;
      break;
    }
  }
  rows.Flush();
  if (codes.Ended()) return;
  // The rest of the current sub-block goes. After a broken image every sub-block up to the
  // terminator goes too; after a complete one the terminator is taken when it is there, and when a
  // block introducer stands in its place that block is read next.
  codes.SkipRest();
  const u8 after = file.Peek();
  if (complete && (after == 0x21 || after == 0x2C || after == 0x3B)) return;
  u32 ignored = 0;
  while (codes.GetCode(8, ignored)) {
  }
}

// The most pixels the LZW data at the cursor (its code size byte and sub-blocks) can decode to.
// Codes are at least code size + 1 bits wide, and each code's string is at most one pixel longer
// than the longest before it, up to the table's size.
u64 MostLzwPixels(ByteView data) {
  const u32 minimum = data.U8();
  u64 bytes = 0;
  for (;;) {
    const u8 size = data.U8();
    if (size == 0 || data.Failed()) break;
    const u64 present = size <= data.Remaining() ? size : data.Remaining();
    bytes += present;
    data.Skip(present);
  }
  if (minimum == 0 || minimum > 11) return 0;
  const u64 codes = bytes * 8 / (minimum + 1);
  if (codes <= TableSize) return codes * (codes + 1) / 2;
  return u64{TableSize} * (TableSize + 1) / 2 + (codes - TableSize) * TableSize;
}

// A colour table of 2 << bits entries; null when it is cut short.
APalette* ReadColourTable(ByteView& file, u32 bits) {
  const u32 entries = 2u << bits;
  if (!file.Has(3 * u64{entries})) return nullptr;
  APalette* palette = BuildPalette(entries, 8);
  if (palette == nullptr) return nullptr;
  for (u32 i = 0; i < entries; ++i) {
    const u32 r = file.U8(), g = file.U8(), b = file.U8();
    palette->SetRGB(i, {r, g, b, 0});
  }
  return palette;
}

// Extension sub-blocks, gathered into the property when it is given; false when the file ends.
bool ReadSubBlocks(ByteView& file, ImageProperty* gathered) {
  for (;;) {
    const u8 size = file.U8();
    if (file.Failed()) return false;
    if (size == 0) return true;
    ByteView block = file.Sub(file.Position(), size);
    if (block.Failed()) return false;
    if (gathered != nullptr) gathered->AppendData(block.Bytes().data(), size);
    file.Skip(size);
  }
}

}  // namespace

ImageObj LoadGifImage(const char* fileName) {
  ImageObj chain;
  ImageChain images(chain);
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return chain;
  ByteView file = input.View();
  const u8 g = file.U8(), i = file.U8(), f = file.U8();
  file.Skip(3);
  const u16 screenWidth = file.LE16();
  const u16 screenHeight = file.LE16();
  const u8 flags = file.U8();
  file.Skip(2);
  if (file.Failed() || g != 'G' || i != 'I' || f != 'F' || screenWidth == 0 || screenHeight == 0) return chain;
  APalette* global = nullptr;
  if (flags & 0x80) {
    global = ReadColourTable(file, flags & 7);
    if (global == nullptr) return chain;
  }
  // The global palette is held here while images share it.
  ImageObj globalHolder;
  globalHolder.AttachPalette(global);

  std::vector<u16> prefix(TableSize);
  std::vector<u8> suffix(TableSize);
  std::vector<u8> stack(TableSize);
  while (!file.AtEnd()) {
    const u8 introducer = file.U8();
    if (introducer == 0x21) {
      const u8 label = file.U8();
      if (file.Failed()) break;
      ImageProperty* comment = nullptr;
      if (label == 0xFE && file.Peek() != 0) comment = new ImageProperty("comment", 0);
      const bool complete = ReadSubBlocks(file, comment);
      if (comment != nullptr) {
        if (comment->Size > 0)
          images.Last().AddProperty(comment);
        else
          delete comment;
      }
      if (!complete) break;
      continue;
    }
    if (introducer != 0x2C) break;
    const u16 left = file.LE16(), top = file.LE16(), width = file.LE16(), height = file.LE16();
    const u8 local = file.U8();
    if (file.Failed()) break;
    const u32 bits = (local & 0x80) ? (local & 7) : (flags & 7);
    APalette* palette = global;
    if (local & 0x80) {
      palette = ReadColourTable(file, local & 7);
      if (palette == nullptr) break;
    }
    // A few bytes declaring 65535 x 65535 pixels give a strip, not gigabytes of blank rows; at
    // least one row, so that the frame still takes its place in the chain.
    u32 depth = height;
    if (width != 0 && u64{width} * height > WholeFramePixels) {
      const u64 reached = (MostLzwPixels(file) + width - 1) / width;
      if (reached < depth) depth = reached > 0 ? static_cast<u32>(reached) : 1;
    }
    Raster2DBase* raster = MakeRaster2D(width, depth, RoundPlanes(static_cast<int>(bits) + 1));
    if (raster == nullptr && width != 0 && depth != 0) {
      if (palette != global) delete palette;
      break;
    }
    if (raster == nullptr || raster->RowCount() == 0) {
      // An image without pixels is passed over.
      delete raster;
      if (palette != global) delete palette;
      file.U8();
      GifCodeReader codes(file);
      u32 ignored = 0;
      while (codes.GetCode(8, ignored)) {
      }
      continue;
    }
    const u32 maskBits = (local & 7) != 0 ? (local & 7) : (flags & 7);
    GifRows rows(*raster, (local & 0x40) != 0, static_cast<u8>((2u << maskBits) - 1));
    DecodeLzw(file, rows, prefix, suffix, stack);
    ImageObj& image = images.Next();
    image.AttachRaster(raster);
    image.AttachPalette(palette);
    // Placed at 5 pixels a millimetre, the y axis counting up from the bottom of the screen.
    image.x = left / 5.0f;
    image.y = (static_cast<float>(screenHeight) - top - depth) / 5.0f;
    image.Width = width / 5.0f;
    image.Height = depth / 5.0f;
  }
  return chain;
}
