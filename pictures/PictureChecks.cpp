// The checks of the picture formats: the signatures of PNG, BMP, PostScript and the metafiles, and
// the first element of an SVG file.
#include "pictures/PictureChecks.h"

#include "text/FirstElement.h"

namespace {

// The little-endian u32 at an offset of the input, only when all four bytes lie inside it.
bool ReadLE32At(const ByteView& input, u64 offset, u32* value) {
  ByteView at = input.Sub(offset, 4);
  *value = at.LE32();
  return !at.Failed();
}

}  // namespace

int CheckPngFile(ByteView& input, FormatInfo* record) {
  if (!HasSignature(input, "\x89PNG\r\n\x1A\n")) return 0;
  record->longName = "PNG image";
  record->readerName = record->extension = "PNG";
  record->version = 0;
  return 1;
}

int CheckBmp(ByteView& input, FormatInfo* record) {
  if (!HasSignature(input, "BM")) return 0;
  record->longName = "BMP image";
  record->readerName = record->extension = "BMP";
  record->version = 0;
  return 1;
}

int CheckPostScript(ByteView& input, FormatInfo* record) {
  if (!HasSignature(input, "%!PS")) return 0;
  record->longName = "PostScript file";
  record->readerName = record->extension = "PS";
  return 1;
}

int CheckSvg(ByteView& input, FormatInfo* record) {
  // SVG files often open with a long DOCTYPE, whose internal subset may hold ">".
  constexpr PrologRules Rules{.limit = 1400};
  constexpr int SvgScore = 2;
  const std::optional<std::string_view> tag = FirstElement(input, Rules);
  if (!tag || !TagBeginsWith(*tag, "SVG")) return 0;
  record->longName = record->readerName = "SVG";
  record->extension = "svg";
  return SvgScore;
}

int CheckMetafile(ByteView& input, FormatInfo* record) {
  constexpr u32 PlaceableKey = 0x9AC6CDD7;
  constexpr u32 PlainHeader = 0x00090001;   // in-memory type 1, header of 9 words
  constexpr u32 EmfSignature = 0x464D4520;  // " EMF"
  record->longName = "Windows Metafile";
  record->readerName = record->extension = "WMF";
  ByteView fields = input;
  u32 first = fields.LE32();
  if (fields.Failed()) return 0;
  u32 second = fields.LE32();
  if (first == PlaceableKey) {
    record->readerName = "WMFspecial";
    return 1;
  }
  if (first == PlainHeader) return 1;

  record->longName = "Enhanced Metafile";
  record->readerName = record->extension = "EMF";
  if (fields.Failed()) return 0;
  if (first == EmfSignature && second == 0x100) return 1;
  // A header record (type 1) long enough to hold the signature at offset 40.
  u32 signature = 0;
  return first == 1 && second >= 80 && ReadLE32At(input, input.Position() + 40, &signature) && signature == EmfSignature
             ? 1
             : 0;
}
