#pragma once
// Writes small PNG files for the loader tests through libpng: the picture is given by its rows as
// libpng takes them (samples big-endian, packed from the high bits).
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "utils/typedfs.h"

struct PngPicture {
  u32 width = 0;
  u32 height = 0;
  int colourType = PNG_COLOR_TYPE_GRAY;
  int depth = 8;
  bool interlaced = false;
  std::vector<std::vector<u8>> rows;
  std::vector<png_color> palette;
  std::vector<u8> paletteAlpha;        // tRNS of a palette picture
  bool transparentColour = false;      // tRNS of a gray or RGB picture
  png_color_16 transparent{};
  std::vector<u8> exif;
};

// The PNG file's bytes.
inline std::string EncodePng(const PngPicture& picture) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &bytes,
      [](png_structp p, png_bytep data, png_size_t length) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), length);
      },
      nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colourType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty())
    png_set_PLTE(png, info, const_cast<png_colorp>(picture.palette.data()), static_cast<int>(picture.palette.size()));
  if (!picture.paletteAlpha.empty())
    png_set_tRNS(png, info, const_cast<png_bytep>(picture.paletteAlpha.data()),
                 static_cast<int>(picture.paletteAlpha.size()), nullptr);
  if (picture.transparentColour) png_set_tRNS(png, info, nullptr, 0, const_cast<png_color_16p>(&picture.transparent));
  if (!picture.exif.empty())
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(picture.exif.size()), const_cast<png_bytep>(picture.exif.data()));
  png_write_info(png, info);
  std::vector<png_bytep> rows;
  for (const auto& row : picture.rows) rows.push_back(const_cast<png_bytep>(row.data()));
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// A PNG of width x height black gray pixels of the depth (1 or 8 bits) written without ever holding
// its rows: the image data is one zlib stream of zeros (each row's filter byte and samples), which
// compresses about a thousand to one, so 20000 x 20000 pixels of 8 bits take some 390 KB.
inline std::string ZeroGrayPng(u32 width, u32 height, int depth = 8) {
  std::string bytes = "\x89PNG\r\n\x1a\n";
  const auto chunk = [&bytes](const char* type, const std::string& data) {
    const auto be32 = [&bytes](u32 v) {
      for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
    };
    be32(static_cast<u32>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    bytes += typed;
    be32(static_cast<u32>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
  };
  std::string header;
  for (u32 v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header += static_cast<char>((v >> shift) & 0xFF);
  header += static_cast<char>(depth);
  header += std::string("\x00\x00\x00\x00", 4);  // gray, deflate, filter 0, not interlaced
  chunk("IHDR", header);
  z_stream z{};
  deflateInit(&z, 9);
  const std::vector<u8> zeros(1 << 20, 0);
  std::vector<u8> out(1 << 16);
  std::string data;
  u64 left = u64{height} * ((u64{width} * depth + 7) / 8 + 1);
  do {
    const uInt take = static_cast<uInt>(std::min<u64>(left, zeros.size()));
    z.next_in = const_cast<Bytef*>(zeros.data());
    z.avail_in = take;
    left -= take;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
      data.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (left > 0);
  deflateEnd(&z);
  chunk("IDAT", data);
  chunk("IEND", "");
  return bytes;
}

// A PNG of one black pixel whose header claims a row of 2 000 000 000 pixels: 67 bytes whose row
// passes any raster.
inline std::string WideRowPng() {
  std::string png = ZeroGrayPng(1, 1);
  const std::string header = std::string("IHDR") + std::string("\x77\x35\x94\x00", 4) + png.substr(20, 9);
  const u32 crc = static_cast<u32>(crc32(0, reinterpret_cast<const Bytef*>(header.data()), 17));
  png.replace(12, 17, header);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
  return png;
}
