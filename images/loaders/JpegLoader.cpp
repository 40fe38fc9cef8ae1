#include "images/loaders/JpegLoader.h"

// jpeglib.h needs the standard types declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "images/loaders/PictureFile.h"
#include "images/rasters/RasterSize.h"

namespace {

// The namespace identifier that opens an XMP packet in APP1, with its NUL. Some writers put a
// blank before the NUL; their packets are stored under the standard identifier all the same.
constexpr char XmpIdentifier[] = "http://ns.adobe.com/xap/1.0/";
constexpr u32 XmpIdentifierBytes = sizeof XmpIdentifier;  // 29

// A real progressive picture has a dozen scans; a stream of thousands of tiny scans would make
// every one of them cost a pass over the whole picture.
constexpr int MaxScans = 1000;

// Everything the decoding touches lives here, outside the frame that setjmp returns to, so that
// nothing the library jumps over needs a destructor.
struct JpegRead {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  jpeg_progress_mgr progress{};
  std::jmp_buf jump{};
  ByteView data;              // the JPEG data, which the library reads in place
  ImageObj* image = nullptr;  // receives the properties; null: no markers are looked at
  Raster2DBase* raster = nullptr;
  u32 rowsRead = 0;
};

JpegRead& Of(j_common_ptr info) { return *static_cast<JpegRead*>(info->client_data); }

// Errors jump back to the decoding; messages are dropped, because picture loaders print nothing.
[[noreturn]] void JpegErrorExit(j_common_ptr info) { std::longjmp(Of(info).jump, 1); }
void DropMessage(j_common_ptr) {}

void LimitScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > MaxScans) JpegErrorExit(info);
}

// Stores a copy of the bytes as a property of the image; nothing when memory runs out.
void AddProperty(ImageObj& image, const char* name, ByteView head, ByteView rest) {
  auto* property = new ImageProperty(name, static_cast<u32>(head.Size() + rest.Size()));
  if (property->Data == nullptr) {
    delete property;
    return;
  }
  if (head.Size() != 0) std::memcpy(property->Data, head.Bytes().data(), head.Size());
  if (rest.Size() != 0) std::memcpy(property->Data + head.Size(), rest.Bytes().data(), rest.Size());
  image.AddProperty(property);
}

// The processor of the APP segments that may carry metadata. The source reads the data in place, so
// the segment is read straight from the view and the source moved past it; a segment that runs
// past the data's end is skipped to the end and stores nothing.
boolean JpegAppMarkerHook(j_decompress_ptr info) {
  JpegRead& r = Of(reinterpret_cast<j_common_ptr>(info));
  jpeg_source_mgr* source = info->src;
  const u8* start = r.data.Bytes().data();
  const u8* at = source->next_input_byte;
  // Past the data's end the source feeds an end marker of its own: nothing is left to read.
  if (at < start || at > start + r.data.Size() || source->bytes_in_buffer > r.data.Size() - (at - start)) return TRUE;
  ByteView segment = r.data.Sub(static_cast<u64>(at - start), source->bytes_in_buffer);
  const u16 length = segment.BE16();
  const u64 consumed = segment.Failed() ? segment.Size() : (length < 2 ? 2 : length);
  const u64 skip = consumed < segment.Size() ? consumed : segment.Size();
  source->next_input_byte += skip;
  source->bytes_in_buffer -= skip;
  if (segment.Failed() || length <= 2 || info->unread_marker != JPEG_APP0 + 1) return TRUE;
  const ByteView body = segment.Sub(2, length - 2u);
  if (body.Failed() || body.Size() <= 5) return TRUE;
  const std::span<const u8> bytes = body.Bytes();
  if (std::memcmp(bytes.data(), "Exif\0\0", 6) == 0) {
    AddProperty(*r.image, "Exif", {}, body.From(6));
  } else if (bytes.size() >= XmpIdentifierBytes &&
             std::memcmp(bytes.data(), XmpIdentifier, XmpIdentifierBytes - 1) == 0) {
    const u8 end = bytes[XmpIdentifierBytes - 1];
    if (end == '\0') {
      AddProperty(*r.image, "XMP", body, {});
    } else if (end == ' ' && bytes.size() > XmpIdentifierBytes && bytes[XmpIdentifierBytes] == '\0') {
      const ByteView standard(reinterpret_cast<const u8*>(XmpIdentifier), XmpIdentifierBytes);
      AddProperty(*r.image, "XMP", standard, body.From(XmpIdentifierBytes + 1));
    }
  }
  return TRUE;
}

// Inks to light: Adobe files store every ink inverted (255 is no ink).
void CmykToRgb(u8* rgb, const u8* cmyk, u32 width, bool inverted) {
  for (u32 x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    u32 c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    rgb[0] = static_cast<u8>((c * k + 127) / 255);
    rgb[1] = static_cast<u8>((m * k + 127) / 255);
    rgb[2] = static_cast<u8>((y * k + 127) / 255);
  }
}

// The decoding; false when no row came of it. Every library error comes back here.
bool Decode(JpegRead& r) {
  if (setjmp(r.jump) != 0) return r.rowsRead > 0;
  jpeg_decompress_struct& info = r.info;
  jpeg_create_decompress(&info);
  // The library may not take more memory than a picture the raster limit allows, with its
  // coefficients; beyond that it fails instead of asking for gigabytes.
  info.mem->max_memory_to_use = static_cast<long>(RasterByteLimit() * 3 + (u64{32} << 20));
  info.progress = &r.progress;
  jpeg_mem_src(&info, r.data.Bytes().data(), static_cast<unsigned long>(r.data.Size()));
  if (r.image != nullptr) {
    jpeg_set_marker_processor(&info, JPEG_APP0 + 1, JpegAppMarkerHook);
    for (int n = 3; n <= 12; ++n) jpeg_set_marker_processor(&info, JPEG_APP0 + n, JpegAppMarkerHook);
    jpeg_set_marker_processor(&info, JPEG_APP0 + 15, JpegAppMarkerHook);
  }
  jpeg_read_header(&info, TRUE);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  r.raster = MakeRgbRaster2D(info.image_width, info.image_height, 8);
  if (r.raster == nullptr || r.raster->RowCount() == 0) return false;
  jpeg_start_decompress(&info);
  if (info.output_width != r.raster->GetSize() || info.output_components != (cmyk ? 4 : 3)) return false;
  JSAMPROW inks = nullptr;
  if (cmyk)
    inks = static_cast<JSAMPROW>((*info.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                          std::size_t{info.output_width} * 4));
  while (info.output_scanline < info.output_height && r.rowsRead < r.raster->RowCount()) {
    u8* row = r.raster->GetRowData(r.rowsRead);
    JSAMPROW target = cmyk ? inks : row;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
    if (cmyk) CmykToRgb(row, inks, info.output_width, info.saw_Adobe_marker);
    ++r.rowsRead;
  }
  jpeg_finish_decompress(&info);
  return r.rowsRead > 0;
}

// Runs the decoding and hands over the raster, or null; the library's object is gone either way.
Raster2DBase* Run(JpegRead& r) {
  r.info.err = jpeg_std_error(&r.errors);
  r.errors.error_exit = JpegErrorExit;
  r.errors.output_message = DropMessage;
  r.progress.progress_monitor = LimitScans;
  r.info.client_data = &r;
  Raster2DBase* raster = Decode(r) ? r.raster : nullptr;
  if (raster == nullptr) delete r.raster;
  r.raster = nullptr;
  jpeg_destroy_decompress(&r.info);
  return raster;
}

// JPEG data start with a start-of-image marker and another marker.
bool LooksLikeJpeg(const ByteView& data) {
  const std::span<const u8> bytes = data.Bytes();
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

}  // namespace

ImageObj LoadJpegImage(const char* fileName) {
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return ImageObj();
  return LoadJpegBytes(input.View());
}

ImageObj LoadJpegBytes(ByteView bytes) {
  ImageObj image;
  if (!LooksLikeJpeg(bytes)) return image;
  JpegRead r;
  r.data = bytes;
  r.image = &image;
  image.AttachRaster(Run(r));
  return image;
}

Raster2DBase* DecodeJpegRaster(const ByteView& data) {
  JpegRead r;
  r.data = data.Rest();
  if (!LooksLikeJpeg(r.data)) return nullptr;
  return Run(r);
}
