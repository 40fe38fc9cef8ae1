#include "images/loaders/EpsLoader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "images/Palette.h"
#include "images/loaders/PictureFile.h"
#include "utils/TextScanner.h"

namespace {

constexpr std::size_t WordLimit = 256;

bool IsLineEnd(int c) { return c == '\n' || c == '\r' || c == -1; }

// The words of a PostScript file: runs of up to WordLimit characters between white space.
class WordReader {
 public:
  explicit WordReader(ByteView bytes) : text(bytes) {}

  // The next word, taking the white-space character that ended it; false at the end of the file.
  bool Next() {
    text.SkipSpace();
    if (text.AtEnd()) return false;
    word.clear();
    while (!text.AtEnd() && !TextScanner::IsSpace(text.Peek()) && word.size() < WordLimit)
      word += static_cast<char>(text.Next());
    ended = TextScanner::IsSpace(text.Peek()) ? text.Next() : -1;
    return true;
  }
  bool Is(const char* s) const { return word == s; }
  bool EndedLine() const { return IsLineEnd(ended); }
  // The rest of the current line, unless the last word ended it.
  void SkipRestOfLine() {
    if (!EndedLine()) text.SkipLine();
  }
  // The next word that is not a comment; comments are skipped with the rest of their lines.
  bool NextBesideComments() {
    while (Next()) {
      if (word[0] != '%') return true;
      SkipRestOfLine();
    }
    return false;
  }
  // A decimal integer after optional white space; false, with nothing but the white space taken,
  // when none stands there. Values beyond the 32-bit range saturate.
  bool Integer(i64& value) {
    text.SkipSpace();
    const u64 start = text.Position();
    const bool negative = text.Peek() == '-';
    if (negative || text.Peek() == '+') text.Next();
    u32 digits = 0;
    if (!text.ReadUnsigned(digits)) {
      text.Seek(start);
      value = 0;
      return false;
    }
    value = negative ? -i64{digits} : i64{digits};
    return true;
  }
  i64 Integer() {
    i64 value = 0;
    Integer(value);
    return value;
  }
  // Two hexadecimal digits after optional white space; -1 at the end of the data.
  int HexByte() {
    text.SkipSpace();
    const int high = HexDigit(text.Peek());
    if (high < 0) return -1;
    text.Next();
    const int low = HexDigit(text.Peek());
    if (low < 0) return -1;
    text.Next();
    return high << 4 | low;
  }
  // Past a definition: characters up to white space outside braces; comments skipped.
  void SkipDefinition() {
    int depth = 0;
    for (int c = text.Next(); c != -1; c = text.Next()) {
      if (c == '%') {
        text.SkipLine();
      } else if (c == '{') {
        ++depth;
      } else if (c == '}') {
        if (depth > 0) --depth;
      } else if (depth == 0 && TextScanner::IsSpace(c)) {
        return;
      }
    }
  }

  TextScanner text;
  std::string word;
  int ended = -1;

 private:
  static int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
};

// A raster found in the file: its size, the depth of its samples and how its data are coded.
struct RasterForm {
  u32 width = 0;
  u32 height = 0;
  int depth = 0;
  bool runLength = false;
};

bool Positive(i64 value, u32& out) {
  if (value <= 0 || value > 0xFFFFFFFF) return false;
  out = static_cast<u32>(value);
  return true;
}

// "DisplayImage x y sx sy size w h c 1 x d": a raster of plain hexadecimal data. The position (x, y)
// is often "0 0": only that it is there counts.
bool ReadDisplayImage(WordReader& in, RasterForm& form) {
  i64 x = 0, y = 0;
  if (!in.Integer(x) || !in.Integer(y)) return false;
  if (!in.Next() || !in.Next()) return false;
  if (in.Integer() == 0) return false;
  u32 depth = 0;
  if (!Positive(in.Integer(), form.width) || !Positive(in.Integer(), form.height) || in.Integer() == 0 ||
      in.Integer() != 1 || !in.Next() || !Positive(in.Integer(), depth) || depth > 64)
    return false;
  form.depth = static_cast<int>(depth);
  return true;
}

// "w h bits", the mapping matrix "[ ... ]" on a line of its own, then "rlecmapimage" (run-length
// coded samples of bits each) or an image procedure "{...}" whose next line draws with "image"
// (bits a sample) or "colorimage" (three samples of bits a pixel). Comment lines may stand between.
bool ReadDimensionLine(WordReader& in, RasterForm& form) {
  const i64 width = std::strtoll(in.word.c_str(), nullptr, 10);
  u32 bits = 0;
  if (!Positive(width, form.width) || !Positive(in.Integer(), form.height) || !Positive(in.Integer(), bits) ||
      bits > 16)
    return false;
  if (!in.NextBesideComments() || !in.Is("[")) return false;
  in.SkipRestOfLine();
  if (!in.NextBesideComments()) return false;
  if (in.Is("rlecmapimage")) {
    form.depth = static_cast<int>(bits);
    form.runLength = true;
    return true;
  }
  if (in.word[0] != '{') return false;
  in.SkipRestOfLine();
  form.depth = static_cast<int>(bits);
  while (in.Next()) {
    if (in.Is("colorimage")) form.depth = static_cast<int>(3 * bits);
    if (in.EndedLine()) break;
  }
  return true;
}

// The samples, row after row, into the raster. Run-length blocks: a header of 128 or more is
// followed by header - 127 literal bytes, a smaller one by a byte that repeats header + 1 times.
// The end of the data ends the load with what was read.
void ReadSamples(WordReader& in, const RasterForm& form, Raster2DBase& raster) {
  const u64 rowBytes = (u64{form.width} * static_cast<u64>(form.depth) + 7) / 8;
  for (u32 y = 0; y < raster.RowCount(); ++y) {
    u8* row = raster.GetRowData(y);
    u64 filled = 0;
    while (filled < rowBytes) {
      int header = in.HexByte();
      if (header < 0) return;
      if (!form.runLength) {
        row[filled++] = static_cast<u8>(header);
      } else if (header >= 128) {
        for (int n = header - 127; n > 0; --n) {
          const int b = in.HexByte();
          if (b < 0) return;
          if (filled < rowBytes) row[filled++] = static_cast<u8>(b);
        }
      } else {
        const int b = in.HexByte();
        if (b < 0) return;
        const u64 n = std::min<u64>(static_cast<u64>(header) + 1, rowBytes - filled);
        std::memset(row + filled, b, n);
        filled += n;
      }
    }
  }
}

// Plain hexadecimal data take two characters a byte: a raster taller than the rest of the file can
// fill is cut to the rows that fit.
u32 RowsThatFit(const RasterForm& form, u64 charactersLeft) {
  if (form.runLength) return form.height;
  const u64 rowBytes = (u64{form.width} * static_cast<u64>(form.depth) + 7) / 8;
  const u64 rows = charactersLeft / 2 / rowBytes;
  return rows < form.height ? static_cast<u32>(rows) : form.height;
}

}  // namespace

ImageObj LoadEpsImage(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  WordReader in(input.View());
  if (!in.Next() || in.word.compare(0, 4, "%!PS") != 0) return image;
  in.SkipRestOfLine();

  std::unique_ptr<APalette> palette;
  RasterForm form;
  bool found = false;
  while (!found && in.Next()) {
    if (in.word[0] == '%') {
      in.SkipRestOfLine();
    } else if (in.Is("/cmap")) {
      const u64 at = in.text.Position();
      const i64 n = in.Integer();
      if (n >= 3 && n / 3 <= 256) palette.reset(BuildPalette(static_cast<u32>(n / 3), 8));
      in.text.Seek(at);
      in.SkipDefinition();
    } else if (in.word[0] == '/') {
      in.SkipDefinition();
    } else if (in.Is("cmap")) {
      if (palette == nullptr || !in.Next() || !in.Is("readhexstring")) continue;
      for (u32 i = 0; i < palette->GetSize(); ++i) {
        const int r = in.HexByte(), g = in.HexByte(), b = in.HexByte();
        if (b < 0) break;
        palette->SetRGB(i, {static_cast<u32>(r), static_cast<u32>(g), static_cast<u32>(b), 0});
      }
    } else if (in.Is("DisplayImage")) {
      found = ReadDisplayImage(in, form);
    } else {
      found = ReadDimensionLine(in, form);
    }
  }
  if (!found) return image;
  const u64 left = in.text.AtEnd() ? 0 : input.View().Size() - in.text.Position();
  const u32 rows = RowsThatFit(form, left);
  // "colorimage" data hold red, green and blue bytes: an RGB raster keeps them as colours.
  Raster2DBase* raster = rows == 0          ? nullptr
                         : form.depth == 24 ? MakeRgbRaster2D(form.width, rows, 8)
                                            : MakeRaster2D(form.width, rows, form.depth);
  if (raster != nullptr) {
    ReadSamples(in, form, *raster);
    image.AttachRaster(raster);
  }
  image.AttachPalette(palette.release());
  return image;
}
