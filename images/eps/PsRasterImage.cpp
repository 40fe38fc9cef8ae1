/*
 * Writes a raster as PostScript: an optional colour table, the working strings, the coordinate
 * setup, the image operator and then the samples as hex digits. One Form, chosen from kind,
 * palette and depth, decides the operator, the size of the scan-line string and the coding of the
 * rows, and these must agree. The operator reads its samples through currentfile, so nothing may
 * be written between it and the first row. The rlecmapimage and colorimage procedures of the
 * prolog work on the names defined here (cmap, grays, npixls, rgbindx), so they have to stand
 * earlier in the output.
 */
#include "images/eps/PsRasterImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "images/ImageObj.h"
#include "images/rasters/RasterGeometry.h"
#include "images/vector/CoordFormat.h"

namespace {

const char kHex[] = "0123456789ABCDEF";

// One row of hex text, written with a single call.
class HexLine {
 public:
  // Only the low eight bits count, high digit first: 0xAB gives A then B.
  void Byte(u32 value) {
    text_.push_back(kHex[(value >> 4) & 15]);
    text_.push_back(kHex[value & 15]);
  }
  void Text(const char* text) {
    while (*text != '\0') text_.push_back(*text++);
  }
  // Ends the line, hands it over in one fwrite and empties the buffer; clear keeps the capacity,
  // so later rows reuse the memory.
  void Write(std::FILE* file) {
    text_.push_back('\n');
    std::fwrite(text_.data(), 1, text_.size(), file);
    text_.clear();
  }

 private:
  std::vector<char> text_;
};

// A 16-bit palette's channels are shown by their high byte.
u32 PaletteByte(u32 value, bool wide) { return wide ? value >> 8 : value; }

// The row codings: indices through cmap, indices resolved to RGB here, raster bytes as stored,
// pixels split into three bytes, and gray samples reduced to 8 bits.
enum class Form { ColourMap, Indexed, PackedBytes, RgbPixels, WideGray };

// Floating gray samples span whatever range the picture has: they are shown from its lowest to
// its highest value, which is what the integer view of their samples cannot give.
struct SampleRange {
  double low = 0.0;
  // Zero means there is no usable range, and ScaledByte then gives 0 for every sample.
  double scale = 0.0;
};

// Scans the whole raster once, since the first row cannot be scaled before the extremes are known.
// NaN samples are passed over, but infinities are not.
SampleRange FloatRange(Raster2DBase& raster) {
  double low = INFINITY, high = -INFINITY;
  const u32 width = raster.GetSize();
  for (u32 y = 0; y < raster.RowCount(); ++y) {
    Raster1DAbstract* row = raster.GetRowRaster(y);
    for (u32 x = 0; x < width; ++x) {
      const double v = row->GetValueD(x);
      if (std::isnan(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  SampleRange range;
  // Written as !(high > low) to catch a flat picture as well as one of NaN only, where low is
  // still +infinity and high -infinity. An infinite span would make the scale 0 or the products
  // NaN.
  if (!(high > low) || !std::isfinite(high - low)) return range;
  range.low = low;
  range.scale = 255.0 / (high - low);
  return range;
}

// Maps low to 0 and high to 255, rounding to nearest. With a range of -1 to 3 the scale is 63.75,
// so 1 becomes 2 * 63.75 + 0.5 = 128. The bounds are tested before the cast, because converting a
// double outside the range of u32 is undefined.
u32 ScaledByte(double v, const SampleRange& range) {
  if (std::isnan(v) || range.scale == 0.0) return 0;
  const double b = (v - range.low) * range.scale + 0.5;
  return b <= 0 ? 0 : b >= 255 ? 255 : static_cast<u32>(b);
}

}  // namespace

void PsRasterImage(std::FILE* file, Raster2DBase* raster, APalette* palette, float centreX, float centreY,
                   float halfWidth, float halfHeight, float angle, int kind) {
  if (file == nullptr || raster == nullptr || raster->GetSize() == 0 || raster->RowCount() == 0) return;
  // The pointers let the loop overwrite the parameters themselves, so the geometry printed below
  // has been through PsFinite.
  for (float* value : {&centreX, &centreY, &halfWidth, &halfHeight, &angle})
    *value = static_cast<float>(PsFinite(*value));
  const u32 width = raster->GetSize();
  const u32 rows = raster->RowCount();
  const int planes = raster->GetPlanes();
  // A negative plane count marks floating samples; the depth is its magnitude, so -32 gives 32.
  const u32 bpp = static_cast<u8>(planes < 0 ? -planes : planes);
  // Gray of these depths goes out as the raster stores it; other depths are brought to 8 bits by
  // WideGray.
  const bool smallGray = bpp == 1 || bpp == 2 || bpp == 4 || bpp == 8;
  Form form;
  // Palettes of at most 8 bits a channel can go into the byte string cmap; deeper ones are
  // resolved pixel by pixel. An indexed picture without a palette falls through to the colour or
  // gray choice.
  if (kind == ImageIndexed && palette != nullptr)
    form = palette->GetPlanes() <= 8 * palette->Channels() ? Form::ColourMap : Form::Indexed;
  else if (kind > ImageGray)
    form = bpp == 24 ? Form::PackedBytes : Form::RgbPixels;
  else
    form = smallGray ? Form::PackedBytes : Form::WideGray;

  if (form == Form::ColourMap) {
    // Every index the depth can hold has an entry: rlecmapimage looks them up unchecked.
    const u32 reachable = bpp <= 8 ? 1u << bpp : 256;
    // A 4-bit raster with a palette of 10 colours still gets 16 entries, 48 bytes; the last six
    // come from a default RgbRecord.
    const u32 entries = std::max(palette->GetSize(), reachable);
    std::fprintf(file,
                 "%% define the colormap\n/cmap %u string def\n%% load up the colormap\ncurrentfile cmap readhexstring",
                 3 * entries);
    HexLine line;
    for (u32 i = 0; i < entries; ++i) {
      // True for entry 0 as well: that newline ends the readhexstring token, which would otherwise
      // run into the first digits.
      if (i % 16 == 0) line.Text("\n");
      RgbRecord rgb;
      if (i < palette->GetSize()) palette->GetRGB(i, &rgb);
      line.Byte(rgb.R);
      line.Byte(rgb.G);
      line.Byte(rgb.B);
      line.Text(" ");
    }
    line.Write(file);
    std::fputs("pop pop  % lose return values from readhexstring\n", file);
  }
  // The scan-line string holds exactly one written row, so the last read of the image cannot run
  // into the PostScript that follows the data.
  u32 lineBytes;
  switch (form) {
    case Form::ColourMap:
    case Form::Indexed: lineBytes = width; break;
    case Form::RgbPixels: lineBytes = 3 * width; break;
    case Form::WideGray: lineBytes = width; break;
    // Widened to 64 bits before multiplying so that the bit count cannot wrap. Ten 1-bit samples
    // take (10 + 7) / 8 = 2 bytes.
    default: lineBytes = static_cast<u32>((u64{width} * bpp + 7) / 8); break;
  }
  // The colorimage fallback turns each RGB row into one gray byte a pixel, hence the width as the
  // size of grays. It sets npixls and rgbindx with store.
  std::fprintf(file,
               "\n%% define string to hold a scanline's worth of data\n/pix %u string def\n\n%% define space for color "
               "conversions\n/grays %u string def  %% space for gray scale line\n/npixls 0 def\n/rgbindx 0 def\n",
               lineBytes, width);
  // Paired with the grestore after the data, which takes back the translations, rotation and
  // scale.
  std::fputs("\ngsave", file);
  if (std::fabs(angle) > 1e-5f)
    std::fprintf(file, "\n%2.2f %2.2f translate\n%g rotate\n%2.2f %2.2f translate", centreX, centreY,
                 static_cast<double>(angle), -centreX, -centreY);
  // Image operators paint the unit square, so the origin moves to a corner and the axes are scaled
  // to the full width and height. A centre of 100 with a half width of 50 gives a shift of 50 and
  // a scale of 100.
  const float dx = centreX - halfWidth;
  const float dy = centreY - halfHeight;
  if (std::fabs(dx) > 0.001f || std::fabs(dy) > 0.001f)
    std::fprintf(file, "\n%% lower left corner\n%2.2f %2.2f translate\n", dx, dy);
  std::fprintf(file, "\n%% size of image (on paper, in 1/72inch coords)\n%2.2f %2.2f scale\n\n", 2 * halfWidth,
               2 * halfHeight);
  // Packed 24-bit colour is declared as 8 because the operator counts bits per component, not per
  // pixel.
  const u32 bits = (form == Form::PackedBytes && kind <= ImageGray) ? bpp : 8;
  // The negative height in the matrix puts the first row written at the top of the unit square,
  // whose y axis points up.
  std::fprintf(file, "%% dimensions of data\n%u %u %u\n%% mapping matrix\n[ %u 0 0 -%u 0 %u]\n\n", width, rows, bits,
               width, rows, rows);
  // The pop in the data procedure drops the flag readhexstring returns and leaves the string. For
  // colour, the prefix joins the word after it into "false 3 colorimage": one data source, three
  // components.
  if (form == Form::ColourMap)
    std::fputs("rlecmapimage\n", file);
  else
    std::fprintf(file, "{currentfile pix readhexstring pop}\n%simage\n", kind > ImageGray ? "false 3 color" : "");

  const bool flip = halfHeight < 0;
  const bool mirror = halfWidth < 0;
  if (flip) FlipRowsVertical(raster);
  if (mirror) MirrorRows(raster);
  // Must be known before the first row is written; integer samples do not use it.
  const SampleRange range = (form == Form::WideGray && planes < 0) ? FloatRange(*raster) : SampleRange();
  const bool widePalette = palette != nullptr && palette->GetPlanes() > 24;
  const u32 paletteSize = palette != nullptr ? palette->GetSize() : 0;
  const u32 packedBytes = static_cast<u32>((u64{width} * bpp + 7) / 8);
  HexLine line;
  for (u32 y = 0; y < rows; ++y) {
    Raster1DAbstract* row = raster->GetRowRaster(y);
    const u8* data = raster->GetRowData(y);
    if (row == nullptr || data == nullptr) {
      line.Write(file);
      continue;
    }
    switch (form) {
      case Form::ColourMap: {
        u32 onLine = 0;
        auto put = [&](u32 value) {
          // Counts hex digits, so a text line holds at most 252 of them, 126 bytes. Breaks may
          // fall anywhere, since readhexstring skips characters that are not hex digits.
          if (onLine > 251) {
            line.Text("\n");
            onLine = 0;
          }
          line.Byte(value & 0xFF);
          onLine += 2;
        };
        for (u32 x = 0; x < width; ++x) {
          // Only literal blocks are written, never runs, and they start afresh on each row. A row
          // of 300 pixels gets the headers 0xFF, 0xFF and 0x80 | 43 = 0xAB, announcing 128, 128
          // and 44 indices.
          if (x % 128 == 0) {
            const u32 remaining = width - x;
            put(remaining > 128 ? 0xFF : 0x80 | (remaining - 1));
          }
          put(row->GetValue(x));
        }
        break;
      }
      case Form::Indexed:
        for (u32 x = 0; x < width; ++x) {
          const u32 index = (bpp == 8 ? data[x] : row->GetValue(x)) & 0xFF;
          RgbRecord rgb;
          // An index past the palette keeps the default record, so the row still gets its three
          // bytes a pixel and the data stay in step.
          if (index < paletteSize) palette->GetRGB(index, &rgb);
          line.Byte(PaletteByte(rgb.R, widePalette) & 0xFF);
          line.Byte(PaletteByte(rgb.G, widePalette) & 0xFF);
          line.Byte(PaletteByte(rgb.B, widePalette) & 0xFF);
        }
        break;
      case Form::PackedBytes: {
        u32 counter = 0;
        for (u32 i = 0; i < packedBytes; ++i) {
          counter += 2;
          // The counter already includes the coming byte, so a line ends at 254 digits and the new
          // one starts with 2.
          if (counter > 254) {
            line.Text("\r\n");
            counter = 2;
          }
          line.Byte(data[i]);
        }
        break;
      }
      case Form::RgbPixels: {
        u32 counter = 0;
        for (u32 x = 0; x < width; ++x) {
          counter += 6;
          // 42 pixels make 252 digits; the next six would pass the limit, so a pixel is never
          // split between lines.
          if (counter > 253) {
            line.Text("\r\n");
            counter = 6;
          }
          // Red is in the low byte of the value and is written first, as colorimage expects.
          const u32 rgb = row->GetValue(x);
          line.Byte(rgb & 0xFF);
          line.Byte((rgb >> 8) & 0xFF);
          line.Byte((rgb >> 16) & 0xFF);
        }
        break;
      }
      case Form::WideGray: {
        u32 counter = 0;
        // Keeps the high byte: 16-bit 0xABCD is shifted by 8 to 0xAB. The remainder holds the
        // shift below 32, as a longer one on a u32 is undefined.
        const u32 shift = (bpp - 8) % 32;
        for (u32 x = 0; x < width; ++x) {
          counter += 2;
          if (counter > 254) {
            line.Text("\r\n");
            counter = 2;
          }
          line.Byte(planes < 0 ? ScaledByte(row->GetValueD(x), range) : (row->GetValue(x) >> shift) & 0xFF);
        }
        break;
      }
    }
    line.Write(file);
  }
  std::fputs("\ngrestore\n", file);
  // The raster belongs to the caller and was rearranged in place, so the same calls put its rows
  // back. A return added between the two pairs would leave it altered.
  if (flip) FlipRowsVertical(raster);
  if (mirror) MirrorRows(raster);
}
