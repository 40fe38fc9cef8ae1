// Loads a picture through the image registry, turns it upright by its Exif orientation, and writes
// it as an EPS figure (OUT ending in ".eps", in any case) the way documents' pictures are written,
// or its first image as a binary PPM, pixel by pixel through GetPixelRGB: the yardstick of the
// picture loaders against other programs.
//
//   picture_convert IN OUT.eps
//   picture_convert IN OUT.ppm
//
// Exit status: 0 written, 1 the picture is empty (not loaded), 2 the output could not be written,
// 3 wrong arguments.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"
#include "images/eps/EpsWriter.h"

namespace {

bool EndsWithEps(const char* name) {
  const std::size_t n = std::strlen(name);
  return n >= 4 && strcasecmp(name + n - 4, ".eps") == 0;
}

// A figure holds at most 256 colours an image, counted once the picture stands upright.
void PrepareFigure(ImageObj& image) {
  for (ImageObj* at = &image; at != nullptr; at = at->Next) ReducePalette(at, 256);
}

int WritePpm(const ImageObj& image, const char* name) {
  if (image.Raster == nullptr) return 1;
  std::FILE* out = std::fopen(name, "wb");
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: picture_convert IN OUT.eps|OUT.ppm\n", stderr);
    return 3;
  }
  ImageObj image = LoadImage(argv[1]);
  if (image.IsEmpty()) return 1;
  ApplyExifOrientation(image);
  if (!EndsWithEps(argv[2])) return WritePpm(image, argv[2]);
  PrepareFigure(image);
  return WriteImageEPS(argv[2], image) == 0 ? 0 : 2;
}
