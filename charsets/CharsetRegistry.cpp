// The converters of this library, registered in their fixed order. Function-local statics: built on
// the first call, destroyed at exit in the reverse order, each unlinking itself.
#include "charsets/CharsetConverter.h"
#include "charsets/CharsetTables.h"

#include <cstddef>

namespace {
// Takes the length from the array's type, so a table and its count cannot disagree; a plain
// pointer does not compile here.
template <std::size_t N>
u16 CountOf(const u16 (&)[N]) {
  // A table of 65536 entries would wrap to a count of 0, which marks the identity converter and
  // makes the table's bounds check reject every code.
  static_assert(N <= 0xFFFF);
  return static_cast<u16>(N);
}
}  // namespace

void InitCharsetTables() {
  // Called only for its effect: the identity converter is built before the tables below, so it
  // stands behind them in the list and outlives them at exit.
  IdentityConverter();
  // Nothing reads these variables; constructing them is what registers them, and the string is the
  // key they are found by.
  static CharsetTable16 wp4a("wp4aTOinternal", CountOf(wp4aTOinternalTable), wp4aTOinternalTable);
  static CharsetTable16 wp5("wp5TOinternal", CountOf(wp5TOinternalTable), wp5TOinternalTable);
  static CharsetTable16 wp5cz("wp5_czTOinternal", CountOf(wp5_czTOinternalTable), wp5_czTOinternalTable);
  static CharsetTable16 wp6("wp6TOinternal", CountOf(wp6TOinternalTable), wp6TOinternalTable);
  // Plain Macintosh text: in Macintosh WordPerfect documents and in metafile fonts.
  static CharsetTable16 macRoman("MacRomanTOinternal", CountOf(MacRomanTOinternalTable), MacRomanTOinternalTable);
}

void RegisterCodePageTables() {
  // Kamenický is known under both of its names.
  static CharsetTable16 kam("kamTOinternal", CountOf(kamTOinternalTable), kamTOinternalTable);
  // A converter holds one name, so the second name needs a list entry of its own; both entries
  // point at the same table.
  static CharsetTable16 cp895("cp895TOinternal", CountOf(kamTOinternalTable), kamTOinternalTable);
  // The names must match what callers ask for to the letter: a misspelt one raises no error but
  // yields the identity converter, which passes codes through unchanged.
  static CharsetTable16 iso1("iso_8859_1TOinternal", CountOf(iso_8859_1TOinternalTable), iso_8859_1TOinternalTable);
  static CharsetTable16 iso2("iso_8859_2TOinternal", CountOf(iso_8859_2TOinternalTable), iso_8859_2TOinternalTable);
  static CharsetTable16 iso3("iso_8859_3TOinternal", CountOf(iso_8859_3TOinternalTable), iso_8859_3TOinternalTable);
  static CharsetTable16 iso4("iso_8859_4TOinternal", CountOf(iso_8859_4TOinternalTable), iso_8859_4TOinternalTable);
  static CharsetTable16 iso5("iso_8859_5TOinternal", CountOf(iso_8859_5TOinternalTable), iso_8859_5TOinternalTable);
  static CharsetTable16 iso6("iso_8859_6TOinternal", CountOf(iso_8859_6TOinternalTable), iso_8859_6TOinternalTable);
  static CharsetTable16 iso7("iso_8859_7TOinternal", CountOf(iso_8859_7TOinternalTable), iso_8859_7TOinternalTable);
  static CharsetTable16 iso8("iso_8859_8TOinternal", CountOf(iso_8859_8TOinternalTable), iso_8859_8TOinternalTable);
  static CharsetTable16 iso9("iso_8859_9TOinternal", CountOf(iso_8859_9TOinternalTable), iso_8859_9TOinternalTable);
  static CharsetTable16 iso10("iso_8859_10TOinternal", CountOf(iso_8859_10TOinternalTable),
                              iso_8859_10TOinternalTable);
  static CharsetTable16 cp437("cp437TOinternal", CountOf(cp437TOinternalTable), cp437TOinternalTable);
  static CharsetTable16 cp850("cp850TOinternal", CountOf(cp850TOinternalTable), cp850TOinternalTable);
  static CharsetTable16 cp852("cp852TOinternal", CountOf(cp852TOinternalTable), cp852TOinternalTable);
  static CharsetTable16 cp1250("cp1250TOinternal", CountOf(cp1250TOinternalTable), cp1250TOinternalTable);
  static CharsetTable16 cp1251("cp1251TOinternal", CountOf(cp1251TOinternalTable), cp1251TOinternalTable);
  static CharsetTable16 cp1252("cp1252TOinternal", CountOf(cp1252TOinternalTable), cp1252TOinternalTable);
  static CharsetTable16 cp1253("cp1253TOinternal", CountOf(cp1253TOinternalTable), cp1253TOinternalTable);
  static CharsetTable16 cp1254("cp1254TOinternal", CountOf(cp1254TOinternalTable), cp1254TOinternalTable);
  static CharsetTable16 cp1255("cp1255TOinternal", CountOf(cp1255TOinternalTable), cp1255TOinternalTable);
  static CharsetTable16 cp1256("cp1256TOinternal", CountOf(cp1256TOinternalTable), cp1256TOinternalTable);
  static CharsetTable16 cp1276("cp1276TOinternal", CountOf(cp1276TOinternalTable), cp1276TOinternalTable);
  static CharsetTable16 koi8cs("koi8csTOinternal", CountOf(koi8csTOinternalTable), koi8csTOinternalTable);
  static CharsetTable16 koi8r("koi8_rTOinternal", CountOf(koi8_rTOinternalTable), koi8_rTOinternalTable);
  // Looked up in two steps: 0x2116 reads entry 0x16 of page 0x21, and gives 0 if that page is null
  // or past the page count. TextCharToLatex compares this very name before it tries the forms of
  // characters without an internal code, so renaming it would switch those off.
  static CharsetPagedTable16 unicode("unicodeTOinternal", unicodeTOinternalPageCount, unicodeTOinternalPages);
  // The opposite direction: the index is an internal code and the result a Unicode value, with 0
  // for codes past the table's end.
  static CharsetTable16 toUnicode("internalTOunicode", CountOf(internalTOunicodeTable), internalTOunicodeTable);
  // The encodings of the fonts that the text of converted pictures is shown in.
  static CharsetTable16 toCp1276("internalTOcp1276", CountOf(internalTOcp1276Table), internalTOcp1276Table);
  // Built last, so it heads the list when the first call returns.
  static CharsetTable16 toSymbol("internalTOsymbol", CountOf(internalTOsymbolTable), internalTOsymbolTable);
}
