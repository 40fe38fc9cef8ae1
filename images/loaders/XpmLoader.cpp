#include "images/loaders/XpmLoader.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "images/loaders/PictureFile.h"
#include "utils/TextScanner.h"
#include "images/loaders/X11Colour.h"
#include "images/rasters/RasterSize.h"

namespace {

// The characters inside the string literals of an XPM3 file, with C comments skipped. A NUL byte
// ends the data like the end of the file.
class XpmSourceReader {
 public:
  XpmSourceReader(std::span<const u8> bytes, std::size_t at) : bytes_(bytes), at_(at) {}

  // The characters of the string literals of the next line that holds any.
  std::string NextString() {
    std::string out;
    while (at_ < bytes_.size() && bytes_[at_] != 0) {
      const char c = static_cast<char>(bytes_[at_++]);
      if ((c == '\n' || c == '\r') && !out.empty()) break;
      if (Step(c)) out += c;
    }
    return out;
  }
  // The next character inside a string literal; 0 at the end of the data. Line ends are skipped.
  char NextPixelChar() {
    while (at_ < bytes_.size() && bytes_[at_] != 0) {
      const char c = static_cast<char>(bytes_[at_++]);
      if (c != '\n' && c != '\r' && Step(c)) return c;
    }
    return 0;
  }
  bool AtEnd() const { return at_ >= bytes_.size() || bytes_[at_] == 0; }
  std::size_t Remaining() const { return bytes_.size() - at_; }

 private:
  enum State : u8 { Outside, InString, AfterSlash, InComment, CommentStar };
  // Moves the state on by one character; true when the character belongs to a string.
  bool Step(char c) {
    switch (state_) {
      case Outside:
        if (c == '"')
          state_ = InString;
        else if (c == '/')
          state_ = AfterSlash;
        return false;
      case InString:
        if (c == '"') {
          state_ = Outside;
          return false;
        }
        return true;
      case AfterSlash: state_ = c == '*' ? InComment : Outside; return false;
      case InComment:
        if (c == '*') state_ = CommentStar;
        return false;
      case CommentStar:
        if (c == '/')
          state_ = Outside;
        else if (c != '*')
          state_ = InComment;
        return false;
    }
    return false;
  }

  std::span<const u8> bytes_;
  std::size_t at_;
  State state_ = Outside;
};

struct XpmValues {
  u32 width = 0, height = 0, colours = 0, codeWidth = 0;
};

// "width height colours code-width", blanks between; a hot spot may follow. False when the text
// holds anything but blanks and digits or fewer than four numbers.
bool ParseValues(std::string_view text, XpmValues& values) {
  u32 numbers[4] = {};
  int count = 0;
  TextScanner scan{ByteView(text)};
  for (scan.SkipBlanks(); !scan.AtEnd(); scan.SkipBlanks()) {
    u32 n = 0;
    if (!scan.ReadUnsigned(n)) return false;
    if (count < 4) numbers[count] = n;
    ++count;
  }
  if (count < 4) return false;
  values = {numbers[0], numbers[1], numbers[2], numbers[3]};
  return values.width != 0 && values.height != 0 && values.colours != 0 && values.codeWidth != 0;
}

int BitsForColours(u32 n) { return n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : n <= 256 ? 8 : 16; }

// Codes of up to 4 characters to colour indices; the first colour with a code wins.
class CodeTable {
 public:
  explicit CodeTable(u32 codeWidth) : width_(codeWidth) {
    if (width_ <= 2) dense_.assign(std::size_t{1} << (8 * width_), 0);
  }
  void Add(std::string_view code, u32 index) {
    const u32 key = Key(code);
    if (!dense_.empty()) {
      if (dense_[key] == 0) dense_[key] = index + 1;
    } else {
      sparse_.try_emplace(key, index);
    }
  }
  // The colour index of a code; 0 when no colour has it.
  u32 Find(u32 key) const {
    if (!dense_.empty()) return dense_[key] == 0 ? 0 : dense_[key] - 1;
    const auto found = sparse_.find(key);
    return found == sparse_.end() ? 0 : found->second;
  }
  static u32 Key(std::string_view code) {
    u32 key = 0;
    for (char c : code) key = key << 8 | static_cast<u8>(c);
    return key;
  }

 private:
  u32 width_;
  std::vector<u32> dense_;  // index + 1, 0 for none
  std::unordered_map<u32, u32> sparse_;
};

// Stores the pixel values of one row.
void PutRow(Raster2DBase& raster, u32 y, const std::vector<u32>& values) {
  const int planes = raster.GetPlanes();
  if (planes == 8) {
    u8* row = raster.GetRowData(y);
    for (std::size_t x = 0; x < values.size(); ++x) row[x] = static_cast<u8>(values[x]);
    return;
  }
  Raster1DAbstract* row = raster.GetRowRaster(y);
  for (std::size_t x = 0; x < values.size(); ++x) row->SetValue(static_cast<u32>(x), values[x]);
}

// The rows the remaining bytes can hold at the least, a code per pixel: a header that claims a
// bigger picture than the file holds gets no bigger raster than the file can fill.
u32 RowsThatFit(const XpmValues& values, u64 remaining) {
  const u64 perRow = u64{values.width} * values.codeWidth;
  return static_cast<u32>(std::min<u64>(values.height, remaining / perRow + 1));
}

std::string_view Line(std::span<const u8> bytes, std::size_t& at) {
  const std::size_t start = at;
  while (at < bytes.size() && bytes[at] != '\n') ++at;
  std::size_t end = at;
  if (at < bytes.size()) ++at;
  if (end > start && bytes[end - 1] == '\r') --end;
  return {reinterpret_cast<const char*>(bytes.data()) + start, end - start};
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// "static char *name[] = {", with const before char and blanks where C allows them; the offset
// just after the brace, or 0 when the line is not such a declaration.
std::size_t DeclarationEnd(std::string_view line) {
  std::size_t at = 0;
  const auto blanks = [&] {
    const std::size_t start = at;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at > start;
  };
  const auto word = [&](std::string_view w) {
    if (line.substr(at, w.size()) != w) return false;
    at += w.size();
    return true;
  };
  if (!word("static") || !blanks()) return 0;
  if (word("const") && !blanks()) return 0;
  if (!word("char")) return 0;
  blanks();
  if (!word("*")) return 0;
  blanks();
  const std::size_t name = at;
  while (at < line.size() && IsNameChar(line[at])) ++at;
  if (at == name) return 0;
  blanks();
  if (!word("[")) return 0;
  blanks();
  if (!word("]")) return 0;
  blanks();
  if (!word("=")) return 0;
  blanks();
  if (!word("{")) return 0;
  return at;
}

}  // namespace

ImageObj LoadXpm3Image(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  const std::span<const u8> bytes = input.View().Bytes();
  std::size_t at = 0;
  std::string_view line = Line(bytes, at);
  if (line == "/* XPM */") line = Line(bytes, at);
  const std::size_t declaration = DeclarationEnd(line);
  if (declaration == 0) return image;
  XpmSourceReader source(
      bytes, static_cast<std::size_t>(line.data() - reinterpret_cast<const char*>(bytes.data())) + declaration);

  XpmValues values;
  if (!ParseValues(source.NextString(), values)) return image;
  if (values.codeWidth > 4 || values.colours > 65536 || values.colours > source.Remaining()) return image;
  const u32 n = values.colours, w = values.codeWidth;
  CodeTable codes(w);
  std::vector<X11Colour> colours(n);
  bool deep = false;
  std::vector<bool> isDeep(n, false);
  for (u32 j = 0; j < n; ++j) {
    const std::string text = source.NextString();
    if (text.size() < w) continue;
    codes.Add(std::string_view(text).substr(0, w), j);
    X11Colour colour;
    const X11ColourResult result = FindX11Colour(text.c_str() + w, &colour);
    if (result == X11ColourNone) continue;
    colours[j] = colour;
    isDeep[j] = result == X11ColourHex16;
    deep = deep || isDeep[j];
  }
  APalette* palette = BuildPalette(n, deep ? 16 : 8);
  if (palette == nullptr) return image;
  for (u32 j = 0; j < n; ++j) {
    X11Colour c = colours[j];
    if (deep && !isDeep[j]) c = {c.R * 257, c.G * 257, c.B * 257, 0};
    palette->SetRGB(j, {c.R, c.G, c.B, 0});
  }
  if (IsGrayPalette(palette, 0)) {
    delete palette;
    palette = nullptr;
  }
  image.AttachPalette(palette);

  Raster2DBase* raster = MakeRaster2D(values.width, RowsThatFit(values, source.Remaining()), BitsForColours(n));
  if (raster == nullptr) return image;
  image.AttachRaster(raster);
  std::vector<u32> row(values.width);
  std::string code(w, '\0');
  for (u32 y = 0; y < raster->RowCount() && !source.AtEnd(); ++y) {
    u32 x = 0;
    for (; x < values.width; ++x) {
      for (u32 k = 0; k < w; ++k) code[k] = source.NextPixelChar();
      if (code[w - 1] == 0) break;
      row[x] = codes.Find(CodeTable::Key(code));
    }
    std::fill(row.begin() + x, row.end(), 0);
    PutRow(*raster, y, row);
  }
  return image;
}

ImageObj LoadXpm2Image(const char* fileName) {
  ImageObj image;
  MappedInput input;
  if (!OpenPictureFile(fileName, input)) return image;
  const std::span<const u8> bytes = input.View().Bytes();
  std::size_t at = 0;
  std::string_view line = Line(bytes, at);
  if (line == "! XPM2") line = Line(bytes, at);
  XpmValues values;
  if (line.empty() || !ParseValues(line, values)) return image;
  if (values.codeWidth > 2 || values.colours > 256) return image;
  const u32 n = values.colours, w = values.codeWidth;
  APalette* palette = BuildPalette(n, 8);
  if (palette == nullptr) return image;
  image.AttachPalette(palette);
  CodeTable codes(w);
  for (u32 i = 0; i < n && at < bytes.size(); ++i) {
    const std::string text(Line(bytes, at));
    if (text.size() < w) continue;
    codes.Add(std::string_view(text).substr(0, w), i);
    X11Colour colour;
    const X11ColourResult result = FindX11Colour(text.c_str() + w, &colour);
    if (result == X11ColourNone) continue;
    const int shift = result == X11ColourHex16 ? 8 : 0;
    palette->SetRGB(i, {colour.R >> shift, colour.G >> shift, colour.B >> shift, 0});
  }
  Raster2DBase* raster = MakeRaster2D(values.width, RowsThatFit(values, bytes.size() - at), BitsForColours(n));
  if (raster == nullptr) return image;
  image.AttachRaster(raster);
  std::vector<u32> row(values.width);
  // Pixels are read character by character; line ends count for nothing wherever they stand.
  const auto next = [&]() -> int {
    while (at < bytes.size() && (bytes[at] == '\n' || bytes[at] == '\r')) ++at;
    return at < bytes.size() ? bytes[at++] : -1;
  };
  for (u32 y = 0; y < raster->RowCount() && at < bytes.size(); ++y) {
    u32 x = 0;
    for (; x < values.width; ++x) {
      u32 key = 0;
      int c = 0;
      for (u32 k = 0; k < w && c >= 0; ++k) {
        c = next();
        key = key << 8 | static_cast<u32>(c & 255);
      }
      if (c < 0) break;
      row[x] = codes.Find(key);
    }
    std::fill(row.begin() + x, row.end(), 0);
    PutRow(*raster, y, row);
  }
  return image;
}
