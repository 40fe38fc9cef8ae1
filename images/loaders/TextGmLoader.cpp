/*
 * Turns a text list of pixels, one "x,y: (r,g,b)" per line, into a chain of RGB rasters. Lines are
 * parsed into a pixel list, and the raster is made only when the list is complete, since the size
 * and depth come from the largest values in it.
 */
#include "images/loaders/TextGmLoader.h"

#include <cmath>
#include <vector>

#include "images/loaders/PictureFile.h"
#include "utils/TextScanner.h"

namespace {

struct Pixel {
  u32 x, y;
  u32 rgb[3];
};

// A number after optional blanks, its fraction rounded; false unless one stands there.
bool ReadValue(TextScanner& text, u32& value) {
  text.SkipBlanks();
  if (!TextScanner::IsDigit(text.Peek())) return false;
  const double v = std::round(text.ReadDouble());
  // Clamped because casting a larger double to u32 is undefined; MakeImage then refuses the
  // clamped value, as coordinate or colour.
  value = v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<u32>(v);
  return true;
}

bool Expect(TextScanner& text, char c) {
  text.SkipBlanks();
  if (text.Peek() != c) return false;
  text.Next();
  return true;
}

// One pixel line; false when the line is not one.
bool ReadPixel(TextScanner& text, Pixel& p) {
  if (!ReadValue(text, p.x) || !Expect(text, ',') || !ReadValue(text, p.y) || !Expect(text, ':') || !Expect(text, '('))
    return false;
  for (int i = 0; i < 3; ++i)
    if (!ReadValue(text, p.rgb[i]) || !Expect(text, i < 2 ? ',' : ')')) return false;
  return true;
}

// The image of a list of pixels; null when a value passes 16 bits or the raster cannot be made.
Raster2DBase* MakeImage(const std::vector<Pixel>& pixels) {
  u64 width = 0, height = 0;
  u32 largest = 0;
  for (const Pixel& p : pixels) {
    // Widened before adding: in 32 bits, x = 0xFFFFFFFF would wrap to width 0.
    if (p.x >= width) width = u64{p.x} + 1;
    if (p.y >= height) height = u64{p.y} + 1;
    for (u32 v : p.rgb) largest = v > largest ? v : largest;
  }
  if (largest > 65535 || width == 0 || height == 0 || width > 0xFFFFFFFFu || height > 0xFFFFFFFFu) return nullptr;
  // One value above 255 makes the whole image 16-bit; values are stored unscaled, so 255 stays 255
  // there.
  RgbRaster2DBase* raster = MakeRgbRaster2D(static_cast<u32>(width), static_cast<u32>(height), largest > 255 ? 16 : 8);
  if (raster == nullptr) return nullptr;
  for (const Pixel& p : pixels) raster->SetRGB2D(p.x, p.y, {p.rgb[0], p.rgb[1], p.rgb[2], 0});
  return raster;
}

}  // namespace

ImageObj LoadTextGmImage(const char* fileName) {
  ImageObj chain;
  ImageChain images(chain);
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return chain;
  TextScanner text(input.View());
  std::vector<Pixel> pixels;
  auto flush = [&] {
    Raster2DBase* raster = MakeImage(pixels);
    pixels.clear();
    if (raster == nullptr) return false;
    images.Append(raster, nullptr);
    return true;
  };
  while (!text.AtEnd()) {
    text.SkipSpace();
    if (text.AtEnd()) break;
    if (text.Peek() == '#') {
      text.SkipLine();
      continue;
    }
    Pixel p{};
    // A malformed line ends the reading, but the pixels gathered before it still become an image
    // below.
    if (!ReadPixel(text, p)) break;
    text.SkipLine();
    // Pixel 0,0 starts the next image, so the list is flushed before this pixel joins it.
    if (p.x == 0 && p.y == 0 && !pixels.empty() && !flush()) return chain;
    pixels.push_back(p);
  }
  if (!pixels.empty()) flush();
  return chain;
}
