// The byte of an internal code in the output code page. It is found by inverting the table that reads
// the same code page, so that a letter is written out as the very byte that would read back as it;
// no byte is typed twice.
#include <cstddef>
#include <iterator>

#include "charsets/latex/CharForms.h"
#include "charsets/CharsetTables.h"
#include "charsets/InternalChar.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

struct CodePageTable {
  u16 page;          // the value of OutputCodePage
  const u16* table;  // byte to internal code, 0 = no character
  int count;
};

template <std::size_t N>
constexpr CodePageTable Page(u16 page, const u16 (&table)[N]) {
  return {page, table, static_cast<int>(N)};
}

// 866 is an output code page only: its table is generated for this inverse and read by no converter.
// Kamenický (895) has no bytes: LaTeX has no input encoding that reads them.
// KOI8-R is written through a table of its own, because the one that reads it takes its Cyrillic Ё ё
// for the Latin Ë ë, and text written in KOI8-R must hold the Cyrillic letters at those bytes.
const CodePageTable CodePageTables[] = {
    Page(1, iso_8859_1TOinternalTable), Page(2, iso_8859_2TOinternalTable), Page(8, koi8_r_writtenTOinternalTable),
    Page(852, cp852TOinternalTable), Page(866, cp866TOinternalTable), Page(1250, cp1250TOinternalTable),
    Page(1251, cp1251TOinternalTable),
};
constexpr int CodePageCount = static_cast<int>(std::size(CodePageTables));

// Each page's inverse is built on its first lookup; a run writes in one code page only.
u8 Inverse[CodePageCount][InternalCharCount];
bool InverseBuilt[CodePageCount];

const u8* InverseOf(int index) {
  if (!InverseBuilt[index]) {
    const CodePageTable& page = CodePageTables[index];
    // Downwards, so that where several bytes read as one code the lowest byte is the one that stays.
    for (int byte = page.count - 1; byte > 0; --byte) {
      const u16 code = page.table[byte];
      if (code != 0 && code < InternalCharCount) Inverse[index][code] = static_cast<u8>(byte);
    }
    InverseBuilt[index] = true;
  }
  return Inverse[index];
}

// One constant text per byte: a letter's text stays valid while later characters are converted.
struct ByteTexts {
  char text[256][2] = {};
  constexpr ByteTexts() {
    for (int byte = 0; byte < 256; ++byte) text[byte][0] = static_cast<char>(byte);
  }
};
constexpr ByteTexts Texts;

}  // namespace

u8 OutputCodePageByte(u16 code) {
  if (code >= InternalCharCount) return 0;
  for (int index = 0; index < CodePageCount; ++index) {
    if (CodePageTables[index].page == ThisRun().OutputCodePage) return InverseOf(index)[code];
  }
  return 0;
}

const char* OutputCodePageText(u16 code) {
  const u8 byte = OutputCodePageByte(code);
  return byte != 0 ? Texts.text[byte] : nullptr;
}
