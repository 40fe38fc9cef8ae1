// The code table of WordPerfect for the Macintosh: which handler each code and subcode reaches and
// what the log calls it, and the handlers of the single-byte codes and the small groups. Rows are
// searched in order; codes known but not converted are rows without handler, described with a
// leading "!".
#include <array>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <utility>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/FeatureHandlers.h"
#include "core/LineActions.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/WpDecoders.h"
#include "readers/wordperfect/WpMac3Groups.h"
#include "readers/wordperfect/WpMac3Reader.h"
#include "utils/BinaryIO.h"

namespace {

// Marks a row that matches whatever the subcode is. As the first matching row wins, such a row
// would hide any row for the same code placed after it.
constexpr int Any = WpMac3CodeRow::AnySubcode;

// Reports the group unless its fields were all there; true when they were.
bool FieldsFit(WpMac3Reader& r, const ByteView& data) {
  // A read beyond the group's end marks the view as failed, and the mark stays. Handlers can
  // therefore read all their fields first and ask once here, but they must ask before acting on a
  // value.
  if (!data.Failed()) return true;
  ReportCorruptedWpMac3Group(r, r.ObjectPosition);
  return false;
}

// This and the short functions below give the shared handlers the signature the code table needs.
// The object goes unnamed where the code alone decides what to do and no field of the group is
// read.
void HardReturnCode(WpMac3Reader& r, WpObject&) { HardReturn(r); }
// The letter tells EndParagraph which kind of end this is: 'p' for the soft page codes 0x0B and
// 0xDC/3, 'h' in DormantReturn.
void SoftPageCode(WpMac3Reader& r, WpObject&) { EndParagraph(r, 'p'); }
void HardPageCode(WpMac3Reader& r, WpObject&) { HardPage(r); }
void SoftReturnCode(WpMac3Reader& r, WpObject&) { SoftReturn(r); }
// FindPlainText compares the blank's row with this very function. If the row for 0x20 gets another
// handler, blanks drop out of the plain runs and go through the whole object frame again.
void Blank(WpMac3Reader& r, WpObject&) { PutText(r, " "); }
void HyphenCode(WpMac3Reader& r, WpObject&) { HyphenChar(r); }
void SoftHyphenCode(WpMac3Reader& r, WpObject&) { SoftHyphen(r); }
void CancelHyphenationCode(WpMac3Reader& r, WpObject&) { CancelHyphenation(r); }
// The tie is LaTeX's blank at which no line is broken.
void HardSpace(WpMac3Reader& r, WpObject&) { PutText(r, "~"); }
void PageNumber(WpMac3Reader& r, WpObject&) { InsertPageNumber(r); }
void CenterPageCode(WpMac3Reader& r, WpObject&) { CenterPage(r); }
// 3 sets both flags and 0 clears both, the same two bits WidowOrphanCode takes from its group.
void WidowOrphanOn(WpMac3Reader& r, WpObject&) { SetWidowOrphan(r, 3); }
void WidowOrphanOff(WpMac3Reader& r, WpObject&) { SetWidowOrphan(r, 0); }
void HyphenationOn(WpMac3Reader& r, WpObject&) { SetHyphenation(r, 1); }
void HyphenationOff(WpMac3Reader& r, WpObject&) { SetHyphenation(r, 0); }
// The table's handlers have no room for a third argument, so this one fixes it: the character is
// written to the document, not just described.
void ExtChar(WpMac3Reader& r, WpObject& o) { WpMac3ExtChar(r, o, true); }

// A tab at the start of a line is placed; after text it is a blank.
void Tab(WpMac3Reader& r, WpObject& o) {
  // The group's data is handed over in both cases. Once LineState is beyond Empty, 0x7F takes the
  // place of FormatMac3, which is how TabChar learns that the tab comes after text.
  TabChar(r, WpMac3GroupData(r, o), r.LineState > LineStatus::Empty ? 0x7F : FormatMac3, r.ObjectSubcode);
}
void CenterLineCode(WpMac3Reader& r, WpObject&) { CenterLine(r); }
void FlushRightCode(WpMac3Reader& r, WpObject&) { FlushRight(r, 0); }
void EndIndentCode(WpMac3Reader& r, WpObject&) { EndIndent(r); }
// This code has a handler only because its description carries the subcode. The leading "!" still
// marks it as known but not converted.
void TemporaryMarker(WpMac3Reader& r, WpObject&) { r.Describe("!Tmp Marker %d", r.ObjectSubcode); }

// The attributes by their Macintosh number; -1 where the number has none.
constexpr int MacAttributes[32] = {AttrBold,
                                   AttrItalic,
                                   AttrUnderline,
                                   AttrOutline,
                                   AttrShadow,
                                   -1,
                                   -1,
                                   -1,
                                   AttrRedline,
                                   AttrStrikeout,
                                   AttrSubscript,
                                   AttrSuperscript,
                                   AttrDoubleUnderline,
                                   AttrExtraLarge,
                                   AttrVeryLarge,
                                   AttrLarge,
                                   AttrSmall,
                                   AttrFine,
                                   AttrSmallCaps,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1,
                                   -1};

// 0xC3 n s 0xC3: attribute n on (s = 1) or off (s = 0x80).
void WpMac3Attribute(WpMac3Reader& r, WpObject& o) {
  ByteView data = WpMac3GroupData(r, o);
  const u8 number = data.U8();
  const u8 state = data.U8();
  // The order matters: the fields must be known to exist before number is used, and number must be
  // at most 31 before it indexes the table. Numbers without an attribute, such as 5, are passed
  // over without a report.
  if (!FieldsFit(r, data) || number > 31 || MacAttributes[number] < 0) return;
  // The bytes C3 08 01 C3 switch number 8, redline, on, and C3 08 80 C3 switch it off. Any other
  // state changes nothing.
  if (state == 0x80)
    SwitchAttributeOff(r, MacAttributes[number]);
  else if (state == 1)
    SwitchAttributeOn(r, MacAttributes[number]);
}

// 0xD0/2: old and new spacing, in 1/128 of a line.
void WpMac3LineSpacing(WpMac3Reader& r, WpObject& o) {
  ByteView data = WpMac3GroupData(r, o);
  // The old spacing comes first and is read only to get past it.
  data.BE32();
  const u32 spacing = data.BE32();
  if (!FieldsFit(r, data)) return;
  // Nothing reaches the table file until the fields have been checked, so a short group cannot
  // leave a tag there without its record. The tag must come directly before the record it
  // announces.
  std::fputc(TagSpacing, r.TableStream);
  savestruct(r.TableStream, SpacingFields, static_cast<u16>(spacing & 0xFFFF));
  // A spacing of 192 is recorded as 192 and logged as 1.50; 256 is logged as 2.00.
  r.Describe("Line Spacing %2.2f", spacing / 128.0);
}

// Here and in the similar handlers below, the shared function gets the raw group data and reads
// the fields itself; FormatMac3 tells it which layout they have. That is why FieldsFit is not
// asked here.
void Justification(WpMac3Reader& r, WpObject& o) { SetJustification(r, WpMac3GroupData(r, o), FormatMac3); }
void Suppress(WpMac3Reader& r, WpObject& o) { SuppressPageNumbering(r, WpMac3GroupData(r, o), FormatMac3); }
void PageNumberPlace(WpMac3Reader& r, WpObject& o) { PageNumberPosition(r, WpMac3GroupData(r, o), FormatMac3); }

// 0xD0/13: a byte, then the widow and orphan flags.
void WidowOrphanCode(WpMac3Reader& r, WpObject& o) {
  ByteView data = WpMac3GroupData(r, o);
  data.Skip(1);
  const u8 flags = data.U8();
  // The mask drops the other bits of the byte: a value of 7 gives 3, which sets the same as the
  // single-byte code 0xB0.
  if (FieldsFit(r, data)) SetWidowOrphan(r, flags & 3);
}

void Color(WpMac3Reader& r, WpObject& o) { SetColor(r, WpMac3GroupData(r, o), FormatMac3); }

// 0xD2/1: two bytes, then the column count, which takes effect at once.
void WpMac3ColumnDef(WpMac3Reader& r, WpObject& o) {
  ByteView data = WpMac3GroupData(r, o);
  data.Skip(2);
  const u8 columns = data.U8();
  if (!FieldsFit(r, data)) return;
  SetColumns(r, static_cast<i8>(columns));
  // A count byte of 2 starts two columns and is logged as "Col Def:2".
  r.Describe("Col Def:%d", columns);
}

void FootnoteNumber(WpMac3Reader& r, WpObject& o) { SetFootnoteNumber(r, WpMac3GroupData(r, o), FormatMac3); }
void EndnoteNumber(WpMac3Reader& r, WpObject& o) { SetEndnoteNumber(r, WpMac3GroupData(r, o), FormatMac3); }
void SetPageNumberCode(WpMac3Reader& r, WpObject& o) { SetPageNumber(r, WpMac3GroupData(r, o), FormatMac3); }
void Language(WpMac3Reader& r, WpObject& o) { SetLanguage(r, WpMac3GroupData(r, o), FormatMac3); }
void TocStart(WpMac3Reader& r, WpObject& o) { StartTocMark(r, WpMac3GroupData(r, o), FormatMac3); }
void TocEnd(WpMac3Reader& r, WpObject& o) { EndTocMark(r, WpMac3GroupData(r, o), FormatMac3); }
void PlaceEndnotesCode(WpMac3Reader& r, WpObject&) { PlaceEndnotes(r); }
void DateCode(WpMac3Reader& r, WpObject&) { InsertDate(r); }
void ParagraphNumberCode(WpMac3Reader& r, WpObject& o) { ParagraphNumber(r, WpMac3GroupData(r, o)); }
void DormantReturn(WpMac3Reader& r, WpObject&) { EndParagraph(r, 'h'); }

// A cell of a table row: the row's first cell holds text from its start.
void TableCellCode(WpMac3Reader& r, WpObject&) {
  // The envelope is still TableRow only before the row's first cell, so it has to be tested before
  // TableCell starts that cell. Later cells of the row skip the mark.
  if (r.LineEnvelope == Envelope::TableRow) MarkLineHoldsText(r);
  TableCell(r);
}
// Row codes carry no rule of their own here, so a single one is passed. If the first object of a
// table is not 0xDC/24, WpMac3Table opens a row itself, with a rule taken from the table's
// definition.
void TableRowCode(WpMac3Reader& r, WpObject&) { TableRow(r, RuleSingle); }
// Reached by 0xDC/26 and 0xDC/27, the two subcodes at which the walk in WpMac3Table stops. The
// walk handles the object before it stops, so this runs while the table is still open. A further
// end code would have to be added in both places.
void EndTableCode(WpMac3Reader& r, WpObject&) { EndTable(r); }

// Each row gives the first and last code, the subcode, the name for the log and the handler. A
// null name leaves the description to the handler; a row with both, such as 0xDC/3, is named here
// and converted as well. Several codes may share a handler: 0x0A, 0x80 and 0xDC/2 all reach
// HardReturnCode. A group subcode without a row, such as 0xD0/5, is not found at all. Letters and
// digits have no rows on purpose: a row for one of them would take it out of the plain runs.
const WpMac3CodeRow WpMac3CodeTable[] = {
    {0x0A, 0x0A, Any, nullptr, HardReturnCode},
    {0x0B, 0x0B, Any, "SRt SoftPg", SoftPageCode},
    {0x0C, 0x0C, Any, nullptr, HardPageCode},
    {0x0D, 0x0D, Any, nullptr, SoftReturnCode},
    {0x20, 0x20, Any, nullptr, Blank},
    {0x80, 0x80, Any, nullptr, HardReturnCode},
    {0x81, 0x81, Any, nullptr, HardPageCode},
    {0x82, 0x82, Any, "!Cond Tab", nullptr},
    {0x83, 0x83, Any, "!Cond BK Tab", nullptr},
    {0x84, 0x84, Any, "!Cond Ind", nullptr},
    {0x85, 0x85, Any, "!Cond Left/Right Ind", nullptr},
    {0x8A, 0x8A, Any, "!Highlite Off", nullptr},
    {0x8B, 0x8B, Any, "!Cursor Position", nullptr},
    {0x8C, 0x8C, Any, "!Raw Text Range", nullptr},
    {0x8D, 0x8D, Any, "!Sel Raw Text Range", nullptr},
    {0x8E, 0x8E, Any, "!Conv Text Range", nullptr},
    {0x8F, 0x8F, Any, "!Sel Conv Text Range", nullptr},
    {0x90, 0x90, Any, "!End of Bookmark", nullptr},
    {0x91, 0x91, Any, "!End of Hyperlink Text", nullptr},
    {0x92, 0x92, Any, "!Turn Disp Off", nullptr},
    {0x93, 0x93, Any, "!Turn Disp On", nullptr},
    {0x94, 0x94, Any, "!End Center/Align", nullptr},
    {0x95, 0x95, Any, "!Begin Character Subst", nullptr},
    {0x96, 0x96, Any, nullptr, HyphenCode},
    {0x97, 0x97, Any, nullptr, SoftHyphenCode},
    {0x98, 0x98, Any, "!Auto Hyphen In Line", nullptr},
    {0x9A, 0x9A, Any, nullptr, CancelHyphenationCode},
    {0x9C, 0x9C, Any, "!Box Number", nullptr},
    {0x9D, 0x9D, Any, "!Chapter Number", nullptr},
    {0x9E, 0x9E, Any, "!Hide Functions ON", nullptr},
    {0x9F, 0x9F, Any, "!Hide Functions OFF", nullptr},
    {0xA0, 0xA0, Any, " ", HardSpace},
    {0xA1, 0xA1, Any, nullptr, PageNumber},
    {0xA2, 0xA2, Any, "!Footnote Number", nullptr},
    {0xA3, 0xA3, Any, "!Table of Contents Placeholder", nullptr},
    {0xA4, 0xA4, Any, "!Endnote Number", nullptr},
    {0xA5, 0xA5, Any, "!Start of Subtitle Text", nullptr},
    {0xA6, 0xA6, Any, "!End of Centered/Aligned Text", nullptr},
    {0xA7, 0xA7, Any, "!End of Generated Text", nullptr},
    {0xA8, 0xA8, Any, nullptr, CenterPageCode},
    {0xAA, 0xAA, Any, "!Beg Par ON", nullptr},
    {0xAB, 0xAB, Any, "!Beg Par OFF", nullptr},
    {0xAC, 0xAC, Any, "!Begin Enc Grp", nullptr},
    {0xAD, 0xAD, Any, "!End Enc Grp", nullptr},
    {0xAE, 0xAE, Any, "!Start TAB HdR", nullptr},
    {0xAF, 0xAF, Any, "!End TAB Hdr", nullptr},
    {0xB0, 0xB0, Any, nullptr, WidowOrphanOn},
    {0xB1, 0xB1, Any, nullptr, WidowOrphanOff},
    {0xB2, 0xB2, Any, "!Blk ON", nullptr},
    {0xB3, 0xB3, Any, "!Blk OFF", nullptr},
    {0xB4, 0xB4, Any, nullptr, HyphenationOn},
    {0xB5, 0xB5, Any, nullptr, HyphenationOff},
    {0xB6, 0xB6, Any, "!Rev Video ON", nullptr},
    {0xB7, 0xB7, Any, "!Rev Video OFF", nullptr},
    {0xB8, 0xB8, Any, "!Gen Mark #1", nullptr},
    {0xB9, 0xB9, Any, "!Gen Mark #2", nullptr},
    {0xBA, 0xBA, Any, "!Srch Mark #1", nullptr},
    {0xBB, 0xBB, Any, "!Srch Mark #2", nullptr},
    {0xBC, 0xBC, Any, "!Form EOL/EOP/EOC", nullptr},
    {0xBD, 0xBD, Any, "!Misc Form Mark", nullptr},
    {0xBE, 0xBE, Any, "!Reform Line Mark", nullptr},
    {0xBF, 0xBF, Any, "NOP", nullptr},
    {0xC0, 0xC0, Any, nullptr, ExtChar},
    {0xC1, 0xC1, 0, nullptr, Tab},
    {0xC1, 0xC1, 1, nullptr, CenterLineCode},
    {0xC1, 0xC1, 2, nullptr, FlushRightCode},
    {0xC1, 0xC1, 3, "!Bk Tab", nullptr},
    {0xC1, 0xC1, 4, "!Chr Kern", nullptr},
    {0xC1, 0xC1, 5, "!Tab w/Vertical Line", nullptr},
    {0xC1, 0xC1, 6, "!Fix Tab", nullptr},
    {0xC2, 0xC2, 0, "!Left Indent", nullptr},
    {0xC2, 0xC2, 1, "!L/R Indent", nullptr},
    {0xC3, 0xC3, Any, nullptr, WpMac3Attribute},
    {0xC4, 0xC4, Any, "!Emphasis Char", nullptr},
    {0xC5, 0xC5, Any, "!Block Protect", nullptr},
    {0xC6, 0xC6, Any, nullptr, EndIndentCode},
    {0xC8, 0xC8, Any, "!Dbl Byte Script Char", nullptr},
    {0xCC, 0xCC, Any, nullptr, TemporaryMarker},
    {0xCD, 0xCD, Any, nullptr, WpMac3Undo},
    {0xCE, 0xCE, Any, "!Tmp Ch Ext", nullptr},
    {0xD0, 0xD0, 1, "!Set Hor Margin", nullptr},
    {0xD0, 0xD0, 2, nullptr, WpMac3LineSpacing},
    {0xD0, 0xD0, 6, nullptr, Justification},
    {0xD0, 0xD0, 7, nullptr, Suppress},
    {0xD0, 0xD0, 8, nullptr, PageNumberPlace},
    {0xD0, 0xD0, 13, nullptr, WidowOrphanCode},
    {0xD1, 0xD1, 0, nullptr, Color},
    {0xD1, 0xD1, 1, "!Font", nullptr},
    {0xD1, 0xD1, 2, "!Font Size", nullptr},
    {0xD2, 0xD2, 1, nullptr, WpMac3ColumnDef},
    {0xD2, 0xD2, 10, "!Def Sub/Sup Opt", nullptr},
    {0xD3, 0xD3, 1, "!Underline mode", nullptr},
    {0xD3, 0xD3, 2, nullptr, FootnoteNumber},
    {0xD3, 0xD3, 3, nullptr, EndnoteNumber},
    {0xD3, 0xD3, 4, nullptr, SetPageNumberCode},
    {0xD3, 0xD3, 17, nullptr, Language},
    {0xD5, 0xD5, Any, nullptr, WpMac3HeaderFooter},
    {0xD6, 0xD6, 0, nullptr, WpMac3Footnote},
    {0xD6, 0xD6, 1, nullptr, WpMac3Endnote},
    {0xD7, 0xD7, 0, nullptr, TocStart},
    {0xD7, 0xD7, 1, nullptr, TocEnd},
    {0xD7, 0xD7, 5, nullptr, PlaceEndnotesCode},
    {0xD8, 0xD8, 0, nullptr, DateCode},
    {0xD8, 0xD8, 1, nullptr, ParagraphNumberCode},
    {0xD8, 0xD8, 6, nullptr, PageNumber},
    {0xDA, 0xDA, 0, nullptr, WpMac3Box},
    {0xDA, 0xDA, 1, nullptr, WpMac3Box},
    {0xDA, 0xDA, 2, nullptr, WpMac3Box},
    {0xDA, 0xDA, 3, nullptr, WpMac3Box},
    {0xDA, 0xDA, 4, nullptr, WpMac3Box},
    {0xDA, 0xDA, 5, nullptr, WpMac3Box},
    {0xDB, 0xDB, 0, "!Endr Style Def", nullptr},
    {0xDB, 0xDB, 1, "!Beg Par Style Def", nullptr},
    {0xDB, 0xDB, 2, "!Beg EOP Style", nullptr},
    {0xDB, 0xDB, 3, "!Beg DOC Style", nullptr},
    {0xDC, 0xDC, 0, nullptr, SoftReturnCode},
    {0xDC, 0xDC, 1, "!SPg", nullptr},
    {0xDC, 0xDC, 2, nullptr, HardReturnCode},
    {0xDC, 0xDC, 3, "HRt-SPg", SoftPageCode},
    {0xDC, 0xDC, 6, "Dorm HRt", DormantReturn},
    {0xDC, 0xDC, 7, nullptr, HardPageCode},
    {0xDC, 0xDC, 11, nullptr, HardPageCode},
    {0xDC, 0xDC, 12, nullptr, HyphenCode},
    {0xDC, 0xDC, 13, nullptr, HyphenCode},
    {0xDC, 0xDC, 14, nullptr, SoftHyphenCode},
    {0xDC, 0xDC, 15, nullptr, SoftHyphenCode},
    {0xDC, 0xDC, 19, "!BOF", nullptr},
    {0xDC, 0xDC, 22, nullptr, TableCellCode},
    {0xDC, 0xDC, 24, nullptr, TableRowCode},
    {0xDC, 0xDC, 25, nullptr, TableRowCode},
    {0xDC, 0xDC, 26, nullptr, EndTableCode},
    {0xDC, 0xDC, 27, nullptr, EndTableCode},
    {0xDF, 0xDF, 1, "!Par Border On/Off", nullptr},
    {0xDF, 0xDF, 6, "!Txt Box Border On/Off", nullptr},
    {0xDF, 0xDF, 7, "!Usr Box Border On/Off", nullptr},
    {0xDF, 0xDF, 8, "!Equ Box Border On/Off", nullptr},
    {0xE2, 0xE2, 1, nullptr, WpMac3Table},
};

}  // namespace

const WpMac3CodeRow* FindWpMac3CodeRow(u8 code, u8 subcode) {
  // Built once, on the first call, and kept; it refers to the table's rows without copying them.
  // For 0xD0/13 the search starts at the row for 0xD0/1 and passes the other 0xD0 rows until the
  // subcode fits. For 'A', which no row covers, it starts behind the last row and returns null.
  static const WpCodeRowIndex<WpMac3CodeRow> index(WpMac3CodeTable);
  return index.Find(code, subcode);
}

// Works out which bytes may skip the object frame, for PlainRunAhead to measure runs with. It
// takes the answers from CodeFilters as they stand now, so it must run after the filters are built
// and again whenever they change.
void WpMac3Reader::FindPlainText() {
  std::array<bool, 256> plain{};
  const auto actsInText = [this](u8 code) {
    // PlainRunAhead allows runs in both of these nesting modes with one and the same set of bytes,
    // so a byte qualifies only if the reader converts it in both.
    return CodeFilters.Acts(Nesting::Main, code) && CodeFilters.Acts(Nesting::Text, code);
  };
  const WpMac3CodeRow* blank = FindWpMac3CodeRow(' ', 0);
  // The blank is the one plain byte that has a row. It qualifies only while that row leads to
  // Blank, which writes the byte unchanged; any other handler might do more.
  plain[' '] = actsInText(' ') && blank != nullptr && blank->handler == Blank;
  // A character without a row of its own is written as it converts.
  for (const auto& [first, last] : {std::pair{'0', '9'}, std::pair{'A', 'Z'}, std::pair{'a', 'z'}}) {
    // Only digits and letters are tried. Punctuation and all other bytes keep the false they were
    // given at the start and take the full path, where a code can have effects beyond its own
    // character.
    for (char c = first; c <= last; ++c) {
      const u8 code = static_cast<u8>(c);
      const CharText converted = CharToLatex(code, this, nullptr);
      // The pointer reaches into converted, which therefore has to be a named variable that lives
      // until the test below is done.
      const char* text = converted.Text();
      // The conversion must give back exactly the same single character: "a" for 'a' passes, while
      // a longer text or a different character fails. Otherwise copying the input bytes would
      // differ from what the full path writes.
      plain[code] = actsInText(code) && FindWpMac3CodeRow(code, 0) == nullptr && text[0] == c && text[1] == '\0';
    }
  }
  plainText_.Assign(plain);
}

void WpMac3ExtChar(WpMac3Reader& r, WpObject& object, bool write) {
  ByteView data = WpMac3GroupData(r, object);
  const u8 mac = data.U8();
  const u8 set = data.U8();
  const u8 character = data.U8();
  if (!FieldsFit(r, data)) return;
  // Described before the character set is chosen, so the log shows all three numbers whichever of
  // the two characters is used.
  r.Describe("%d %d,%d", mac, set, character);
  // The WordPerfect character when its set has it, else the Macintosh one the group carries as well.
  const u16 wordPerfect = static_cast<u16>(set * 256 + character);
  // Set 4 with character 23 makes 4 * 256 + 23 = 1047, which is used if the input character set
  // converts it to something other than 0. Sets above 11 are never looked up, and a reader without
  // an input character set goes straight to the Macintosh character. The null test has to stay
  // ahead of the call.
  const bool inSet = set <= 11 && r.InputCharset != nullptr && r.InputCharset->ConvertCode(wordPerfect) != 0;
  const CharText text = inSet ? CharToLatex(wordPerfect, &r, r.InputCharset) : CharToLatex(mac, &r, r.MacRomanCharset);
  if (Setting().Verbosity > 1 && r.LogStream != nullptr) std::fprintf(r.LogStream, " \"%s\"", text.Text());
  // With write false the group is still read, checked, described and logged, but nothing is added
  // to the document.
  if (write) CharacterStr(r, text.Text());
}
