#pragma once
// Writes small JPEG files for the loader tests through libjpeg: samples of 1 (gray), 3 (RGB) or
// 4 (CMYK, with the Adobe marker libjpeg writes for it) components a pixel, at quality 100, with
// any APP segments after the start of the image.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include "utils/typedfs.h"

struct JpegPicture {
  u32 width = 0;
  u32 height = 0;
  int components = 3;
  std::vector<u8> samples;  // rows top first, components interleaved
  bool progressive = false;
  std::vector<std::pair<int, std::string>> markers;  // (JPEG_APP0 + n, segment data)
};

inline std::string EncodeJpeg(const JpegPicture& picture) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = picture.components;
  info.in_color_space = picture.components == 1 ? JCS_GRAYSCALE : picture.components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  if (picture.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  for (const auto& [marker, data] : picture.markers)
    jpeg_write_marker(&info, marker, reinterpret_cast<const JOCTET*>(data.data()), static_cast<unsigned>(data.size()));
  const std::size_t stride = std::size_t{picture.width} * picture.components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}
