// The code table of WordPerfect 5.x documents: which handler each code and subcode reaches and what
// the log calls it. Rows are searched in order, so a named code comes before a range holding it.
// Codes whose conversion is not built yet are rows without handler: they are sized, skipped and
// logged with a description that starts with "!".
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "charsets/latex/CharToLatex.h"
#include "charsets/CharsetConverter.h"
#include "charsets/InternalChar.h"
#include "core/FeatureHandlers.h"
#include "core/TextHandlerSupport.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp5Boxes.h"
#include "readers/wordperfect/Wp5Groups.h"
#include "readers/wordperfect/Wp5Layout.h"
#include "readers/wordperfect/Wp5Notes.h"
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpDecoders.h"

namespace {

// One-byte codes have no subcode to tell apart, so their rows use this. From 0xD0 on, each row
// except the one for 0xD5 names its subcode.
constexpr int Any = Wp5CodeRow::AnySubcode;

void PageNumber(Wp5Reader& r, WpObject&) { InsertPageNumber(r); }
void HardReturnCode(Wp5Reader& r, WpObject&) { HardReturn(r); }
void SoftPageCode(Wp5Reader& r, WpObject&) { EndParagraph(r, 'p'); }
void HardPageCode(Wp5Reader& r, WpObject&) { HardPage(r); }
void SoftReturnCode(Wp5Reader& r, WpObject&) { SoftReturn(r); }
// Serves the space and the code 0x91. FindPlainText recognises the space by this very function, so
// a row for 0x20 with another handler takes the space out of the plain bytes.
void Blank(Wp5Reader& r, WpObject&) { PutBlank(r); }

// Doubles as a marker: FindPlainText counts a letter or digit as plain only while its row holds
// this handler.
void TextCharacter(Wp5Reader& r, WpObject&) { WriteDocumentCharacter(r, r.ObjectCode); }

void JustifyFull(Wp5Reader& r, WpObject&) { Justify(r, 1); }
void JustifyLeft(Wp5Reader& r, WpObject&) { Justify(r, 0); }

// The end of a centred, right-aligned or decimal-aligned tab: its group closes around the open
// attributes, which are opened again after it. The empty group keeps a letter that follows from
// being read as the argument of an acute accent.
void Wp5EndAlign(Wp5Reader& r, WpObject&) {
  // Kind 2 was opened with a brace and needs only that closed, while kinds 3 and 4 end with the
  // tabbing command for an accent-like shift. Any other kind leaves nothing to close.
  const char* closing = r.PendingTabKind == 2                              ? "}"
                        : (r.PendingTabKind == 3 || r.PendingTabKind == 4) ? "\\'{}"
                                                                           : nullptr;
  // Without an aligned tab pending the code writes nothing, and the open attributes stay as they
  // are.
  if (closing == nullptr) return;
  // TeX groups must nest, so the attributes opened inside the tab are closed before its own end is
  // written; otherwise the brace would close the innermost attribute instead. AttrEmitOpens then
  // writes their openings again, so that bold begun in the tab goes on behind it.
  AttrCloseTo(r.Attributes, r.TextStream, 0);
  PutText(r, closing);
  AttrEmitOpens(r.Attributes, r.TextStream);
  // Cleared so that a second 0x83 finds no tab pending and does not write another closing.
  r.PendingTabKind = 0;
}

void CenterPageCode(Wp5Reader& r, WpObject&) { CenterPage(r); }
// The count comes from the last column definition (Wp5ColumnDef), so that group has to be
// converted before this code. The other two column codes pass fixed values instead: 1 for off and
// 0 for the end.
void ColumnsOn(Wp5Reader& r, WpObject&) { SetColumns(r, r.ColumnCount); }
void ColumnsOff(Wp5Reader& r, WpObject&) { SetColumns(r, 1); }
void ColumnsEnd(Wp5Reader& r, WpObject&) { SetColumns(r, 0); }
void WidowOrphanOn(Wp5Reader& r, WpObject&) { SetWidowOrphan(r, 3); }
void WidowOrphanOff(Wp5Reader& r, WpObject&) { SetWidowOrphan(r, 0); }

// The comparison relies on the order of the LineStatus values: states before Empty end the
// paragraph as 's', Empty and those after it as 'h'. Reordering the enumeration changes what is
// written here and in DormantHardReturn.
void HardReturnSoftPage(Wp5Reader& r, WpObject&) { EndParagraph(r, r.LineState < LineStatus::Empty ? 's' : 'h'); }

void CenterCancel(Wp5Reader& r, WpObject&) {
  // Only a line that is being centred is changed; in any other envelope the code has no effect on
  // the justification.
  if (r.LineEnvelope == Envelope::Centred || r.LineEnvelope == Envelope::CentredLine) Justify(r, 3);
}

// Inside a table row a deletable return is no line end.
void DeletableSoftReturn(Wp5Reader& r, WpObject&) {
  if (r.LineEnvelope != Envelope::TableRow) SoftReturn(r);
}

void InvisibleReturn(Wp5Reader& r, WpObject&) { InvisibleSoftReturn(r); }

void DormantHardReturn(Wp5Reader& r, WpObject&) {
  // The return ends a paragraph only where the line already holds something and no table row is
  // open. Elsewhere a blank takes its place, which keeps the words on either side apart without
  // breaking the row.
  if (r.LineEnvelope != Envelope::TableRow && r.LineState > LineStatus::Empty)
    EndParagraph(r, 'h');
  else
    PutText(r, " ");
}

void CancelHyphenationCode(Wp5Reader& r, WpObject&) { CancelHyphenation(r); }
void HyphenationOff(Wp5Reader& r, WpObject&) { SetHyphenation(r, 0); }
void HyphenationOn(Wp5Reader& r, WpObject&) { SetHyphenation(r, 1); }
// The tie is TeX's space at which no line is broken.
void HardSpace(Wp5Reader& r, WpObject&) { PutText(r, "~"); }
void HyphenCode(Wp5Reader& r, WpObject&) { HyphenChar(r); }
void SoftHyphenCode(Wp5Reader& r, WpObject&) { SoftHyphen(r); }

// 0xC0: character in the low byte, character set in the high byte.
void Wp5ExtChar(Wp5Reader& r, WpObject&) {
  // The bytes 0x26 0x01 give the value 0x0126, which is logged as "1,38": set 1, character 38.
  const u16 value = r.Input.LE16();
  r.Describe("%u,%u", static_cast<unsigned>(value >> 8), static_cast<unsigned>(value & 0xFF));
  // An extended character belongs to a script of its own or to Latin text: a Latin one after Hebrew
  // letters must leave the Hebrew environment, as a plain character does.
  InternalChar internal = r.InputCharset != nullptr ? r.InputCharset->ConvertCode(value) : value;
  if (!IsScriptChar(internal)) r.WantedScript = ScriptLatin;
  CharacterStr(r, CharToLatex(value, &r, r.InputCharset).Text());
}

// 0xC1: the flag byte tells a tab from a flush right and a centred line.
void Wp5Tab(Wp5Reader& r, WpObject& object) {
  ByteView fields = GroupData(r, object);
  const u8 flag = fields.U8();
  // The mask drops bit 0x10 and the three lowest bits, so flags that differ only there share a
  // case. For example 0x70 & 0xE8 is 0x60, which makes both 0x60 and 0x70 a flush right.
  switch (flag & 0xE8) {
    case 0x00:
    case 0x40:
    case 0x48:
    case 0xC8:
      // The tab handler takes the kind of alignment from the subcode.
      r.ObjectSubcode = static_cast<u8>(flag & 0xE8);
      // The view goes on with its cursor behind the flag byte, so TabChar reads the fields that
      // follow it.
      TabChar(r, fields, FormatWp5, r.ObjectSubcode);
      break;
    case 0x60:
      // The whole flag is compared, because the mask has removed the bit that tells 0x70 from
      // 0x60.
      FlushRight(r, flag == 0x70 ? 1 : 0);
      break;
    case 0xE0:
      CenterLine(r);
      break;
    // Other combinations write nothing, and the group is passed over.
    default:
      break;
  }
}

void IndentCode(Wp5Reader& r, WpObject& object) { StartIndent(r, GroupData(r, object), FormatWp5); }
void AttributeOnCode(Wp5Reader& r, WpObject& object) { AttributeOn(r, GroupData(r, object), 0xFF); }
void AttributeOffCode(Wp5Reader& r, WpObject& object) { AttributeOff(r, GroupData(r, object), 0xFF); }
void EndIndentCode(Wp5Reader& r, WpObject&) { EndIndent(r); }
// A cell group (0xDC/0) holds a flag byte, the cell's column, the columns it spans and the rows
// (read back so by an independent reader, wpd2raw).
void TableCellCode(Wp5Reader& r, WpObject& object) {
  ByteView fields = GroupData(r, object);
  // Passes the flag byte and the cell's column. With the data 00 03 02 01 the next byte read is
  // 02, so the cell spans two columns.
  fields.Skip(2);
  const u8 columns = fields.U8();
  CellSpan span;
  // A group that is too short, or a count of 0 or 1, leaves the span at its default, so a damaged
  // cell still becomes a cell and the row keeps its place for it.
  if (!fields.Failed() && columns > 1) span.columns = columns;
  TableCell(r, span);
}
// Reached from both 0xDC/1 and 0xDD/1, as EndTableCode is from both 0xDC/2 and 0xDD/2; a change
// here affects the two groups alike.
void TableRowCode(Wp5Reader& r, WpObject&) { TableRow(r, RuleSingle); }
void EndTableCode(Wp5Reader& r, WpObject&) { EndTable(r); }

// Each row gives the first and last code, the subcode, the log text and the handler. A null text
// means that RunWp5Code adds none, which leaves the description to the handler. The place of a row
// matters: 0x0A and 0x20 also lie in the range 0x01 to 0x7F, and below that row they would be
// written as characters, while 0x41 is meant to fall through to it. The rows 0xDA/0 to 0xDA/4
// share one handler, which tells the kinds apart by the reader's ObjectSubcode.
const Wp5CodeRow Wp5CodeTable[] = {
    {0x02, 0x02, Any, nullptr, PageNumber},
    {0x0A, 0x0A, Any, nullptr, HardReturnCode},
    {0x0B, 0x0B, Any, "SRt SoftPg", SoftPageCode},
    {0x0C, 0x0C, Any, nullptr, HardPageCode},
    {0x0D, 0x0D, Any, nullptr, SoftReturnCode},
    {0x20, 0x20, Any, nullptr, Blank},
    {0x01, 0x7F, Any, nullptr, TextCharacter},
    {0x80, 0x80, Any, "NOP", nullptr},
    {0x81, 0x81, Any, nullptr, JustifyFull},
    {0x82, 0x82, Any, nullptr, JustifyLeft},
    {0x83, 0x83, Any, "End Align", Wp5EndAlign},
    {0x85, 0x85, Any, "Temp", nullptr},
    {0x86, 0x86, Any, nullptr, CenterPageCode},
    {0x87, 0x87, Any, nullptr, ColumnsOn},
    {0x88, 0x88, Any, nullptr, ColumnsOff},
    {0x8A, 0x8A, Any, nullptr, WidowOrphanOn},
    {0x8B, 0x8B, Any, nullptr, WidowOrphanOff},
    {0x8C, 0x8C, Any, "HRT", HardReturnSoftPage},
    {0x8F, 0x8F, Any, "~Center", CenterCancel},
    {0x90, 0x90, Any, "DSRt", DeletableSoftReturn},
    {0x91, 0x91, Any, "DSPg", Blank},
    {0x93, 0x93, Any, nullptr, InvisibleReturn},
    {0x99, 0x99, Any, "Dorm HRt", DormantHardReturn},
    {0x9A, 0x9A, Any, nullptr, CancelHyphenationCode},
    {0x9B, 0x9B, Any, "End Def", nullptr},
    {0x9E, 0x9E, Any, nullptr, HyphenationOff},
    {0x9F, 0x9F, Any, nullptr, HyphenationOn},
    {0xA0, 0xA0, Any, " ", HardSpace},
    {0xA9, 0xAB, Any, nullptr, HyphenCode},
    {0xAC, 0xAE, Any, nullptr, SoftHyphenCode},
    {0xAF, 0xB0, Any, nullptr, ColumnsEnd},
    {0xC0, 0xC0, Any, nullptr, Wp5ExtChar},
    {0xC1, 0xC1, Any, nullptr, Wp5Tab},
    {0xC2, 0xC2, Any, nullptr, IndentCode},
    {0xC3, 0xC3, Any, nullptr, AttributeOnCode},
    {0xC4, 0xC4, Any, nullptr, AttributeOffCode},
    {0xC6, 0xC6, Any, nullptr, EndIndentCode},
    // Not built yet: page layout, fonts and colours, notes, marks, boxes and tables.
    {0xD0, 0xD0, 1, "L/R Mar", Wp5Margins},
    {0xD0, 0xD0, 2, nullptr, Wp5LineSpacing},
    {0xD0, 0xD0, 4, nullptr, Wp5TabSet},
    {0xD0, 0xD0, 6, nullptr, Wp5Justification},
    {0xD0, 0xD0, 7, nullptr, Wp5SuppressPageNumbering},
    {0xD0, 0xD0, 8, nullptr, Wp5PageNumberPosition},
    {0xD1, 0xD1, 0, nullptr, Wp5Color},
    {0xD1, 0xD1, 1, nullptr, Wp5Font},
    {0xD1, 0xD1, 2, nullptr, Wp5PaletteColor},
    {0xD2, 0xD2, 1, nullptr, Wp5ColumnDef},
    {0xD2, 0xD2, 0x0B, nullptr, Wp5Table},
    {0xD3, 0xD3, 2, nullptr, Wp5FootnoteNumber},
    {0xD3, 0xD3, 3, nullptr, Wp5EndnoteNumber},
    {0xD3, 0xD3, 4, nullptr, Wp5SetPageNumber},
    {0xD3, 0xD3, 5, nullptr, Wp5LineNumbering},
    {0xD3, 0xD3, 6, nullptr, Wp5Advance},
    {0xD3, 0xD3, 0x11, nullptr, Wp5Language},
    {0xD4, 0xD4, 4, "Non editable disp", Wp5NonEditableDisplay},
    {0xD5, 0xD5, Any, nullptr, Wp5HeaderFooter},
    {0xD6, 0xD6, 0, nullptr, Wp5Footnote},
    {0xD6, 0xD6, 1, nullptr, Wp5Endnote},
    {0xD7, 0xD7, 0, nullptr, Wp5MarkStart},
    {0xD7, 0xD7, 1, nullptr, Wp5EndMark},
    {0xD7, 0xD7, 2, nullptr, Wp5DefinitionMark},
    {0xD7, 0xD7, 3, "Index", Wp5Index},
    {0xD7, 0xD7, 5, nullptr, Wp5PlaceEndnotes},
    {0xD7, 0xD7, 7, "Reference", Wp5Reference},
    {0xD7, 0xD7, 8, "Label", Wp5Label},
    {0xD8, 0xD8, 0, nullptr, Wp5Date},
    {0xD8, 0xD8, 1, nullptr, Wp5ParagraphNumber},
    {0xD8, 0xD8, 2, nullptr, Wp5Overstrike},
    {0xD8, 0xD8, 3, nullptr, Wp5PageNumber},
    {0xD9, 0xD9, 2, nullptr, Wp5Comment},
    {0xDA, 0xDA, 0, nullptr, Wp5Box},
    {0xDA, 0xDA, 1, nullptr, Wp5Box},
    {0xDA, 0xDA, 2, nullptr, Wp5Box},
    {0xDA, 0xDA, 3, nullptr, Wp5Box},
    {0xDA, 0xDA, 4, nullptr, Wp5Box},
    {0xDA, 0xDA, 5, nullptr, Wp5HorizontalLine},
    {0xDC, 0xDC, 0, nullptr, TableCellCode},
    {0xDC, 0xDC, 1, nullptr, TableRowCode},
    {0xDC, 0xDC, 2, nullptr, EndTableCode},
    {0xDD, 0xDD, 1, nullptr, TableRowCode},
    {0xDD, 0xDD, 2, nullptr, EndTableCode},
    // Recognised but not converted.
    {0x8D, 0x8D, Any, "!Note Num", nullptr},
    {0x8E, 0x8E, Any, "!Fig Num", nullptr},
    {0x92, 0x92, Any, "Deleted EOPg", nullptr},
    {0x96, 0x96, Any, "!Block On", nullptr},
    {0x97, 0x97, Any, "!Block Off", nullptr},
    {0xA1, 0xA1, Any, "!Subtotal do", nullptr},
    {0xA2, 0xA2, Any, "!Subtotal entry", nullptr},
    {0xA3, 0xA3, Any, "!Total do", nullptr},
    {0xA4, 0xA4, Any, "!Total entry", nullptr},
    {0xA5, 0xA5, Any, "!GrangTotal do", nullptr},
    {0xA6, 0xA6, Any, "!GrangTotal entry", nullptr},
    {0xA7, 0xA7, Any, "!Math On", nullptr},
    {0xA8, 0xA8, Any, "!Math Off", nullptr},
    {0xB1, 0xB1, Any, "!Math negate", nullptr},
    {0xB2, 0xB2, Any, "!Outline Off", nullptr},
    {0xB3, 0xB3, Any, "!Rev Dir On", nullptr},
    {0xB4, 0xB4, Any, "!Rev Dir Off", nullptr},
    {0xBD, 0xBD, Any, "!Auto cod On", nullptr},
    {0xBE, 0xBE, Any, "!Auto cod Off", nullptr},
    {0xC5, 0xC5, Any, "!Blk protect", nullptr},
    {0xD3, 0xD3, 0x0A, "!Space Width", nullptr},
    {0xD3, 0xD3, 0x0B, "!Space Exp", nullptr},
    {0xD3, 0xD3, 0x0C, "!GrBox Num Fig", nullptr},
    {0xD3, 0xD3, 0x0D, "!GrBox Num Tab", nullptr},
    {0xD3, 0xD3, 0x0E, "!GrBox Num TXT", nullptr},
    {0xD3, 0xD3, 0x0F, "!GrBox Num UsrBox", nullptr},
    {0xD3, 0xD3, 0x10, "!GrBox Num Equ", nullptr},
    {0xD3, 0xD3, 0x12, "!PgNumStyle", nullptr},
    {0xD3, 0xD3, 0x13, "!SetDirection", nullptr},
    {0xD4, 0xD4, 0, "!EOP internal", nullptr},
    {0xD4, 0xD4, 1, "!BOL internal", nullptr},
    {0xD4, 0xD4, 2, "!Gr Box Info", nullptr},
    {0xD4, 0xD4, 3, "!Repositioning Marker", nullptr},
    {0xDA, 0xDA, 6, "!VLine", nullptr},
};

}  // namespace

// The index is built from the table on the first call and then shared by all readers. A code
// without a row gives null, which callers have to check before they use the result.
const Wp5CodeRow* FindWp5CodeRow(u8 code, u8 subcode) {
  static const WpCodeRowIndex<Wp5CodeRow> index(Wp5CodeTable);
  return index.Find(code, subcode);
}

// Finds the bytes whose conversion would write just the byte itself and keeps them in plainText_.
// The result is a snapshot of the code filters and the input character set, so it has to be
// computed after both are set, and again when either changes.
void Wp5Reader::FindPlainText() {
  std::array<bool, 256> plain{};
  const Wp5CodeRow* blank = FindWp5CodeRow(' ', 0);
  const auto actsInText = [this](u8 code) {
    // The same set is used without regard to the nesting, so a byte that a filter holds back in
    // either of the two modes is not plain.
    return CodeFilters.Acts(Nesting::Main, code) && CodeFilters.Acts(Nesting::Text, code);
  };
  // No converted text is compared for the space, since Blank writes through PutBlank and not
  // through the character conversion.
  plain[' '] = actsInText(' ') && blank != nullptr && blank->handler == Blank;
  // Only ASCII letters and digits are candidates. Everything else keeps the initial false, among
  // it the characters that are special to TeX, such as '%' and '\\'.
  for (const auto& [first, last] : {std::pair{'0', '9'}, std::pair{'A', 'Z'}, std::pair{'a', 'z'}}) {
    for (char c = first; c <= last; ++c) {
      const u8 code = static_cast<u8>(c);
      const Wp5CodeRow* row = FindWp5CodeRow(code, 0);
      // Held in a variable of its own so that the object behind the text pointer lives until the
      // comparison is done.
      const CharText converted = CharToLatex(code, this, InputCharset);
      const char* text = converted.Text();
      // The conversion must give exactly the one character. A set that turns 'a' into a command or
      // another letter fails here, and 'a' goes through its handler. An empty text already fails
      // at its first byte, so the second is not read.
      plain[code] = actsInText(code) && row != nullptr && row->handler == TextCharacter && text[0] == c &&
                    text[1] == '\0';
    }
  }
  plainText_.Assign(plain);
}

// Runs the handler first and then adds the row's fixed log text, if it has one. The handler gets
// the object by reference and may move its end, as Wp5MarkStart does when it takes in the
// characters behind a list mark.
void Wp5Reader::RunWp5Code(WpObject& object) {
  const Wp5CodeRow* row = FindWp5CodeRow(object.code, object.subcode);
  // A code that the table does not list writes nothing and is not described here.
  if (row == nullptr) return;
  if (row->handler != nullptr) row->handler(*this, object);
  if (row->description != nullptr) Describe("%s", row->description);
}
