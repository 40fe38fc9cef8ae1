/*
 * Finds the image through the record entries near the start of the file, decodes it, raw or
 * packed, into a raster of inverted bytes, then looks for a text. The file's cursor links the
 * steps: where the decoding leaves it decides whether the second record is taken as the comment.
 */
#include "images/loaders/PdbLoader.h"

#include <cstring>

#include "images/loaders/PictureFile.h"

namespace {

// A record entry: its data offset; false unless it is marked as the format's writers mark it.
bool ReadRecordEntry(ByteView& file, u32& offset) {
  offset = file.BE32();
  const u8 attributes = file.U8(), id0 = file.U8(), id1 = file.U8(), id2 = file.U8();
  return !file.Failed() && attributes == 0x40 && id0 == 0x6F && id1 == 0x80 && id2 <= 1;
}

}  // namespace

ImageObj LoadPdbImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  ByteView file = input.View();
  if (!file.Has(78) || std::memcmp(file.Bytes().data() + 60, "vIMG", 4) != 0 ||
      std::memcmp(file.Bytes().data() + 64, "View", 4) != 0)
    return image;
  file.Seek(76);
  const u16 records = file.BE16();
  u32 imageOffset = 0, commentOffset = 0;
  if (!ReadRecordEntry(file, imageOffset)) return image;
  if (records > 1 && !ReadRecordEntry(file, commentOffset)) return image;
  // A separate view with its own cursor, so the file's cursor has to be moved past these 58 bytes
  // before decoding.
  ByteView header = file.Sub(imageOffset, 58);
  if (header.Failed()) return image;
  header.Skip(32);
  const u8 version = header.U8() & 7;
  const u8 type = header.U8();
  header.Skip(20);
  const u16 width = header.BE16(), height = header.BE16();
  if (version > 1 || width == 0 || height == 0) return image;
  const int bits = type == 0 ? 2 : type == 2 ? 4 : 1;
  Raster2DBase* raster = MakeRaster2D(width, height, bits);
  if (raster == nullptr) return image;
  file.Seek(u64{imageOffset} + 58);
  const u64 rowBytes = raster->ByteCount();
  if (version == 0) {
    // Copies whole rows only; a last row that is cut short is left out.
    for (u32 y = 0; y < height && file.Has(rowBytes); ++y) {
      const u8* in = BytesAt(file);
      u8* out = raster->GetRowData(y);
      for (u64 i = 0; i < rowBytes; ++i) out[i] = static_cast<u8>(~in[i]);
      file.Skip(rowBytes);
    }
  } else {
    // Runs and literals flow from row to row; every byte stored inverted (0 is white in the file).
    InvertedRowFiller rows(*raster);
    while (!rows.Full() && !file.AtEnd()) {
      const u8 c = file.U8();
      // 129 stands for 2 copies and 255 for 128; a byte up to 128 announces one literal more than
      // its value, so 0 is followed by 1.
      if (c > 128) {
        const u8 value = file.U8();
        if (file.Failed()) break;
        for (u32 n = c - 127u; n > 0 && !rows.Full(); --n) rows.Put(value);
      } else {
        for (u32 n = c + 1u; n > 0 && !rows.Full() && !file.AtEnd(); --n) rows.Put(file.U8());
      }
    }
  }
  image.AttachRaster(raster);
  // The text is taken only when the image data ended exactly at its record; a decode that stopped
  // elsewhere adds no comment.
  if (commentOffset != 0 && file.Position() == commentOffset && !file.AtEnd()) {
    const std::span<const u8> rest = file.Rest().Bytes();
    const u8* end = static_cast<const u8*>(std::memchr(rest.data(), 0, rest.size()));
    // The text ends at its first NUL, or at the end of the file when there is none.
    const u64 length = end != nullptr ? static_cast<u64>(end - rest.data()) : rest.size();
    auto* comment = new ImageProperty("comment", 0);
    if (length > 0 && length <= 0xFFFFFFFFu && comment->AppendData(rest.data(), static_cast<u32>(length)))
      image.AddProperty(comment);
    else
      delete comment;
  }
  return image;
}
