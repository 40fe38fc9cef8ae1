// The code tables of WordPerfect 4.x and 1.x documents: which handler each code reaches and what the
// log calls it, and the handlers of the single-byte codes and the small fixed-length groups. Rows are
// searched in order. Codes known but not converted are rows without handler, described with a
// leading "!". The 1.x table takes most rows from the 4.x one.
#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <span>

#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/LineActions.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp4Groups.h"
#include "readers/wordperfect/Wp4Reader.h"
#include "readers/wordperfect/WpDecoders.h"
#include "utils/BinaryIO.h"

namespace {

// Reports the group unless its fields were all there; true when they were.
bool FieldsFit(Wp4Reader& r, const ByteView& data) {
  // A read past the end marks the view as failed, so one check after the last read covers every
  // field. Handlers call this before they store or write anything, which leaves the reader's
  // settings as they were when a group is cut short.
  if (!data.Failed()) return true;
  ReportCorruptedWp4Group(r, r.ObjectPosition);
  return false;
}

// The tables hold handlers of one signature. These wrappers fit the shared actions to it and
// supply the argument that the code implies; the object goes unnamed where the code has no data to
// read.
void PageNumber(Wp4Reader& r, WpObject&) { InsertPageNumber(r); }
void Blank(Wp4Reader& r, WpObject&) { PutBlank(r); }
void HardReturnCode(Wp4Reader& r, WpObject&) { HardReturn(r); }
void SoftPageCode(Wp4Reader& r, WpObject&) { EndParagraph(r, 'p'); }
void HardPageCode(Wp4Reader& r, WpObject&) { EndParagraph(r, 'P'); }
void SoftReturnCode(Wp4Reader& r, WpObject&) { SoftReturn(r); }
void JustifyFull(Wp4Reader& r, WpObject&) { Justify(r, 1); }
void JustifyLeft(Wp4Reader& r, WpObject&) { Justify(r, 0); }
// Goes back to the same justification that JustifyFull sets, but only while a centred line is
// open; a stray end code changes nothing.
void CenterEnd(Wp4Reader& r, WpObject&) {
  if (r.LineEnvelope == Envelope::CentredLine) Justify(r, 1);
}
void CenterPageCode(Wp4Reader& r, WpObject&) { CenterPage(r); }
// Opens as many columns as the last column definition stored in ColumnCount, so Wp4ColumnDef has
// to have run before this code for its count to be used.
void ColumnsOn(Wp4Reader& r, WpObject&) { SetColumns(r, r.ColumnCount); }
void TwoColumns(Wp4Reader& r, WpObject&) { SetColumns(r, 2); }
void ColumnsOff(Wp4Reader& r, WpObject&) { SetColumns(r, 1); }
void ColumnsEnd(Wp4Reader& r, WpObject&) { SetColumns(r, 0); }
void WidowOrphanOn(Wp4Reader& r, WpObject&) { SetWidowOrphan(r, 3); }
void WidowOrphanOff(Wp4Reader& r, WpObject&) { SetWidowOrphan(r, 0); }
// The comparison relies on the order of the LineStatus values: states below Empty end the
// paragraph with 's', Empty and those after it with 'h'.
void HardReturnSoftPage(Wp4Reader& r, WpObject&) { EndParagraph(r, r.LineState < LineStatus::Empty ? 's' : 'h'); }
void RedlineOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrRedline); }
void RedlineOff(Wp4Reader& r, WpObject&) { SwitchAttributeOff(r, AttrRedline); }
void StrikeoutOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrStrikeout); }
void StrikeoutOff(Wp4Reader& r, WpObject&) { SwitchAttributeOff(r, AttrStrikeout); }
// The underline-mode group decides whether underline is single or double.
void UnderlineOn(Wp4Reader& r, WpObject&) {
  // Only bit 0 of the mode counts: mode 3 gives double underline, mode 2 single.
  SwitchAttributeOn(r, (r.UnderlineMode & 1) != 0 ? AttrDoubleUnderline : AttrUnderline);
}
// The 1.x table has no underline-mode row, so its underline code comes here and leaves
// UnderlineMode out of account.
void SingleUnderlineOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrUnderline); }
// Both kinds are removed because the mode may have changed since the underline was switched on, so
// the current mode cannot tell which of the two is open.
void UnderlineOff(Wp4Reader& r, WpObject&) {
  AttrRemoveAndWrite(r, AttrUnderline);
  AttrRemoveAndWrite(r, AttrDoubleUnderline);
}
void PartTitleOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrPartTitle); }
void PartTitleOff(Wp4Reader& r, WpObject&) { SwitchAttributeOff(r, AttrPartTitle); }
void CancelHyphenationCode(Wp4Reader& r, WpObject&) { CancelHyphenation(r); }
void BoldOff(Wp4Reader& r, WpObject&) { SwitchAttributeOff(r, AttrBold); }
void BoldOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrBold); }
void HyphenationOff(Wp4Reader& r, WpObject&) { SetHyphenation(r, 0); }
void HyphenationOn(Wp4Reader& r, WpObject&) { SetHyphenation(r, 1); }
void HardSpace(Wp4Reader& r, WpObject&) { PutText(r, "~"); }
void HyphenCode(Wp4Reader& r, WpObject&) { HyphenChar(r); }
void SoftHyphenCode(Wp4Reader& r, WpObject&) { SoftHyphen(r); }
void ItalicOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrItalic); }
void ItalicOff(Wp4Reader& r, WpObject&) { SwitchAttributeOff(r, AttrItalic); }
void ShadowOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrShadow); }
void ShadowOff(Wp4Reader& r, WpObject&) { SwitchAttributeOff(r, AttrShadow); }
void OutlineOn(Wp4Reader& r, WpObject&) { SwitchAttributeOn(r, AttrOutline); }
void OutlineOff(Wp4Reader& r, WpObject&) { SwitchAttributeOff(r, AttrOutline); }

// A superscript or subscript code raises or lowers the next character only.
void Superscript(Wp4Reader& r, WpObject&) {
  // The attribute is pushed here without going through SwitchAttributeOn, and ScriptPending
  // records that it has to end after one character. Superscript sets 0x82 and subscript 0x81: bit
  // 7 is common to both and the low bits tell them apart. The bits are OR-ed in, so a script
  // already pending is not lost.
  AttrPush(r.Attributes, AttrSuperscript);
  r.ScriptPending |= 0x82;
}
void Subscript(Wp4Reader& r, WpObject&) {
  AttrPush(r.Attributes, AttrSubscript);
  r.ScriptPending |= 0x81;
}

void Advance(Wp4Reader& r, double amount) {
  // On a line of no text the space would stand between paragraphs, where the line's end "\\\\"
  // finds no line to end: the strut makes the line the word processor shows there.
  if (r.NestingMode == Nesting::Main && !LineHoldsText(r)) {
    PutText(r, "\\strut");
    // The strut counts as text. Marking the line keeps a further advance code on it from putting
    // out a second strut.
    MarkLineHoldsText(r);
  }
  // The starred form of \vspace keeps its space at a page break, where LaTeX drops that of the
  // plain form.
  std::fprintf(r.TextStream, "\\vspace*{%2.2fex}", amount);
  r.Describe("Advance Up/Down %2.2f", amount);
}
void AdvanceUp(Wp4Reader& r, WpObject&) { Advance(r, 0.5); }
void AdvanceDown(Wp4Reader& r, WpObject&) { Advance(r, -0.5); }

// 0xC1: old and new spacing in half lines.
void Wp4LineSpacing(Wp4Reader& r, WpObject& object) {
  ByteView data = Wp4GroupData(r, object);
  data.U8();  // the spacing before the change
  const u8 spacing = data.U8();
  if (!FieldsFit(r, data)) return;
  // The table stream counts 128 to a full line, so a half line is 64: a spacing of 3 becomes 192
  // and is logged as 1.50. The largest byte gives 255 * 64 = 16320, well within 16 bits.
  const u16 value = static_cast<u16>(spacing * 64);
  // The tag byte goes out ahead of its fields, and both only after FieldsFit, so a damaged group
  // leaves no partial record in the table stream.
  std::fputc(TagSpacing, r.TableStream);
  savestruct(r.TableStream, SpacingFields, value);
  r.Describe("Line Spacing %2.2f", value / 128.0);
}

void CenterLineCode(Wp4Reader& r, WpObject&) { CenterLine(r); }

// 0xC4: the subcode tells a flush right (with dot leaders in bit 7) from an alignment.
void Wp4Align(Wp4Reader& r, WpObject&) {
  // Masking bit 7 lets one test serve with and without leaders: subcode 0x8A is kind 0x0A with
  // leaders, 0x0C is kind 0x0C without. Other kinds are only logged.
  const int kind = r.ObjectSubcode & 0x7F;
  if (kind == 0x0A || kind == 0x0C)
    FlushRight(r, r.ObjectSubcode >> 7);
  else
    r.Describe("!Align(%d)", r.ObjectSubcode);
}

// The decoders from here on serve more than one format, and the last argument tells them how the
// group's bytes are laid out. Passing the wrong one would read the fields from the wrong places.
void PageNumberPositionCode(Wp4Reader& r, WpObject& o) { PageNumberPosition(r, Wp4GroupData(r, o), FormatWp4); }
void SetPageNumberCode(Wp4Reader& r, WpObject& o) { SetPageNumber(r, Wp4GroupData(r, o), FormatWp4); }
void FontSizeCode(Wp4Reader& r, WpObject& o) { SetFontSize(r, Wp4GroupData(r, o), FormatWp4); }
void IndentCode(Wp4Reader& r, WpObject& o) { StartIndent(r, Wp4GroupData(r, o), FormatWp4); }
// The same decoder as IndentCode; the 20 in place of FormatWp4 is all that sets the two codes
// apart.
void IndentToTabCode(Wp4Reader& r, WpObject& o) { StartIndent(r, Wp4GroupData(r, o), 20); }
void SuppressCode(Wp4Reader& r, WpObject& o) { SuppressPageNumbering(r, Wp4GroupData(r, o), FormatWp4); }
// Codes 0xD3 and 0xE4 both set the footnote number but store it in different layouts, so the
// format arguments must not be swapped.
void FootnoteWordCode(Wp4Reader& r, WpObject& o) { SetFootnoteNumber(r, Wp4GroupData(r, o), FormatFootnoteWord); }
void FootnoteNumberCode(Wp4Reader& r, WpObject& o) { SetFootnoteNumber(r, Wp4GroupData(r, o), FormatWp4); }
void TocMarkStart(Wp4Reader& r, WpObject& o) { StartTocMark(r, Wp4GroupData(r, o), FormatWp4); }
void TocMarkEnd(Wp4Reader& r, WpObject& o) { EndTocMark(r, Wp4GroupData(r, o), FormatWp4); }
void DateCode(Wp4Reader& r, WpObject&) { InsertDate(r); }
void ParagraphNumberCode(Wp4Reader& r, WpObject& o) { ParagraphNumber(r, Wp4GroupData(r, o)); }
void EndIndentCode(Wp4Reader& r, WpObject&) { EndIndent(r); }

// 0xDA: a byte, then the option byte.
void Wp4UnderlineMode(Wp4Reader& r, WpObject& object) {
  ByteView data = Wp4GroupData(r, object);
  data.Skip(1);
  const u8 mode = data.U8();
  if (!FieldsFit(r, data)) return;
  // Nothing is written to the output here. The mode takes effect at the next UnderlineOn, and text
  // already underlined keeps the kind it was opened with.
  r.UnderlineMode = mode;
  r.Describe("Und Opt %u", static_cast<unsigned>(mode));
}

// 0xE1 c 0xE1: a character of the document's extended set.
void Wp4ExtChar(Wp4Reader& r, WpObject& object) {
  ByteView data = Wp4GroupData(r, object);
  const u8 c = data.U8();
  if (!FieldsFit(r, data)) return;
  // The character takes the place of the subcode in both the reader and the object, so that the
  // two agree for whatever looks at them later.
  r.ObjectSubcode = c;
  object.subcode = c;
  CharacterStr(r, CharToLatex(c, &r, r.InputCharset).Text());
  r.Describe(":%u", static_cast<unsigned>(c));
}

// 0xF0: two bytes, then the flags; bit 7 switches numbering on.
void Wp4LineNumbering(Wp4Reader& r, WpObject& object) {
  ByteView data = Wp4GroupData(r, object);
  data.Skip(2);
  const u8 flags = data.U8();
  if (!FieldsFit(r, data)) return;
  // Only bit 7 is handed on: flags of 0x85 become 0x80 and flags of 0x05 become 0.
  LineNumbering(r, static_cast<u8>(flags & 0x80));
}

// 0xF1: a map of 256 columns, 52 bytes into the group, the first column in the top bit of its byte.
// A column is a tenth of an inch.
constexpr u64 TabMapField = 52;
// 32 bytes of 8 bits give the 256 columns.
constexpr int TabMapBytes = 32;
// At 120 units for a tenth of an inch there are 1200 to the inch. The last column, 255, lies at
// 30600, which fits in 16 bits and stays clear of the 0xFFFF that fills unused stops.
constexpr int TabColumnWidth = 120;

void Wp4TabSet(Wp4Reader& r, WpObject& object) {
  ByteView data = Wp4GroupData(r, object);
  // Taking the map as one piece checks all 32 bytes at once, before any stop is overwritten, so a
  // group cut short leaves the former tabs in force.
  ByteView map = data.Sub(TabMapField, TabMapBytes);
  if (map.Failed()) {
    ReportCorruptedWp4Group(r, r.ObjectPosition);
    return;
  }
  int count = 0;
  // Columns are scanned from left to right, so the stops come out in ascending order, and when
  // there are more than TabStopCapacity the leftmost are kept. A byte of 0x20 at index 1 has bit 2
  // set: column 8 + 2 = 10, position 1200, one inch.
  for (int i = 0; i < TabMapBytes && count < TabStopCapacity; ++i) {
    const u8 bits = map.U8();
    for (int bit = 0; bit < 8 && count < TabStopCapacity; ++bit)
      if ((bits & (0x80 >> bit)) != 0) r.TabStops[count++] = static_cast<u16>((8 * i + bit) * TabColumnWidth);
  }
  // The entries past the last stop are overwritten as well, since they may still hold stops of an
  // earlier, longer set. The record is written only once the stops and the count agree.
  for (int i = count; i < TabStopCapacity; ++i) r.TabStops[i] = 0xFFFF;
  r.TabCount = count;
  WriteTabRecord(r);
  r.Describe("TabSet");
}

// 0xF3: the column count lies 49 bytes into the group.
constexpr u64 ColumnCountField = 49;

void Wp4ColumnDef(Wp4Reader& r, WpObject& object) {
  ByteView data = Wp4GroupData(r, object);
  data.Skip(ColumnCountField);
  const i8 columns = static_cast<i8>(data.U8());
  if (!FieldsFit(r, data)) return;
  r.ColumnCount = columns;
  // The log gets the count as stored in the document, ahead of the cap: a first definition of 4
  // columns is logged as 4 while 2 are kept.
  r.Describe("ColDef:%d", r.ColumnCount);
  // Until the document has switched to columns once, no more than two are opened.
  if (r.Columns == 0 && r.ColumnCount > 2) r.ColumnCount = 2;
}

// 1.x 0xFB: the justification in the order of the Macintosh codes.
void Wp1Justification(Wp4Reader& r, WpObject& o) { SetJustification(r, Wp4GroupData(r, o), 1); }

// A row gives the first and last code it covers, both included, then the log text and the handler.
// A null text leaves the logging to the handler, and a null handler makes the code log only. Codes
// in no row, such as 0x41, have no entry at all.
const Wp4CodeRow Wp4CodeTable[] = {
    {0x02, 0x02, nullptr, PageNumber},
    {0x09, 0x09, "!Tab", Blank},
    {0x0A, 0x0A, nullptr, HardReturnCode},
    {0x0B, 0x0B, "SRt SoftPg", SoftPageCode},
    {0x0C, 0x0C, "HPg", HardPageCode},
    {0x0D, 0x0D, nullptr, SoftReturnCode},
    {0x20, 0x20, nullptr, Blank},
    {0x80, 0x80, "NOP", nullptr},
    {0x81, 0x81, nullptr, JustifyFull},
    {0x82, 0x82, nullptr, JustifyLeft},
    {0x83, 0x83, "Center End", CenterEnd},
    {0x86, 0x86, nullptr, CenterPageCode},
    {0x87, 0x87, nullptr, ColumnsOn},
    {0x88, 0x88, nullptr, ColumnsOff},
    {0x8A, 0x8A, nullptr, WidowOrphanOn},
    {0x8B, 0x8B, nullptr, WidowOrphanOff},
    {0x8C, 0x8C, "HRt-SPg", HardReturnSoftPage},
    {0x90, 0x90, nullptr, RedlineOn},
    {0x91, 0x91, nullptr, RedlineOff},
    {0x92, 0x92, nullptr, StrikeoutOn},
    {0x93, 0x93, nullptr, StrikeoutOff},
    {0x94, 0x94, "Underline", UnderlineOn},
    {0x95, 0x95, "underline", UnderlineOff},
    {0x96, 0x96, nullptr, PartTitleOn},
    {0x97, 0x97, nullptr, PartTitleOff},
    {0x99, 0x99, nullptr, Wp4Overstrike},
    {0x9A, 0x9A, nullptr, CancelHyphenationCode},
    {0x9B, 0x9B, "!End Gener Text", nullptr},
    {0x9C, 0x9C, nullptr, BoldOff},
    {0x9D, 0x9D, nullptr, BoldOn},
    {0x9E, 0x9E, nullptr, HyphenationOff},
    {0x9F, 0x9F, nullptr, HyphenationOn},
    {0xA0, 0xA0, " ", HardSpace},
    {0xA1, 0xA1, "!Do Subtot", nullptr},
    {0xA3, 0xA3, "!Do Total", nullptr},
    {0xA5, 0xA5, "!Do Grand Total", nullptr},
    {0xA6, 0xA6, "!CalcCol", nullptr},
    {0xA9, 0xAB, nullptr, HyphenCode},
    {0xAC, 0xAE, nullptr, SoftHyphenCode},
    {0xAF, 0xB0, nullptr, ColumnsEnd},
    {0xB2, 0xB2, nullptr, ItalicOn},
    {0xB3, 0xB3, nullptr, ItalicOff},
    {0xB4, 0xB4, nullptr, ShadowOn},
    {0xB5, 0xB5, nullptr, ShadowOff},
    {0xB6, 0xB6, nullptr, OutlineOn},
    {0xB7, 0xB7, nullptr, OutlineOff},
    {0xBC, 0xBC, "SupScript", Superscript},
    {0xBD, 0xBD, "SubScript", Subscript},
    {0xBE, 0xBE, nullptr, AdvanceUp},
    {0xBF, 0xBF, nullptr, AdvanceDown},
    {0xC0, 0xC0, "!Margin Reset", nullptr},
    {0xC1, 0xC1, nullptr, Wp4LineSpacing},
    {0xC2, 0xC2, "!Left Mar Relese", nullptr},
    {0xC3, 0xC3, nullptr, CenterLineCode},
    {0xC4, 0xC4, nullptr, Wp4Align},
    {0xC6, 0xC6, nullptr, PageNumberPositionCode},
    {0xC7, 0xC7, nullptr, SetPageNumberCode},
    {0xCA, 0xCA, "!Cond EOP", nullptr},
    {0xCB, 0xCB, nullptr, FontSizeCode},
    {0xCC, 0xCC, nullptr, IndentCode},
    {0xCD, 0xCD, nullptr, IndentToTabCode},
    {0xCE, 0xCE, "!Top Margin", nullptr},
    {0xCF, 0xCF, nullptr, SuppressCode},
    {0xD0, 0xD0, "!Form Len", nullptr},
    {0xD1, 0xD1, nullptr, Wp4HeaderFooter},
    {0xD2, 0xD2, nullptr, Wp4Footnote},
    {0xD3, 0xD3, nullptr, FootnoteWordCode},
    {0xD7, 0xD7, "!Math Cols", nullptr},
    {0xDA, 0xDA, nullptr, Wp4UnderlineMode},
    {0xDE, 0xDE, nullptr, EndIndentCode},
    {0xDF, 0xDF, nullptr, Wp4PrinterCommand},
    {0xE1, 0xE1, nullptr, Wp4ExtChar},
    {0xE2, 0xE2, nullptr, Wp4Note},
    {0xE4, 0xE4, nullptr, FootnoteNumberCode},
    {0xE7, 0xE7, nullptr, TocMarkStart},
    {0xE8, 0xE8, nullptr, TocMarkEnd},
    {0xE9, 0xE9, nullptr, Wp4DefinitionMark},
    {0xEA, 0xEA, nullptr, Wp4Index},
    {0xEB, 0xEB, nullptr, DateCode},
    {0xED, 0xED, nullptr, Wp4TableOfAuthorities},
    {0xEE, 0xEE, "!ParNumDef", nullptr},
    {0xEF, 0xEF, nullptr, ParagraphNumberCode},
    {0xF0, 0xF0, nullptr, Wp4LineNumbering},
    {0xF1, 0xF1, nullptr, Wp4TabSet},
    {0xF2, 0xF2, nullptr, Wp4Comment},
    {0xF3, 0xF3, nullptr, Wp4ColumnDef},
};

// A 1.x row that converts its code as 4.x does.
void AsWp4(Wp4Reader& r, WpObject& object) {
  // The lookup goes by the object's own code, so one 1.x row can cover a whole range and each code
  // still reaches its own 4.x handler.
  const Wp4CodeRow* row = FindWp4CodeRow(object.code);
  // The handler test matters for 0x80 and 0x9B, whose 4.x rows have only a text. That text is
  // logged here because the 1.x row that led to this function carries none.
  if (row != nullptr && row->handler != nullptr) row->handler(r, object);
  if (row != nullptr && row->description != nullptr) r.Describe("%s", row->description);
}

const Wp4CodeRow Wp1CodeTable[] = {
    {0x02, 0x02, nullptr, AsWp4},
    {0x09, 0x0D, nullptr, AsWp4},
    {0x20, 0x20, nullptr, AsWp4},
    {0x80, 0x83, nullptr, AsWp4},
    {0x86, 0x86, nullptr, AsWp4},
    {0x87, 0x87, nullptr, TwoColumns},
    {0x88, 0x88, nullptr, ColumnsOff},
    {0x8A, 0x8C, nullptr, AsWp4},
    {0x90, 0x93, nullptr, AsWp4},
    {0x94, 0x94, "Underline", SingleUnderlineOn},
    {0x95, 0x95, "underline", UnderlineOff},
    {0x96, 0x97, nullptr, AsWp4},
    {0x9A, 0xA0, nullptr, AsWp4},
    {0xA9, 0xB0, nullptr, AsWp4},
    {0xB2, 0xB7, nullptr, AsWp4},
    {0xBC, 0xBD, nullptr, AsWp4},
    {0xC0, 0xC0, "!WP1_MARGIN_RESET_GROUP", nullptr},
    {0xC1, 0xC1, "!WP1_SPACING_RESET_GROUP", nullptr},
    {0xC2, 0xC2, "!WP1_MARGIN_RELEASE_GROUP", nullptr},
    {0xC3, 0xC3, "!WP1_CENTER_TEXT_GROUP", nullptr},
    {0xC4, 0xC4, "!WP1_FLUSH_RIGHT_GROUP", nullptr},
    {0xC9, 0xC9, "!WP1_SET_TABS_GROUP", nullptr},
    {0xCC, 0xCC, "!WP1_LEFT_INDENT_GROUP", nullptr},
    {0xCE, 0xCE, "!WP1_TOP_MARGIN_SET_GROUP", nullptr},
    {0xCF, 0xCF, "!WP1_SUPPRESS_PAGE_CHARACTERISTICS_GROUP", nullptr},
    {0xD0, 0xD0, "!WP1_BOTTOM_MARGIN_SET_GROUP", nullptr},
    {0xD1, 0xD1, "!WP1_HEADER_FOOTER_GROUP", nullptr},
    {0xE0, 0xE0, "!WP1_LEFT_RIGHT_INDENT_GROUP", nullptr},
    {0xE1, 0xE1, nullptr, Wp4ExtChar},
    {0xE2, 0xE2, nullptr, Wp1Note},
    {0xF4, 0xF4, "!WP1_POINT_SIZE_GROUP", nullptr},
    {0xFB, 0xFB, nullptr, Wp1Justification},
};

// The row of each code, found once: every object of a document is looked up.
template <std::size_t N>
std::array<const Wp4CodeRow*, 256> RowsByCode(const Wp4CodeRow (&table)[N]) {
  // Every entry starts as null, which is what the lookups give for a code without a row.
  std::array<const Wp4CodeRow*, 256> rows{};
  // Rows are entered from last to first so that an earlier row overwrites a later one covering the
  // same code, which gives the same result as searching in order. The index is tested before it is
  // decremented, so the unsigned counter ends at 0 without wrapping inside the loop. The stored
  // pointers refer to the table itself, which has to outlive the array.
  for (std::size_t i = N; i-- > 0;)
    for (int c = table[i].first; c <= table[i].last; ++c) rows[static_cast<std::size_t>(c)] = &table[i];
  return rows;
}

}  // namespace

const Wp4CodeRow* FindWp4CodeRow(u8 code) {
  // The array is built on the first call and kept. A u8 index cannot leave its 256 entries, so no
  // range check is needed, but callers must allow for a null row.
  static const auto rows = RowsByCode(Wp4CodeTable);
  return rows[code];
}

const Wp4CodeRow* FindWp1CodeRow(u8 code) {
  // Kept apart from the 4.x array, because the same code can lead to different rows in the two
  // formats.
  static const auto rows = RowsByCode(Wp1CodeTable);
  return rows[code];
}
