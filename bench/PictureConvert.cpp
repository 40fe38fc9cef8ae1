// Loads a picture through the image registry, turns it upright by its Exif orientation as the
// picture output does, and writes its first image as a binary PPM, pixel by pixel through
// GetPixelRGB: the yardstick of the picture loaders against other programs.
//
//   picture_convert IN OUT.ppm
//
// Exit status: 0 written, 1 the picture is empty (not loaded), 2 the output could not be written,
// 3 wrong arguments.
#include <cstdio>
#include <vector>

#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: picture_convert IN OUT.ppm\n", stderr);
    return 3;
  }
  ImageObj image = LoadImage(argv[1]);
  ApplyExifOrientation(image);
  if (image.IsEmpty() || image.Raster == nullptr) return 1;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 2;
  const u32 width = image.Raster->GetSize();
  const u32 height = image.Raster->RowCount();
  bool ok = std::fprintf(out, "P6\n%u %u\n255\n", width, height) > 0;
  std::vector<u8> line(std::size_t{width} * 3);
  for (u32 y = 0; y < height && ok; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const u32 rgb = GetPixelRGB(image, x, y);
      line[3 * std::size_t{x}] = static_cast<u8>(rgb);
      line[3 * std::size_t{x} + 1] = static_cast<u8>(rgb >> 8);
      line[3 * std::size_t{x} + 2] = static_cast<u8>(rgb >> 16);
    }
    ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  }
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : 2;
}
