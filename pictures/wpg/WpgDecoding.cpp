/*
 * Turns the bytes of WordPerfect graphics into lengths, raster rows and object transforms. Both
 * bitmap decoders are templates over their output: with RowWriter they fill a raster, with
 * RowCounter the same walk only moves a position, so counting and decoding follow the same tokens.
 * A caller counts the rows first, allocates that many, then decodes from the view, whose cursor
 * the counting has not moved. The decoders stop at the first bad or missing byte with a negative
 * code and leave the rows written until then in place.
 */
#include "pictures/wpg/WpgDecoding.h"

#include <algorithm>
#include <cstring>

#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"

// The bytes FF 2C 01 give 0x012C = 300. FF 01 80 45 23 give the word 0x8001, whose low 15 bits
// become the high half, so the result is 0x12345. The length is stored only at the end, which
// keeps it 0 when the input breaks off in between.
bool ReadWpgLength(ByteView& in, u32& length) {
  length = 0;
  if (!in.Has(1)) return false;
  u32 value = in.U8();
  if (value == 0xFF) {
    if (!in.Has(2)) return false;
    value = in.LE16();
    if (value & 0x8000) {
      if (!in.Has(2)) return false;
      value = (value & 0x7FFF) << 16 | in.LE16();
    }
  }
  length = value;
  return true;
}

void WriteWpgLength(FILE* file, u32 length, i8 form) {
  // 254 is the largest length for one byte, since 0xFF is the marker that ReadWpgLength takes for
  // a longer form.
  if (length <= 254 && form == 0) {
    std::fputc(static_cast<int>(length), file);
    return;
  }
  std::fputc(0xFF, file);
  auto word = [file](u32 w) {
    std::fputc(static_cast<int>(w & 0xFF), file);
    std::fputc(static_cast<int>(w >> 8 & 0xFF), file);
  };
  if (length <= 0x7FFF && form <= 1) {
    word(length);
  } else {
    // The high half goes first with its top bit set, each word low byte first: 0x12345 is written
    // as FF 01 80 45 23.
    word(0x8000 | (length >> 16 & 0x7FFF));
    word(length & 0xFFFF);
  }
}

namespace {

// The write position in a raster's rows: bytes past the last row are dropped.
class RowWriter {
 public:
  // The raster must have passed Decodable, because the address of row 0 is taken here as the first
  // write position.
  explicit RowWriter(Raster2DBase& raster)
      : raster_(raster),
        rowBytes_(static_cast<u32>(raster.ByteCount())),
        rows_(raster.RowCount()),
        row_(raster.GetRowData(0)) {}

  bool Full() const { return y_ >= rows_; }
  bool AtRowStart() const { return x_ == 0; }
  u32 Column() const { return x_; }
  // The byte above the write position, 0 on the first row.
  u8 Above() const { return y_ > 0 && y_ < rows_ ? raster_.GetRowData(y_ - 1)[x_] : 0; }

  void Put(u8 byte) {
    if (Full()) return;
    // In XOR mode the byte is combined with the one above at the same column, so this has to come
    // before the store and before the column moves on.
    if (xorMode_) byte ^= Above();
    row_[x_] = byte;
    if (++x_ >= rowBytes_) NextRow();
  }
  // count times the unit of the given bytes.
  void PutUnits(const u8* unit, u32 size, u32 count) {
    for (u32 n = count; n > 0 && !Full(); --n)
      for (u32 i = 0; i < size; ++i) Put(unit[i]);
  }
  // Copies the row above into the current row (the first row stays) and moves on.
  void RepeatRow() {
    // There is no check for the end of the raster here: RepeatRows tests Full before each call,
    // and a call past the last row would copy out of bounds.
    if (y_ > 0) std::memcpy(row_, raster_.GetRowData(y_ - 1), rowBytes_);
    NextRow();
  }
  void StartXor() { xorMode_ = true; }
  bool OnFirstRow() const { return y_ == 0; }

 private:
  void NextRow() {
    x_ = 0;
    // XOR mode lasts until the end of the row in which it was started. After the last row, row_ is
    // no longer used, because Put returns early once Full is true.
    xorMode_ = false;
    ++y_;
    row_ = raster_.GetRowData(y_);
  }

  Raster2DBase& raster_;
  u32 rowBytes_;
  u32 rows_;
  u8* row_;
  u32 x_ = 0;
  u32 y_ = 0;
  bool xorMode_ = false;
};

// The write position alone, moved by arithmetic: how many rows the data reaches, without a raster,
// at the cost of the tokens rather than of the bytes they stand for.
class RowCounter {
 public:
  // rowBytes must not be 0, since Advance divides by it; RowsReached turns that case away before
  // it builds a counter.
  RowCounter(u64 rowBytes, u32 rows) : rowBytes_(rowBytes), rows_(rows) {}

  bool Full() const { return y_ >= rows_; }
  bool AtRowStart() const { return x_ == 0; }
  u32 Column() const { return static_cast<u32>(x_); }
  void Put(u8) { Advance(1); }
  void PutUnits(const u8*, u32 size, u32 count) { Advance(u64{size} * count); }
  void RepeatRow() {
    x_ = 0;
    ++y_;
  }
  // XOR changes the values of bytes but not how many there are, so the position is unaffected.
  void StartXor() {}
  bool OnFirstRow() const { return y_ == 0; }
  // The rows begun so far.
  u32 RowsReached() const { return static_cast<u32>(x_ != 0 && y_ < rows_ ? y_ + 1 : std::min<u64>(y_, rows_)); }

 private:
  // One step may cross several rows: with 10 bytes to a row and the position at column 3, 25 bytes
  // reach 28, which is two rows further at column 8. A step past the last row sets the column to
  // 0, so that no further row counts as begun.
  void Advance(u64 bytes) {
    if (Full()) return;
    const u64 at = x_ + bytes;
    y_ += at / rowBytes_;
    x_ = at % rowBytes_;
    if (Full()) x_ = 0;
  }

  u64 rowBytes_;
  u32 rows_;
  u64 x_ = 0;
  u64 y_ = 0;
};

// Both decoders ask this before they build a RowWriter, which takes row 0 for granted.
bool Decodable(const Raster2DBase* raster) {
  return raster != nullptr && raster->RowCount() != 0 && raster->GetRowData(0) != nullptr && raster->Size != 0;
}

// A row repeat: rows past the last one are not there to fill, so the picture simply ends with the
// last row (files in the wild repeat the last row of a picture a time too many).
template <class Out>
void RepeatRows(Out& out, u32 count) {
  for (u32 i = 0; i < count && !out.Full(); ++i) out.RepeatRow();
}

// The first byte picks the packet: 0x80 is a run of 0xFF with its count in the next byte, above
// 0x80 the low seven bits count a run of the next byte, 0 repeats the row above, and anything else
// counts literal bytes. For example, 83 55 writes 55 three times and 02 11 22 writes 11 22.
template <class Out>
int DecodeWpg1Packets(Out& out, ByteView& in) {
  while (!out.Full()) {
    if (!in.Has(1)) return -2;
    const u8 b = in.U8();
    if (b == 0x80) {
      if (!in.Has(1)) return -2;
      const u8 white = 0xFF;
      out.PutUnits(&white, 1, in.U8());
    } else if (b > 0x80) {
      if (!in.Has(1)) return -2;
      const u8 value = in.U8();
      out.PutUnits(&value, 1, b & 0x7Fu);
    } else if (b == 0) {
      if (!in.Has(1)) return -2;
      const u8 n = in.U8();
      // The count is read before the position is checked, so a packet without its count gives -2
      // even inside a row.
      if (!out.AtRowStart()) return -3;
      RepeatRows(out, n);
    } else {
      for (u32 n = b; n > 0 && !out.Full(); --n) {
        if (!in.Has(1)) return -2;
        out.Put(in.U8());
      }
    }
  }
  return 0;
}

// Counts are stored less one and multiplied by the unit size, which starts at 1 and changes with
// token 0x7D. With a unit of 3, token 01 copies 2 * 3 = 6 literal bytes, and 81 followed by three
// bytes writes those three bytes twice. The special tokens are tested first because they lie
// inside the ranges of the literal and run tokens.
template <class Out>
int DecodeWpg2Tokens(Out& out, ByteView& in, FILE* messages) {
  u32 unit = 1;
  u8 last[8] = {0};  // the unit of the last run token
  bool haveRun = false;
  while (!out.Full()) {
    if (!in.Has(1)) return -2;
    const u8 t = in.U8();
    if (t == 0x7D) {
      if (!in.Has(1)) return -2;
      unit = in.U8();
      if (unit == 0 || unit > 8) return -2;
    } else if (t == 0x7E) {
      if (out.OnFirstRow()) {
        if (messages != nullptr && ShowMessageOfKind(N_("WPG token XOR on the first line")))
          PutMessageText(messages, _("\nWPG token XOR on the first line is not supported, please report!"));
      } else {
        out.StartXor();
      }
    } else if (t == 0x7F || t == 0xFF) {
      if (!in.Has(1)) return -2;
      // 0xFF in XOR mode inverts the row above, which is what XOR with 0xFF gives.
      const u8 value = t == 0x7F ? 0 : 0xFF;
      out.PutUnits(&value, 1, unit * (in.U8() + 1u));
    } else if (t == 0xFE) {
      if (!in.Has(1)) return -2;
      const u32 n = in.U8() + 1u;
      if (!out.AtRowStart()) {
        if (messages != nullptr && ShowMessageOfKind(N_("WPG2 unaligned token RST")))
          PutMessage(messages, _("\nUnsupported WPG2 unaligned token RST x=%u, please report!\n"), out.Column());
        return -3;
      }
      RepeatRows(out, n);
    } else if (t == 0xFD) {
      if (!in.Has(1)) return -2;
      // Before any run token there is no unit to repeat: nothing is written.
      const u32 n = in.U8() + 1u;
      if (haveRun) out.PutUnits(last, unit, n);
    } else if (t >= 0x80) {
      if (!in.Has(unit)) return -2;
      for (u32 i = 0; i < unit; ++i) last[i] = in.U8();
      haveRun = true;
      out.PutUnits(last, unit, (t & 0x7Fu) + 1);
    } else {
      for (u32 n = unit * (t + 1u); n > 0 && !out.Full(); --n) {
        if (!in.Has(1)) return -2;
        out.Put(in.U8());
      }
    }
  }
  return 0;
}

// The rows of rowBytes bytes, at most height, that the data reaches.
template <class Walk>
u32 RowsReached(ByteView in, u64 rowBytes, u32 height, Walk walk) {
  // Besides having no rows to report, these cases would make the counter divide by zero or be full
  // from the start.
  if (rowBytes == 0 || height == 0) return 0;
  RowCounter counter(rowBytes, height);
  // The result code of the walk is dropped on purpose: broken data still counts the rows it began.
  // The view is a copy, so the caller's cursor stays at the first token for the real decode.
  walk(counter, in);
  return counter.RowsReached();
}

}  // namespace

int DecodeWpg1Bitmap(Raster2DBase* raster, ByteView& in) {
  if (!Decodable(raster)) return -1;
  RowWriter out(*raster);
  return DecodeWpg1Packets(out, in);
}

u32 Wpg1BitmapRows(const ByteView& in, u64 rowBytes, u32 height) {
  return RowsReached(in, rowBytes, height, [](RowCounter& out, ByteView& data) { DecodeWpg1Packets(out, data); });
}

int DecodeWpg2Bitmap(Raster2DBase* raster, ByteView& in, FILE* messages) {
  if (!Decodable(raster)) return -1;
  RowWriter out(*raster);
  return DecodeWpg2Tokens(out, in, messages);
}

u32 Wpg2BitmapRows(const ByteView& in, u64 rowBytes, u32 height) {
  return RowsReached(in, rowBytes, height,
                     [](RowCounter& out, ByteView& data) { DecodeWpg2Tokens(out, data, nullptr); });
}

// The fields follow each other in the order of the tests below, and each is present only when its
// flag is set, so the order of the reads must not change. Fields without a flag get neutral
// values: 1 for A and B, 0 for the others.
void ReadWpg2ObjectHeader(AffineTransform& transform, ByteView& in) {
  // Signed 16.16 fixed point: 0x00018000 is 98304 / 65536 = 1.5 and 0xFFFF8000 is -0.5.
  auto fixed = [&in] { return static_cast<float>(static_cast<i32>(in.LE32()) / 65536.0); };
  const u16 flags = in.LE16();
  transform.Flags = flags;
  if (flags & 0x80) in.Skip(4);
  if (flags & 0x20) {
    // An identifier takes two bytes until one has its top bit set; that one and all later ones
    // take four. The transform remembers this, so the caller must carry LongIdentifiers from
    // object to object.
    if (transform.LongIdentifiers) {
      in.Skip(4);
    } else if (in.LE16() & 0x8000) {
      in.Skip(2);
      transform.LongIdentifiers = 1;
    }
  }
  transform.RotationAngle = (flags & 0x10) ? fixed() : 0.0f;
  // The angle's flag 0x10 is part of both masks, so a rotated object brings all four of A to D
  // even when 0x08 and 0x04 are clear.
  if (flags & 0x18) {
    transform.A = fixed();
    transform.B = fixed();
  } else {
    transform.A = transform.B = 1.0f;
  }
  if (flags & 0x14) {
    transform.C = fixed();
    transform.D = fixed();
  } else {
    transform.C = transform.D = 0.0f;
  }
  transform.E = transform.F = 0.0;
  if (flags & 0x02) {
    // The fraction is stored before the whole part and always adds upwards: a fraction of 0x8000
    // with a whole part of -2 gives -1.5.
    const u16 fx = in.LE16();
    const i32 ix = static_cast<i32>(in.LE32());
    const u16 fy = in.LE16();
    const i32 iy = static_cast<i32>(in.LE32());
    transform.E = ix + fx / 65536.0;
    transform.F = iy + fy / 65536.0;
  }
  transform.AnchorX = transform.AnchorY = 0.0f;
  if (flags & 0x01) {
    const i16 ix = static_cast<i16>(in.LE16());
    const u16 fx = in.LE16();
    const i16 iy = static_cast<i16>(in.LE16());
    const u16 fy = in.LE16();
    transform.AnchorX = static_cast<float>(ix + fx / 65536.0);
    transform.AnchorY = static_cast<float>(iy + fy / 65536.0);
  }
}

void AttachFittingPalette(ImageObj& image, APalette* palette) {
  // The old palette goes first, so each early return below leaves the image without one.
  image.AttachPalette(nullptr);
  if (palette == nullptr || image.Raster == nullptr) return;
  const int planes = image.Raster->GetPlanes();
  if (IsGrayPalette(palette, planes)) return;
  if (planes == 1 && palette->GetSize() >= 2 && palette->GetValue(0) == 0 && palette->GetValue(1) == 0) return;
  image.AttachPalette(palette);
}

void ReportRasterAllocFailure(DocumentReader& reader, int width, int height) {
  if (reader.MessageOut == nullptr) return;
  // The progress display is closed before the message is written; without a message stream neither
  // happens.
  reader.progress.ProgressEnd();
  if (width == 0 || height == 0)
    PutMessage(reader.MessageOut, _("\nWarning: Zero size raster (%dx%d)?"), width, height);
  else
    PutMessage(reader.MessageOut, _("\nError: Not enough memory to store image raster (%dx%d)!"), width, height);
}

void ReportBlobAllocFailure(DocumentReader& reader, int bytes) {
  if (reader.MessageOut == nullptr) return;
  reader.progress.ProgressEnd();
  PutMessage(reader.MessageOut, _("\nError: Not enough memory to store blob with %d bytes!"), bytes);
}
