// The checks of the office formats: the compound file's signature and the Word file information
// blocks.
#include "readers/office/OfficeChecks.h"

int CheckOle(ByteView& input, FormatInfo* record) {
  if (!HasSignature(input, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return 0;
  record->longName = "OLE Stream (might be Word or encapsulated WP)";
  record->readerName = "OLE Stream";
  record->extension = "OLE";
  return 1;
}

namespace {

constexpr u16 Word2Ident = 0xA5DB;
constexpr u16 Word6Ident = 0xA5DC;  // Word 6 and Word 95
constexpr u16 Word8Ident = 0xA5EC;
constexpr u16 MacWord5Ident = 0x37FE;

void NameWord(FormatInfo* record, u16 version) {
  record->longName = "Microsoft Word";
  record->readerName = "WORD";
  record->extension = "DOC";
  record->version = version;
}

}  // namespace

// A Word file of its own: only Word 2 and Word 5 for the Macintosh stand outside a compound file,
// each told by the identifier that opens its file information block (Word 2 with an nFib of at most
// 100). Later versions live in a compound file's "WordDocument" stream, which CheckWordStream
// names: their block alone, whose identifier two letters of UTF-16 text can spell ("He" is nFib
// 101), is no document.
int CheckMsWord(ByteView& input, FormatInfo* record) {
  ByteView fields = input;
  const u16 ident = fields.LE16();
  const u16 fib = fields.LE16();
  if (fields.Failed()) return 0;
  if (ident == MacWord5Ident) {
    NameWord(record, 0x500);
    return 5;
  }
  if (ident == Word2Ident && fib <= 100) {
    NameWord(record, 0x200);
    return 2;
  }
  return 0;
}

int CheckWordStream(ByteView& input, FormatInfo* record) {
  ByteView fields = input;
  const u16 ident = fields.LE16();
  const u16 fib = fields.LE16();
  if (fields.Failed()) return 0;
  if (ident == Word6Ident && fib == 101) {
    NameWord(record, 0x600);
    return 6;
  }
  if (ident == Word6Ident && (fib == 103 || fib == 104)) {
    NameWord(record, 0x700);
    return 7;
  }
  if (ident == Word8Ident) {
    NameWord(record, 0x800);
    return 8;
  }
  return 0;
}
