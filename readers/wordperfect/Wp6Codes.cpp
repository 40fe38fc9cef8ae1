// The code table of WordPerfect 6.x documents: which handler each code and subcode reaches and what
// the log calls it. Rows are searched in order, so a named code comes before a range holding it.
// Codes that are recognised but not converted are rows without handler: they are sized, skipped and
// logged with a description that starts with "!".
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

#include "charsets/CharsetConverter.h"
#include "charsets/SingleByteLetters.h"
#include "charsets/latex/CharToLatex.h"
#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/LineActions.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/TextHandlerSupport.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/Wp6Boxes.h"
#include "readers/wordperfect/Wp6Groups.h"
#include "readers/wordperfect/Wp6Layout.h"
#include "readers/wordperfect/Wp6Marks.h"
#include "readers/wordperfect/Wp6Notes.h"
#include "readers/wordperfect/Wp6Reader.h"
#include "readers/wordperfect/WpDecoders.h"

namespace {

// Stands for "whatever the subcode". As the first matching row wins, such a row has to follow the
// rows that name a subcode of the same code, or those would not be reached.
constexpr int Any = Wp6CodeRow::AnySubcode;

// Besides writing the character, this function serves as a mark: FindPlainText compares a row's
// handler with it to learn whether a code is ordinary text. Another handler for letters or digits
// in the table takes them out of the plain set.
void TextCharacter(Wp6Reader& r, WpObject&) { WriteDocumentCharacter(r, r.ObjectCode); }

// The codes 0x01-0x20 stand for characters of set 1; 0x20 is not the blank (that is 0x80).
void DefaultExtendedCharacter(Wp6Reader& r, WpObject&) {
  // The code is first turned into a 16-bit character number, the form in which ExtendedCharacter
  // reads its value from the file, so both share one conversion to LaTeX.
  CharacterStr(r, CharToLatex(Wp6SingleByteCharacter(r.ObjectCode), &r, r.InputCharset).Text());
}

// 0xF0: the character in the low byte, its set in the high byte.
void ExtendedCharacter(Wp6Reader& r, WpObject& object) {
  MarkLineHoldsText(r);
  // Attributes that are switched on but not yet written to the text (opened below count) have to
  // be opened before the character goes out, or it would stand outside them.
  if (r.Attributes.opened < r.Attributes.count) AttrEmitOpens(r.Attributes, r.TextStream);
  ByteView fields = Wp6GroupData(r, object);
  // Little-endian, so the character comes first and its set second: the bytes 11 04 give 0x0411,
  // which is logged as set 4, character 17.
  const u16 value = fields.LE16();
  // The run's count of unconverted characters is the only sign of failure used here. If it differs
  // after the conversion, the log entry gets the "!" of codes that were not converted.
  const i32 before = ThisRun().UnconvertedCharCount;
  CharacterStr(r, CharToLatex(value, &r, r.InputCharset).Text());
  r.Describe("[%sExtChr %u,%u]", ThisRun().UnconvertedCharCount != before ? "!" : "", static_cast<unsigned>(value >> 8),
             static_cast<unsigned>(value & 0xFF));
}

void Blank(Wp6Reader& r, WpObject&) { PutBlank(r); }
// In LaTeX "~" is a blank at which the line may not be broken.
void HardSpace(Wp6Reader& r, WpObject&) { PutText(r, "~"); }
void SoftHyphenCode(Wp6Reader& r, WpObject&) { SoftHyphen(r); }
void HyphenCode(Wp6Reader& r, WpObject&) { HyphenChar(r); }
// The LaTeX command for a place where the word may be divided; a hyphen is printed only if the
// line does break there.
void AutoHyphen(Wp6Reader& r, WpObject&) { PutText(r, "\\-"); }
void InvisibleReturn(Wp6Reader& r, WpObject&) { InvisibleSoftReturn(r); }

// In a note, a box, a caption or a header, outside a table of its own, the line ends and the codes
// of a table would end the lines of the text around it: a line break or a blank stands in their
// place. True when the code was written so.
bool WrittenInNestedText(Wp6Reader& r, bool lineBreak) {
  // False tells the caller to handle the code as in the main text. That holds outside nested text
  // and also inside a table of the nested text, where the line envelope is a table row and rows,
  // cells and line ends keep their usual meaning.
  if (r.NestingMode != Nesting::Text || r.LineEnvelope == Envelope::TableRow) return false;
  // With a line start recorded for the note, BreakNoteLine is called even when the line holds no
  // text, but then with an empty string: LaTeX reports an error for \newline where there is no
  // line to end.
  if (lineBreak && r.NoteLineStart >= 0) BreakNoteLine(r, LineHoldsText(r) ? " \\newline " : "");
  else if (LineHoldsText(r)) {
    // Reached only when the line holds text; an empty line gets neither a break nor a blank,
    // though the code still counts as dealt with.
    if (lineBreak) InLineBreak(r);
    else PutText(r, " ");
  }
  // Logged under the names of a hard or a soft return, whichever code was met: a table cell in a
  // caption appears as "!SRt", a table row as "!HRt".
  r.Describe("!%s", lineBreak ? "HRt" : "SRt");
  return true;
}

void HardEndOfLine(Wp6Reader& r, WpObject&) {
  if (!WrittenInNestedText(r, true)) EndParagraph(r, 'h');
}
void SoftEndOfLine(Wp6Reader& r, WpObject&) {
  if (!WrittenInNestedText(r, false)) SoftReturn(r);
}
void HardReturnCode(Wp6Reader& r, WpObject&) {
  // Differs from HardEndOfLine only in the main text, where HardReturn takes the place of a plain
  // paragraph end.
  if (!WrittenInNestedText(r, true)) HardReturn(r);
}
void HardPageCode(Wp6Reader& r, WpObject&) {
  // A page cannot end inside a note or a box, so there the code becomes a line break.
  if (!WrittenInNestedText(r, true)) HardPage(r);
}
void CancelHyphenationCode(Wp6Reader& r, WpObject&) { CancelHyphenation(r); }
void EndTableCode(Wp6Reader& r, WpObject&) {
  // Inside a table of the nested text the envelope is a table row, so the check lets the code
  // through and that table is ended properly.
  if (!WrittenInNestedText(r, true)) EndTable(r);
}
void CenterPageCode(Wp6Reader& r, WpObject&) { CenterPage(r); }
void CenterLineCode(Wp6Reader& r, WpObject&) { CenterLine(r); }
// The last argument is the one difference between the two flush right handlers: 0 here, 1 for the
// form with dots.
void FlushRightPlain(Wp6Reader& r, WpObject&) { FlushRight(r, 0); }
void FlushRightDots(Wp6Reader& r, WpObject&) { FlushRight(r, 1); }
void PlaceEndnotesCode(Wp6Reader& r, WpObject&) { PlaceEndnotes(r); }

// The end of a table's cell or page in a table: the line ends once.
void TableHardReturn(Wp6Reader& r, WpObject&) {
  // The comparison relies on the order of the LineStatus values: a state ranked after Empty counts
  // as a line still to be ended, while an Empty line gets no further paragraph end.
  if (r.LineState > LineStatus::Empty) EndParagraph(r, 'h');
  // Set after EndParagraph and also when that was not called, so the code leaves the same state
  // behind in both cases.
  r.LineState = LineStatus::InTableRow;
}

// The cell that a row or cell group (0xD0) begins. Behind its resource list the group's data holds
// the size of its fixed part; that part begins with the size of a part the reader skips, then come
// functions, each framed by its code at both ends: 0x85 holds the columns and the rows the cell
// spans (read back by an independent reader on fc-TOPOPREC.WPD: a title row of 2 and of 6 columns).
// The frame of any other function is stepped over to its closing code.
CellSpan Wp6CellSpan(const Wp6Reader& r, const WpObject& object) {
  // Works on a view of its own and leaves the reader as it was. For example, behind the resource
  // list and the fixed size, the bytes 02 00 xx xx 85 02 01 85 give a span of 2 columns: a size of
  // 2, the two bytes it skips, then the function with 2 columns, 1 row and its closing code.
  ByteView fields = Wp6GroupData(r, object);
  // The numbers are not used; the call is needed to move the view behind the list, whose length
  // varies with its flag byte and count.
  ReadWp6ResourceList(fields);
  const u16 fixedSize = fields.LE16();
  // A view limited to the fixed part keeps the search for a closing code from running on into the
  // data behind it.
  ByteView functions = fields.Sub(fields.Position(), fixedSize);
  // The size does not count its own two bytes: it is read first, and the skip starts behind it.
  functions.Skip(functions.LE16());
  CellSpan span;
  while (!functions.Failed() && !functions.AtEnd()) {
    const u8 code = functions.U8();
    if (code == 0x85) {
      // Bit 7 is not part of the number: both 0x06 and 0x86 mean 6 columns.
      const u8 columns = functions.U8() & 0x7F;
      functions.U8();  // rows: one cell of the first row they span stands for them
      // The span is taken only when the closing code stands where it should and more than one
      // column is covered; otherwise the cell keeps the default span. The test for failure comes
      // before the last read, so a function cut short is not accepted.
      if (!functions.Failed() && functions.U8() == code && columns > 1) span.columns = columns;
      // The first 0x85 settles the matter, whether its span was accepted or not.
      break;
    }
    // The condition does the reading, so the body is empty. It stops behind the first byte equal
    // to the opening code or, if there is none, at the end of the part, which ends the outer loop
    // too.
    while (!functions.AtEnd() && functions.U8() != code) {
    }
  }
  return span;
}

// A row group begins the row's first cell as well.
void TableRowCode(Wp6Reader& r, WpObject& object) {
  // A row in nested text becomes a line break and a cell a blank, so the cells of a row stay on
  // one line there.
  if (WrittenInNestedText(r, true)) return;
  TableRow(r, RuleSingle);
  // Only the 0xD0 groups carry cell data; for the codes 0xC0-0xC5 the row alone is begun. The
  // envelope is tested after TableRow because the first cell may be started only if a table row is
  // really open by then.
  if (object.code == 0xD0 && r.LineEnvelope == Envelope::TableRow) {
    TableCell(r, Wp6CellSpan(r, object));
    r.Describe("Row");
  }
}

void TableCellCode(Wp6Reader& r, WpObject& object) {
  if (WrittenInNestedText(r, false)) return;
  // An empty line is marked as part of a row before TableCell runs; a line in another state is
  // left alone.
  if (r.LineState == LineStatus::Empty) r.LineState = LineStatus::InTableRow;
  // 0xC6 shares this handler but is not a 0xD0 group with a resource list and functions, so it
  // gets the default span and nothing is read for it.
  TableCell(r, object.code == 0xD0 ? Wp6CellSpan(r, object) : CellSpan{});
}

void ColumnBreak(Wp6Reader& r, WpObject&) {
  if (WrittenInNestedText(r, false)) return;
  // Nothing is ended on an empty line. The paragraph end is of the kind 's', where the hard line
  // ends above pass 'h'.
  if (r.LineState != LineStatus::Empty) EndParagraph(r, 's');
}

// Another tab than the ones converted: a blank keeps the words apart.
void OtherTab(Wp6Reader& r, WpObject&) {
  PutText(r, " ");
  r.Describe("!TAB %Xh", static_cast<unsigned>(r.ObjectSubcode));
}

// From here on the handlers mostly adapt shared feature handlers: they pass the group's data, cut
// off before its closing bytes, and FormatWp6 to select the 6.x layout of the fields. The input
// has to stand at the start of that data when they are called.
void SuppressCode(Wp6Reader& r, WpObject& o) { SuppressPageNumbering(r, Wp6GroupData(r, o), FormatWp6); }
void PageNumberPositionCode(Wp6Reader& r, WpObject& o) { PageNumberPosition(r, Wp6GroupData(r, o), FormatWp6); }
void WidowOrphanCode(Wp6Reader& r, WpObject& o) { WidowOrphan(r, Wp6GroupData(r, o), FormatWp6); }
void JustificationCode(Wp6Reader& r, WpObject& o) { SetJustification(r, Wp6GroupData(r, o), FormatWp6); }
void TocStart(Wp6Reader& r, WpObject& o) { StartTocMark(r, Wp6GroupData(r, o), FormatWp6); }
void TocEnd(Wp6Reader& r, WpObject& o) { EndTocMark(r, Wp6GroupData(r, o), FormatWp6); }
void ColorCode(Wp6Reader& r, WpObject& o) { SetColor(r, Wp6GroupData(r, o), FormatWp6); }
void FontSizeCode(Wp6Reader& r, WpObject& o) { SetFontSize(r, Wp6GroupData(r, o), FormatWp6); }
void SetPageNumberCode(Wp6Reader& r, WpObject& o) { SetPageNumber(r, Wp6GroupData(r, o), FormatWp6); }
void SetFootnoteNumberCode(Wp6Reader& r, WpObject& o) { SetFootnoteNumber(r, Wp6GroupData(r, o), FormatWp6); }
void SetEndnoteNumberCode(Wp6Reader& r, WpObject& o) { SetEndnoteNumber(r, Wp6GroupData(r, o), FormatWp6); }
void HorizontalLineCode(Wp6Reader& r, WpObject& o) { HorizontalLine(r, Wp6GroupData(r, o), FormatWp6); }
void TabCode(Wp6Reader& r, WpObject& o) { TabChar(r, Wp6GroupData(r, o), FormatWp6, r.ObjectSubcode); }
void IndentCode(Wp6Reader& r, WpObject& o) { StartIndent(r, Wp6GroupData(r, o), FormatWp6); }
// 0xF2 and 0xF3 are not below 0xF0, so Wp6GroupData takes one closing byte off their data and not
// the three of a variable-length group.
void AttributeOnCode(Wp6Reader& r, WpObject& o) { AttributeOn(r, Wp6GroupData(r, o), 0xFF); }
void AttributeOffCode(Wp6Reader& r, WpObject& o) { AttributeOff(r, Wp6GroupData(r, o), 0xFF); }

// The language code stands at byte 3 of the group's data (the real documents hold "NL" there, with
// a second code behind it).
void LanguageCode(Wp6Reader& r, WpObject& o) {
  ByteView fields = Wp6GroupData(r, o);
  // With one byte passed here, the code at byte 3 of the group lies 2 bytes behind the cursor that
  // SetLanguage is given.
  fields.Skip(1);
  SetLanguage(r, fields, FormatWp6);
}

// The colour of 0xE1/0x0C stands 3 bytes further on than that of 0xD4/0x18.
void ColorAfterThree(Wp6Reader& r, WpObject& o) {
  ByteView fields = Wp6GroupData(r, o);
  // Moving the cursor makes up for the difference, so SetColor can serve both codes without
  // knowing which one it was called for.
  fields.Skip(3);
  SetColor(r, fields, FormatWp6);
}

// A row holds the first and last code, the subcode, the text for the log and the handler; a null
// text leaves the logging to the handler. Order matters: 0xD5 with subcode 4 finds its own row and
// runs Wp6Reference, while subcode 5 falls through to the later row for any subcode and is only
// logged as "~Ref". A new 0xE0 subcode likewise has to go above the OtherTab row for any subcode.
const Wp6CodeRow Wp6CodeTable[] = {
    {0x01, 0x20, Any, nullptr, DefaultExtendedCharacter},
    {0x21, 0x7F, Any, nullptr, TextCharacter},
    {0x80, 0x80, Any, nullptr, Blank},
    {0x81, 0x81, Any, " ", HardSpace},
    {0x82, 0x83, Any, nullptr, SoftHyphenCode},
    {0x84, 0x84, Any, nullptr, HyphenCode},
    {0x85, 0x85, Any, "- Auto Hyphen", AutoHyphen},
    {0x86, 0x86, Any, nullptr, InvisibleReturn},
    {0x87, 0x87, Any, "Dorm HRt", HardEndOfLine},
    {0x90, 0x90, Any, nullptr, CancelHyphenationCode},
    {0xB8, 0xB8, Any, "TH_EOC/EOP", TableHardReturn},
    {0xB9, 0xB9, Any, "THRt", TableHardReturn},
    {0xBD, 0xBF, Any, nullptr, EndTableCode},
    {0xC0, 0xC5, Any, nullptr, TableRowCode},
    {0xC6, 0xC6, Any, nullptr, TableCellCode},
    {0xC7, 0xC7, Any, nullptr, HardPageCode},
    {0xCC, 0xCC, Any, nullptr, HardReturnCode},
    {0xCF, 0xCF, Any, nullptr, SoftEndOfLine},
    {0xD0, 0xD0, 1, nullptr, SoftEndOfLine},
    {0xD0, 0xD0, 3, "SRt-SPg", SoftEndOfLine},
    {0xD0, 0xD0, 4, nullptr, HardReturnCode},
    {0xD0, 0xD0, 6, "HRt-SPg", HardEndOfLine},
    {0xD0, 0xD0, 9, nullptr, HardPageCode},
    {0xD0, 0xD0, 0x0A, nullptr, TableCellCode},
    {0xD0, 0xD0, 0x0B, nullptr, TableRowCode},
    {0xD0, 0xD0, 0x0D, nullptr, TableRowCode},
    {0xD0, 0xD0, 0x11, nullptr, EndTableCode},
    {0xD0, 0xD0, 0x12, nullptr, EndTableCode},
    {0xD0, 0xD0, 0x13, nullptr, EndTableCode},
    {0xD0, 0xD0, 0x1A, "THCol", ColumnBreak},
    {0xD1, 0xD1, 2, nullptr, SuppressCode},
    {0xD1, 0xD1, 3, nullptr, PageNumberPositionCode},
    {0xD1, 0xD1, 4, nullptr, CenterPageCode},
    {0xD1, 0xD1, 6, nullptr, WidowOrphanCode},
    {0xD2, 0xD2, 2, nullptr, Wp6ColumnDef},
    {0xD3, 0xD3, 1, nullptr, Wp6LineSpacing},
    {0xD3, 0xD3, 4, nullptr, Wp6TabSet},
    {0xD3, 0xD3, 5, nullptr, JustificationCode},
    {0xD3, 0xD3, 6, nullptr, Wp6Hyphenation},
    {0xD3, 0xD3, 0x12, nullptr, Wp6LineNumbering},
    {0xD3, 0xD3, 0x14, nullptr, PlaceEndnotesCode},
    {0xD3, 0xD3, 0x16, nullptr, Wp6DefinitionMark},
    {0xD4, 0xD4, 6, "Index", Wp6Index},
    {0xD4, 0xD4, 8, "Label", Wp6Label},
    {0xD4, 0xD4, 0x0A, nullptr, TocStart},
    {0xD4, 0xD4, 0x0B, nullptr, TocEnd},
    {0xD4, 0xD4, 0x18, nullptr, ColorCode},
    {0xD4, 0xD4, 0x1A, nullptr, Wp6Font},
    {0xD4, 0xD4, 0x1B, nullptr, FontSizeCode},
    {0xD4, 0xD4, 0x1C, nullptr, LanguageCode},
    {0xD4, 0xD4, 0x1D, nullptr, Wp6CommentCode},
    {0xD4, 0xD4, 0x29, nullptr, Wp6Overstrike},
    {0xD4, 0xD4, 0x2A, nullptr, Wp6Table},
    {0xD4, 0xD4, 0x2E, "Filename", Wp6Filename},
    {0xD5, 0xD5, 0, nullptr, Wp6Reference},
    {0xD5, 0xD5, 2, nullptr, Wp6Reference},
    {0xD5, 0xD5, 4, nullptr, Wp6Reference},
    {0xD5, 0xD5, 6, nullptr, Wp6Reference},
    {0xD5, 0xD5, 8, nullptr, Wp6Reference},
    {0xD5, 0xD5, 0x0A, nullptr, Wp6Reference},
    {0xD5, 0xD5, 0x0C, nullptr, Wp6Reference},
    {0xD5, 0xD5, 0x0E, nullptr, Wp6Reference},
    {0xD5, 0xD5, 0x10, nullptr, Wp6Reference},
    {0xD6, 0xD6, Any, nullptr, Wp6HeaderFooter},
    {0xD7, 0xD7, 0, nullptr, Wp6Footnote},
    {0xD7, 0xD7, 1, "~Footnote", nullptr},
    {0xD7, 0xD7, 2, nullptr, Wp6Endnote},
    {0xD7, 0xD7, 3, "~EndNote", nullptr},
    {0xD8, 0xD8, 0, nullptr, Wp6SetCounter},
    {0xD8, 0xD8, 2, nullptr, SetPageNumberCode},
    {0xD8, 0xD8, 7, nullptr, SetFootnoteNumberCode},
    {0xD8, 0xD8, 8, nullptr, SetEndnoteNumberCode},
    {0xDA, 0xDA, 0, nullptr, Wp6CounterDisplay},
    {0xDA, 0xDA, 1, "~User Counter", nullptr},
    {0xDA, 0xDA, 4, "Formatted Pg Num", Wp6PageNumber},
    {0xDA, 0xDA, 5, "~Pg Num", nullptr},
    {0xDA, 0xDA, 0x0C, "!Par Num Disp", Wp6ParagraphNumberDisplay},
    {0xDA, 0xDA, 0x0D, "!~Par Num Disp", nullptr},
    {0xDA, 0xDA, 0x0E, "Formatted Footnote Num", Wp6FootnoteNumber},
    {0xDA, 0xDA, 0x0F, "~Footnote Num", nullptr},
    {0xDA, 0xDA, 0x10, nullptr, Wp6EndnoteNumber},
    {0xDA, 0xDA, 0x11, "~Endnote Num", nullptr},
    {0xDB, 0xDB, 0, nullptr, Wp6IncrementCounter},
    {0xDB, 0xDB, 2, nullptr, Wp6IncrementNumber},
    {0xDB, 0xDB, 7, nullptr, Wp6IncrementNumber},
    {0xDB, 0xDB, 8, nullptr, Wp6IncrementNumber},
    {0xDC, 0xDC, 0, nullptr, Wp6DecrementCounter},
    {0xDC, 0xDC, 2, nullptr, Wp6DecrementNumber},
    {0xDC, 0xDC, 7, nullptr, Wp6DecrementNumber},
    {0xDC, 0xDC, 8, nullptr, Wp6DecrementNumber},
    {0xDF, 0xDF, 0, nullptr, Wp6Box},
    {0xDF, 0xDF, 1, nullptr, Wp6Box},
    {0xDF, 0xDF, 2, nullptr, Wp6Box},
    {0xDF, 0xDF, 3, nullptr, HorizontalLineCode},
    {0xE0, 0xE0, 0, nullptr, Wp6BackTab},
    {0xE0, 0xE0, 0x11, nullptr, TabCode},
    {0xE0, 0xE0, 0x30, nullptr, IndentCode},
    {0xE0, 0xE0, 0x40, nullptr, CenterLineCode},
    {0xE0, 0xE0, 0x80, nullptr, FlushRightPlain},
    {0xE0, 0xE0, 0x82, nullptr, FlushRightDots},
    {0xE0, 0xE0, 0xD1, "!Dec Tab", OtherTab},
    {0xE0, 0xE0, Any, nullptr, OtherTab},
    {0xE1, 0xE1, 0x0C, nullptr, ColorAfterThree},
    {0xF0, 0xF0, Any, nullptr, ExtendedCharacter},
    {0xF1, 0xF1, Any, nullptr, Wp6Undo},
    {0xF2, 0xF2, Any, nullptr, AttributeOnCode},
    {0xF3, 0xF3, Any, nullptr, AttributeOffCode},
    // Recognised but not converted.
    {0xD1, 0xD1, 0, "!Top Margin", nullptr},
    {0xD1, 0xD1, 1, "!Bottom Margin", nullptr},
    {0xD1, 0xD1, 5, "!Center Page Top Bottom", nullptr},
    {0xD1, 0xD1, 7, "!Set Footnote spaces", nullptr},
    {0xD1, 0xD1, 8, "!Set Endnote spaces", nullptr},
    {0xD1, 0xD1, 0x0D, "!Endnote pos", nullptr},
    {0xD1, 0xD1, 0x0E, "!Footnote sep line", nullptr},
    {0xD1, 0xD1, 0x0F, "!Bind Width", nullptr},
    {0xD1, 0xD1, 0x10, "!Page border", nullptr},
    {0xD1, 0xD1, 0x11, "!Form", nullptr},
    {0xD1, 0xD1, 0x12, "!Form Labels", nullptr},
    {0xD1, 0xD1, 0x13, "!Double Sided Printing", nullptr},
    {0xD1, 0xD1, 0x14, "!Logical Pages", nullptr},
    {0xD1, 0xD1, 0x15, "!Delayed Codes", nullptr},
    {0xD1, 0xD1, 0x16, "!Delay on", nullptr},
    {0xD1, 0xD1, 0x17, "!~Delay on", nullptr},
    {0xD2, 0xD2, 0, "!Left Margin", nullptr},
    {0xD2, 0xD2, 1, "!Right Margin", nullptr},
    {0xD3, 0xD3, 2, "!Left Hotzone", nullptr},
    {0xD3, 0xD3, 3, "!Right Hotzone", nullptr},
    {0xD3, 0xD3, 8, "!Begin Generated Text", nullptr},
    {0xD3, 0xD3, 9, "!End Generated Text", nullptr},
    {0xD3, 0xD3, 0x0A, "!Spacing after par", nullptr},
    {0xD3, 0xD3, 0x0B, "!Indent 1st line", nullptr},
    {0xD3, 0xD3, 0x0C, "!Left Margin Adjust", nullptr},
    {0xD3, 0xD3, 0x0D, "!Right Margin Adjust", nullptr},
    {0xD3, 0xD3, 0x0E, "!Outline Define", nullptr},
    {0xD3, 0xD3, 0x0F, "!Par border", nullptr},
    {0xD3, 0xD3, 0x10, "!Math cols", nullptr},
    {0xD3, 0xD3, 0x11, "!Math on/off", nullptr},
    {0xD3, 0xD3, 0x13, "!Force odd/even/new", nullptr},
    {0xD3, 0xD3, 0x15, "!Endnotes here", nullptr},
    {0xD3, 0xD3, 0x17, "!Def drom cap", nullptr},
    {0xD3, 0xD3, 0x18, "!Par Text direction", nullptr},
    {0xD3, 0xD3, 0x19, "!Asian Wrapping", nullptr},
    {0xD3, 0xD3, 0x1A, "!Par Char Count", nullptr},
    {0xD4, 0xD4, 0, "!Align char", nullptr},
    {0xD4, 0xD4, 1, "!Thousand sep", nullptr},
    {0xD4, 0xD4, 2, "!Und space mode", nullptr},
    {0xD4, 0xD4, 3, "!Und TAB mode", nullptr},
    {0xD4, 0xD4, 0x0C, "!Begin List marked text", nullptr},
    {0xD4, 0xD4, 0x0D, "!End List marked text", nullptr},
    {0xD4, 0xD4, 0x0E, "!Nested subdocument", nullptr},
    {0xD4, 0xD4, 0x0F, "!End of Nested subdocument", nullptr},
    {0xD4, 0xD4, 0x10, "!Begin Hidden text", nullptr},
    {0xD4, 0xD4, 0x11, "!End Hidden text", nullptr},
    {0xD4, 0xD4, 0x12, "!Start generate num placeholder", nullptr},
    {0xD4, 0xD4, 0x13, "!End generate num placeholder", nullptr},
    {0xD4, 0xD4, 0x14, "!Concordance match", nullptr},
    {0xD4, 0xD4, 0x15, "!Embedded printer command", nullptr},
    {0xD4, 0xD4, 0x16, "!Kerning On/Off", nullptr},
    {0xD4, 0xD4, 0x17, "!Block On/Off", nullptr},
    {0xD4, 0xD4, 0x19, "!Char Shading change", nullptr},
    {0xD4, 0xD4, 0x1E, "!Set dot leader characters", nullptr},
    {0xD4, 0xD4, 0x1F, "!Conditional EOP", nullptr},
    {0xD4, 0xD4, 0x20, "!Date", nullptr},
    {0xD4, 0xD4, 0x21, "!End of Date", nullptr},
    {0xD4, 0xD4, 0x22, "!Date Format", nullptr},
    {0xD4, 0xD4, 0x23, "!Char Space/Width", nullptr},
    {0xD4, 0xD4, 0x24, "!Space expansion", nullptr},
    {0xD4, 0xD4, 0x25, "!Bookmark", nullptr},
    {0xD4, 0xD4, 0x26, "!Protect blk on", nullptr},
    {0xD4, 0xD4, 0x27, "!Protect blk off", nullptr},
    {0xD4, 0xD4, 0x28, "!Printer pause", nullptr},
    {0xD4, 0xD4, 0x2B, "!Define Table End", nullptr},
    {0xD4, 0xD4, 0x2C, "!Table Hdr", nullptr},
    {0xD4, 0xD4, 0x2D, "!Disable Writing Tools", nullptr},
    {0xD4, 0xD4, 0x2F, "~Filename", nullptr},
    {0xD4, 0xD4, 0x30, "!Bar Code", nullptr},
    {0xD4, 0xD4, 0x31, "!Sound", nullptr},
    {0xD4, 0xD4, 0x32, "!Par Num On", nullptr},
    {0xD4, 0xD4, 0x33, "!Par Num Off", nullptr},
    {0xD4, 0xD4, 0x34, "!Hypertext Begin On", nullptr},
    {0xD4, 0xD4, 0x35, "!Hypertext Begin Off", nullptr},
    {0xD4, 0xD4, 0x36, "!Hypertext End On", nullptr},
    {0xD4, 0xD4, 0x37, "!Hypertext End Off", nullptr},
    {0xD4, 0xD4, 0x38, "!End of Line chars", nullptr},
    {0xD4, 0xD4, 0x39, "!Begin of Line chars", nullptr},
    {0xD4, 0xD4, 0x3A, "!Link Start", nullptr},
    {0xD4, 0xD4, 0x3B, "!Link End", nullptr},
    {0xD4, 0xD4, 0x3C, "!Style Separator Comment Begin", nullptr},
    {0xD4, 0xD4, 0x3D, "!Style Separator Comment End", nullptr},
    {0xD4, 0xD4, 0x3E, "!Macro function Begin", nullptr},
    {0xD4, 0xD4, 0x3F, "!Macro function End", nullptr},
    {0xD4, 0xD4, 0x40, "!Page numbering on", nullptr},
    {0xD4, 0xD4, 0x41, "!Page numbering off", nullptr},
    {0xD4, 0xD4, 0x42, "!Start of text marked for hidding", nullptr},
    {0xD4, 0xD4, 0x43, "!End of text marked for hidding", nullptr},
    {0xD4, 0xD4, 0x44, "!Floating cell Begin", nullptr},
    {0xD4, 0xD4, 0x45, "!Floating cell End", nullptr},
    {0xD4, 0xD4, 0x46, "!Hidden text function", nullptr},
    {0xD5, 0xD5, Any, "~Ref", nullptr},
    {0xDD, 0xDD, 0, "!Style Begin On", nullptr},
    {0xDD, 0xDD, 1, "!Style Begin Off", nullptr},
    {0xDD, 0xDD, 2, "!Style End On", nullptr},
    {0xDD, 0xDD, 3, "!Style End Off", nullptr},
    {0xDD, 0xDD, 4, "!Par Style 1 Beg On", nullptr},
    {0xDD, 0xDD, 5, "!Par Style 1 Beg Off", nullptr},
    {0xDD, 0xDD, 6, "!Par Style 2 Beg On", nullptr},
    {0xDD, 0xDD, 7, "!Par Style 2 Beg Off", nullptr},
    {0xDD, 0xDD, 8, "!Par Style End On", nullptr},
    {0xDD, 0xDD, 9, "!Par Style End Off", nullptr},
    {0xDD, 0xDD, 0x0A, "!Global on", nullptr},
    {0xDD, 0xDD, 0x0B, "!Global off", nullptr},
};

}  // namespace

const Wp6CodeRow* FindWp6CodeRow(u8 code, u8 subcode) {
  // Built from the table at the first call and kept for the rest of the run, so the table must not
  // change afterwards. Callers have to expect null for a code and subcode without a row.
  static const WpCodeRowIndex<Wp6CodeRow> index(Wp6CodeTable);
  return index.Find(code, subcode);
}

// Flags the codes whose normal handling writes just the character itself: the blank and those
// ASCII letters and digits that come through the conversion unchanged. The flags depend on the
// code filters and on InputCharset, so they are valid only for the settings in force at the call.
void Wp6Reader::FindPlainText() {
  // Starts with all flags false, so a code not examined below, such as punctuation, is not plain.
  std::array<bool, 256> plain{};
  const Wp6CodeRow* blank = FindWp6CodeRow(0x80, 0);
  const auto actsInText = [this](u8 code) {
    // One set of flags serves the main text and nested text alike, so a code that a filter stops
    // in either of them cannot be plain.
    return CodeFilters.Acts(Nesting::Main, code) && CodeFilters.Acts(Nesting::Text, code);
  };
  // The blank is judged by its handler alone, as it is stored as 0x80 and not as the character it
  // writes.
  plain[0x80] = actsInText(0x80) && blank != nullptr && blank->handler == Blank;
  for (const auto& [first, last] : {std::pair{'0', '9'}, std::pair{'A', 'Z'}, std::pair{'a', 'z'}}) {
    for (char c = first; c <= last; ++c) {
      const u8 code = static_cast<u8>(c);
      const Wp6CodeRow* row = FindWp6CodeRow(code, 0);
      const CharText converted = CharToLatex(code, this, InputCharset);
      const char* text = converted.Text();
      // The text must be the one character and nothing more: "A" for 0x41 passes, a longer LaTeX
      // sequence does not. The order of the tests matters, as text[1] may be read only once
      // text[0] is known not to be the closing 0.
      plain[code] =
          actsInText(code) && row != nullptr && row->handler == TextCharacter && text[0] == c && text[1] == '\0';
    }
  }
  plainText_.Assign(plain);
}

void Wp6Reader::RunWp6Code(WpObject& object) {
  const Wp6CodeRow* row = FindWp6CodeRow(object.code, object.subcode);
  // A code without a row is passed over in silence: no handler runs and nothing is logged.
  if (row == nullptr) return;
  // The object is handed on by reference, so a handler may change it, for instance move its end to
  // take in bytes that follow.
  if (row->handler != nullptr) row->handler(*this, object);
  // Comes after the handler, so the row's text is logged behind whatever the handler described
  // itself, and also when there is no handler.
  if (row->description != nullptr) Describe("%s", row->description);
}
