/*
 * Reads images packed one behind another into a chain of RGBA rasters. Both formats share one
 * loop, and PixelOrder settles the byte order of the sizes and the place of each channel. Whatever
 * stops the loop, the images read before it are kept; a file that cannot be opened gives an empty
 * chain.
 */
#include "images/loaders/AaiLoader.h"

#include "images/loaders/PictureFile.h"

namespace {

enum class PixelOrder { Aai, Avs };

ImageObj LoadRgbaChain(const char* fileName, PixelOrder order) {
  ImageObj chain;
  ImageChain images(chain);
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return chain;
  ByteView file = input.View();
  // Eight bytes are the two sizes of a header; a shorter tail ends the chain.
  while (file.Has(8)) {
    const u32 width = order == PixelOrder::Aai ? file.LE32() : file.BE32();
    const u32 height = order == PixelOrder::Aai ? file.LE32() : file.BE32();
    if (width == 0 || height == 0 || width > 65535 || height > 65535) break;
    const u64 rowBytes = u64{width} * 4;
    // Checked before allocating, so sizes the file cannot fill cost no memory. The product needs
    // 64 bits: at 65535 by 65535 it is about 17 billion bytes.
    if (rowBytes * height > file.Remaining()) break;
    RgbaRaster2DBase* raster = MakeRgbaRaster2D(width, height, 8);
    if (raster == nullptr) break;
    for (u32 y = 0; y < height; ++y) {
      const u8* in = BytesAt(file);
      u8* out = raster->GetRowData(y);
      for (u32 x = 0; x < width; ++x, in += 4, out += 4) {
        // Stored alpha 255 and 254 both become 0, 253 becomes 2 and 0 becomes 255.
        if (order == PixelOrder::Aai) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          // 254 is how the format's writers store opaque.
          out[3] = static_cast<u8>(in[3] == 254 ? 0 : 255 - in[3]);
        } else {
          out[0] = in[1];
          out[1] = in[2];
          out[2] = in[3];
          out[3] = static_cast<u8>(255 - in[0]);
        }
      }
      // Advancing row by row leaves the view at the next image's header once the last row is done.
      file.Skip(rowBytes);
    }
    images.Append(raster, nullptr);
  }
  return chain;
}

}  // namespace

ImageObj LoadAaiImage(const char* fileName) { return LoadRgbaChain(fileName, PixelOrder::Aai); }
ImageObj LoadAvsImage(const char* fileName) { return LoadRgbaChain(fileName, PixelOrder::Avs); }
