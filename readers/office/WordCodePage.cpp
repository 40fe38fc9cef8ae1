// The code page of the 8-bit text of Word 2 and Word 6/95 documents. Their pieces hold bytes in the
// Windows code page of the system that wrote them, which the FIB does not name (poi-word95err.doc is
// Cyrillic while its lid says US English). The summary information of the compound file says it
// (property 1, the code page); failing that, a font whose character set has a code page of its own
// tells it; failing that, Western Europe's cp1252. (Word 97 stores its 8-bit pieces in cp1252
// always.)
#include <cstdio>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "readers/office/WordReader.h"
#include "text/WindowsCharset.h"

namespace {

constexpr u32 CodePageProperty = 1;
constexpr u16 VariantI2 = 2;
constexpr int SymbolCharset = 2;

// The code page that the first section of a property set gives, 0 for none.
u16 PropertySetCodePage(ByteView stream) {
  ByteView header = stream;
  const u16 byteOrder = header.LE16();
  header.Skip(22);
  const u32 sections = header.LE32();
  header.Skip(16);
  const u32 offset = header.LE32();
  if (header.Failed() || byteOrder != 0xFFFE || sections == 0) return 0;
  ByteView section = stream.From(offset);
  section.Skip(4);
  const u32 count = section.LE32();
  for (u32 i = 0; i < count && !section.Failed(); ++i) {
    const u32 id = section.LE32();
    const u32 at = section.LE32();
    if (section.Failed() || id != CodePageProperty) continue;
    ByteView value = stream.From(offset).Sub(at, 6);
    const u16 type = value.LE16();
    value.Skip(2);
    const u16 codePage = value.LE16();
    return value.Failed() || type != VariantI2 ? 0 : codePage;
  }
  return 0;
}

// The converter of a Windows code page, null when the program has none for it.
CharsetConverter* CodePageConverter(u16 codePage) {
  if (codePage < 1250 || codePage > 1258) return nullptr;
  char name[32];
  std::snprintf(name, sizeof name, "cp%uTOinternal", static_cast<unsigned>(codePage));
  CharsetConverter* converter = GetCharsetConverter(name);
  return converter != IdentityConverter() ? converter : nullptr;
}

}  // namespace

CharsetConverter* WordReader::DocumentCodePage() {
  if (archive_ != nullptr) {
    std::vector<u8> summary;
    if (auto entry = OleRootEntry(*archive_, "\005SummaryInformation", OleTypeStream);
        entry && OleReadStream(*archive_, *entry, summary) == 0) {
      if (CharsetConverter* converter = CodePageConverter(PropertySetCodePage(ByteView(summary.data(), summary.size()))))
        return converter;
    }
  }
  // The fonts of Word 6/95: a 16-bit length of the table, then each font's length less one, a flag
  // byte, a 16-bit weight and its character set.
  if (version_ != 2) {
    ByteView fonts = table_.Sub(fib_.Pair(PairSttbfffn).fc, fib_.Pair(PairSttbfffn).lcb);
    fonts.Skip(2);
    while (!fonts.AtEnd() && !fonts.Failed()) {
      const u8 lengthLessOne = fonts.U8();
      ByteView font = fonts.Rest().Sub(0, lengthLessOne);
      fonts.Skip(lengthLessOne);
      font.Skip(3);
      const u8 charset = font.U8();
      if (font.Failed() || charset == SymbolCharset) continue;
      if (CharsetConverter* converter = WindowsCharsetConverter(charset)) return converter;
    }
  }
  return GetCharsetConverter("cp1252TOinternal");
}

void WordReader::ReadSymbolFonts(ByteView fonts) {
  // Word 97's font table: the number of fonts and a 16-bit count of extra bytes (0), then each font's
  // length (the bytes after it): a flag byte, a 16-bit weight, the character set, the index of an
  // alternative name, 10 bytes of PANOSE and 24 of font signature, then the name in UTF-16.
  constexpr u32 NameOffset = 39;
  const u16 count = fonts.LE16();
  fonts.Skip(2);
  symbolFonts_.clear();
  for (u16 i = 0; i < count && !fonts.AtEnd() && !fonts.Failed(); ++i) {
    const u8 length = fonts.U8();
    ByteView font = fonts.Rest().Sub(0, length);
    fonts.Skip(length);
    if (fonts.Failed()) break;
    font.Skip(NameOffset);
    char name[32] = {};
    for (std::size_t k = 0; k + 1 < sizeof name && font.Has(2);) {
      const u16 c = font.LE16();
      if (c == 0) break;
      // The symbol fonts' names are ASCII; any other character ends the comparison.
      name[k++] = c < 0x80 ? static_cast<char>(c) : '?';
    }
    symbolFonts_.push_back(SymbolFontConverter(name));
  }
}
