// The control words that the RTF reader handles itself, one row each, in the order of the design;
// the words after them are the ones that documents need beyond it. Every other word goes to the
// keyword table.
#include <array>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "core/FeatureHandlers.h"
#include "core/RunState.h"
#include "core/TextHandlers.h"
#include "readers/markup/RtfReader.h"
#include "utils/WordIndex.h"

namespace {

using Handler = void (*)(RtfReader&, const RtfToken&);

struct ControlWord {
  const char* name;
  Handler handler;
};

// The parameter of an on/off word: none or non-zero is on.
bool On(const RtfToken& t) { return !t.hasParam || t.param != 0; }

// A character given by its Unicode value, through the Unicode converter.
void Unicode(RtfReader& r, u16 value) {
  if (!r.InText()) return;
  r.EnsureTableRow();
  r.FormatText();
  r.PutRtfCharacter(value, r.unicodeCharset);
}

void Text(RtfReader& r, const char* text) {
  if (!r.InText()) return;
  r.EnsureTableRow();
  r.FormatText();
  CharacterStr(r, text);
}

template <u16 Value>
void UnicodeWord(RtfReader& r, const RtfToken&) {
  Unicode(r, Value);
}

// Control symbols that stand for the character itself.
void Literal(RtfReader& r, const RtfToken& t) { r.ParseRtfChar(t.byte, true); }

void Star(RtfReader& r, const RtfToken&) { r.state.skipIfUnknown = true; }
void Ansi(RtfReader& r, const RtfToken&) { r.RtfCodePage("1252"); }
void Mac(RtfReader& r, const RtfToken&) {
  r.state.codePage = GetCharsetConverter("MacRomanTOinternal");
  r.state.unreadableCodePage = false;
  r.state.doubleByteCodePage = 0;
  r.codePageChosen = true;
}
void Pc(RtfReader& r, const RtfToken&) { r.RtfCodePage("437"); }
void Pca(RtfReader& r, const RtfToken&) { r.RtfCodePage("850"); }
void AnsiCodePage(RtfReader& r, const RtfToken& t) {
  // \ansicpg0 names the system's code page: the one in force stays.
  if (!t.hasParam || t.param <= 0) return;
  // \ansicpg10000 is the Macintosh's Roman code page.
  if (t.param == 10000) return Mac(r, t);
  const std::string number = std::to_string(t.param);
  r.RtfCodePage(number);
}

// \cpgN: in the font table the code page of the font being defined, elsewhere the document's.
void CodePageWord(RtfReader& r, const RtfToken& t) {
  if (RtfGroup* owner = r.Owner(); owner != nullptr && r.state.destination == RtfDestination::FontTable) {
    if (t.hasParam) owner->fontCodePage = t.param;
    return;
  }
  AnsiCodePage(r, t);
}

void Bold(RtfReader& r, const RtfToken& t) { r.state.format.bold = On(t); }
void Italic(RtfReader& r, const RtfToken& t) { r.state.format.italic = On(t); }
void Outline(RtfReader& r, const RtfToken& t) { r.state.format.outline = On(t); }
void SmallCaps(RtfReader& r, const RtfToken& t) { r.state.format.smallCaps = On(t); }
void Shadow(RtfReader& r, const RtfToken& t) { r.state.format.shadow = On(t); }
void Strike(RtfReader& r, const RtfToken& t) { r.state.format.strikeout = On(t); }
void Hidden(RtfReader& r, const RtfToken& t) { r.state.format.hidden = On(t); }
void Sub(RtfReader& r, const RtfToken& t) {
  r.state.format.position = On(t) ? ScriptPosition::Subscript : ScriptPosition::Baseline;
}
void Super(RtfReader& r, const RtfToken& t) {
  r.state.format.position = On(t) ? ScriptPosition::Superscript : ScriptPosition::Baseline;
}
void NoSuperSub(RtfReader& r, const RtfToken&) { r.state.format.position = ScriptPosition::Baseline; }
void UnderlineWord(RtfReader& r, const RtfToken& t) { r.state.format.underline = On(t) ? Underline::Single : Underline::None; }
void DoubleUnderline(RtfReader& r, const RtfToken& t) {
  r.state.format.underline = On(t) ? Underline::Double : Underline::None;
}
void WordUnderline(RtfReader& r, const RtfToken& t) { r.state.format.underline = On(t) ? Underline::Word : Underline::None; }
void NoUnderline(RtfReader& r, const RtfToken&) { r.state.format.underline = Underline::None; }
// \plain: the character format back to the default; the font and its code page stay.
void Plain(RtfReader& r, const RtfToken&) {
  CharFormat plain;
  plain.fontCharset = r.state.format.fontCharset;
  plain.language = r.state.format.language;
  r.state.format = plain;
}

// \cfN names entry N of the colour table counting from 0. Documents begin the table with an entry
// of no components, the automatic colour, so the first real colour is \cf1.
void ColourWord(RtfReader& r, const RtfToken& t) {
  const i32 n = t.hasParam ? t.param : 0;
  r.state.format.color = n >= 0 && static_cast<std::size_t>(n) < r.colours.size() ? r.colours[static_cast<std::size_t>(n)] : 0;
}
void Font(RtfReader& r, const RtfToken& t) { r.RtfSelectFont(t.hasParam ? t.param : 0); }
void DefaultFont(RtfReader& r, const RtfToken& t) { r.defaultFont = t.hasParam ? t.param : 0; }
void Language(RtfReader& r, const RtfToken& t) {
  if (t.hasParam) r.RtfLanguage(t.param);
}
void UnicodeSkip(RtfReader& r, const RtfToken& t) {
  r.state.unicodeSkip = static_cast<u8>(t.hasParam && t.param >= 0 ? (t.param > 255 ? 255 : t.param) : 1);
}
void UnicodeChar(RtfReader& r, const RtfToken& t) { r.RtfUnicodeChar(t.param); }

void Date(RtfReader& r, const RtfToken&) {
  if (r.InText()) InsertDate(r);
}
void PageNumber(RtfReader& r, const RtfToken&) {
  if (r.InText()) InsertPageNumber(r);
}
void Columns(RtfReader& r, const RtfToken& t) {
  const i32 n = t.hasParam ? t.param : 1;
  r.state.properties.cols = n;
  if (r.InMainText())
    SetColumns(r, static_cast<i8>(n < 1 ? 1 : n > 10 ? 10 : n));
}
void SectionDefault(RtfReader& r, const RtfToken&) {
  if (r.Columns > 1 && r.InMainText()) SetColumns(r, 1);
}

void Line(RtfReader& r, const RtfToken&) {
  if (!r.InMainText()) return Text(r, " ");
  EndParagraph(r, 'h');
}
void Page(RtfReader& r, const RtfToken&) {
  if (!r.InMainText()) return Text(r, " ");
  EndParagraph(r, 'P');
}
// \pagebb: the paragraph begins on a new page. Its properties come before its text; where text
// stands on the line already, that line ends first and the break follows it.
void PageBreakBefore(RtfReader& r, const RtfToken& t) {
  if (!r.InMainText() || (t.hasParam && t.param == 0)) return;
  if (r.LineState == LineStatus::HasText) EndParagraph(r, 'h');
  EndParagraph(r, 'P');
}
void SoftPage(RtfReader& r, const RtfToken&) {
  if (r.InMainText()) EndParagraph(r, 'p');
}
void SoftLine(RtfReader& r, const RtfToken&) {
  if (r.InMainText()) EndParagraph(r, 's');
}
void Paragraph(RtfReader& r, const RtfToken&) { r.RtfParagraph(); }
void ParagraphDefault(RtfReader& r, const RtfToken&) { r.RtfParagraphDefault(); }
// The document's text is aligned at once; a header's text as a whole when it ends, and the text
// after a table when the table ends.
void Justification(RtfReader& r, const RtfToken& t) {
  const char kind = t.keyword[1];
  r.state.justification = static_cast<i8>(kind == 'l' ? 0 : kind == 'j' ? 1 : kind == 'c' ? 2 : 3);
  if (r.InMainText()) Justify(r, r.state.justification);
}
void Tab(RtfReader& r, const RtfToken&) { Text(r, " "); }
void NonBreakingSpace(RtfReader& r, const RtfToken&) { Text(r, "~"); }
void OptionalHyphen(RtfReader& r, const RtfToken&) {
  if (r.InText()) SoftHyphen(r);
}
void NonBreakingHyphen(RtfReader& r, const RtfToken&) { Text(r, "-"); }

void ColourTable(RtfReader& r, const RtfToken&) { r.RtfColourTable(); }
void FontTable(RtfReader& r, const RtfToken&) { r.RtfFontTable(); }
void FontCharset(RtfReader& r, const RtfToken& t) {
  if (RtfGroup* owner = r.Owner(); owner != nullptr && r.state.destination == RtfDestination::FontTable)
    owner->fontCharset = t.param;
}
void ColourComponent(RtfReader& r, const RtfToken& t) {
  RtfGroup* owner = r.Owner();
  if (owner == nullptr || r.state.destination != RtfDestination::ColourTable) return;
  const u32 value = static_cast<u32>(t.param < 0 ? 0 : t.param > 255 ? 255 : t.param);
  (t.keyword[0] == 'r' ? owner->red : t.keyword[0] == 'g' ? owner->green : owner->blue) = value;
  owner->colourSeen = true;
}
template <HeaderFooterSlot Kind, int Occurrence>
void HeaderFooterWord(RtfReader& r, const RtfToken&) {
  r.RtfHeaderFooter(Kind, Occurrence);
}
void Footnote(RtfReader& r, const RtfToken&) { r.RtfFootnote(); }
void SkipGroup(RtfReader& r, const RtfToken&) { r.state.destination = RtfDestination::Skip; }
void IndexEntry(RtfReader& r, const RtfToken&) { r.RtfIndexEntry(); }
void Picture(RtfReader& r, const RtfToken&) { r.RtfPicture(); }
template <RtfPictureKind Kind>
void PictureKind(RtfReader& r, const RtfToken&) {
  if (RtfGroup* owner = r.Owner(); owner != nullptr && r.state.destination == RtfDestination::Picture)
    owner->pictureKind = Kind;
}
void Bookmark(RtfReader& r, const RtfToken&) { r.RtfBookmark(); }
void ListText(RtfReader& r, const RtfToken&) { r.RtfListText(); }
void FieldInstruction(RtfReader& r, const RtfToken&) { r.RtfFieldInstruction(); }
void Field(RtfReader& r, const RtfToken&) {
  if (r.InText()) r.state.field = static_cast<i32>(r.groups.size()) - 1;
}
// A field's or object's result shows what the document showed; it is left out when the field or
// object itself was converted.
void Result(RtfReader& r, const RtfToken& t) {
  const i32 holder = t.keyword[0] == 'f' ? r.state.field : r.state.object;
  if (holder >= 0 && static_cast<std::size_t>(holder) < r.groups.size() && r.groups[static_cast<std::size_t>(holder)].converted)
    r.state.destination = RtfDestination::Skip;
}
void Object(RtfReader& r, const RtfToken&) {
  if (r.InText()) r.state.object = static_cast<i32>(r.groups.size()) - 1;
}
void ObjectData(RtfReader& r, const RtfToken&) { r.RtfEmbeddedObject(); }
// Word writes each picture twice: as a shape picture and, for older readers, as a metafile. The
// shape picture is the original; the other is left out.
void ShapePicture(RtfReader&, const RtfToken&) {}
void ShapeInstruction(RtfReader& r, const RtfToken&) {
  if (r.InText()) r.state.destination = RtfDestination::ShapeText;
}
void ShapeText(RtfReader& r, const RtfToken&) {
  if (r.state.destination == RtfDestination::ShapeText) r.state.destination = RtfDestination::Text;
}
void Ignore(RtfReader&, const RtfToken&) {}

void TableRowDefinition(RtfReader& r, const RtfToken&) { r.RtfTableRowDefinition(); }
void InTable(RtfReader& r, const RtfToken&) { r.state.inTableParagraph = true; }
void Cell(RtfReader& r, const RtfToken&) { r.RtfCell(); }
void NestedRow(RtfReader& r, const RtfToken&) { r.RtfNestedRow(); }
// The properties of a nested table's row hold its end (\nestrow): the row ends, its properties are
// left out.
void NestedTableProperties(RtfReader& r, const RtfToken& token) {
  r.RtfNestedRow();
  SkipGroup(r, token);
}
void Row(RtfReader& r, const RtfToken&) { r.RtfRow(); }
void Binary(RtfReader& r, const RtfToken& t) { r.RtfBinary(t.hasParam ? t.param : 0); }

constexpr ControlWord ControlWords[] = {
    {"*", Star},
    {"~", NonBreakingSpace},
    {"{", Literal},
    {"}", Literal},
    {"\\", Literal},
    {"ansi", Ansi},
    {"ansicpg", AnsiCodePage},
    {"cpg", CodePageWord},
    {"b", Bold},
    {"blue", ColourComponent},
    {"green", ColourComponent},
    {"red", ColourComponent},
    {"bullet", UnicodeWord<0x2022>},
    {"cf", ColourWord},
    {"chdate", Date},
    {"chpgn", PageNumber},
    {"colortbl", ColourTable},
    {"cols", Columns},
    {"emdash", UnicodeWord<0x2014>},
    {"endash", UnicodeWord<0x2013>},
    {"f", Font},
    {"fonttbl", FontTable},
    {"footer", HeaderFooterWord<FooterA, OccurrenceAll>},
    {"footerl", HeaderFooterWord<FooterA, OccurrenceEven>},
    {"footerr", HeaderFooterWord<FooterA, OccurrenceOdd>},
    {"header", HeaderFooterWord<HeaderA, OccurrenceAll>},
    {"headerl", HeaderFooterWord<HeaderA, OccurrenceEven>},
    {"headerr", HeaderFooterWord<HeaderA, OccurrenceOdd>},
    {"footnote", Footnote},
    // A highlight is the colour behind the text; the text keeps its own.
    {"highlight", Ignore},
    {"i", Italic},
    {"leveltext", SkipGroup},
    {"levelnumbers", SkipGroup},
    {"listname", SkipGroup},
    {"lquote", UnicodeWord<0x2018>},
    {"rquote", UnicodeWord<0x2019>},
    {"ldblquote", UnicodeWord<0x201C>},
    {"rdblquote", UnicodeWord<0x201D>},
    {"lang", Language},
    {"line", Line},
    {"outl", Outline},
    {"page", Page},
    {"par", Paragraph},
    // A backslash before a line end is a paragraph's end: TextEdit ends every paragraph so.
    {"\n", Paragraph},
    {"\r", Paragraph},
    {"pard", ParagraphDefault},
    {"pc", Pc},
    {"pca", Pca},
    {"pict", Picture},
    {"plain", Plain},
    {"qc", Justification},
    {"qj", Justification},
    {"ql", Justification},
    {"qr", Justification},
    {"scaps", SmallCaps},
    {"sectd", SectionDefault},
    {"shad", Shadow},
    {"softpage", SoftPage},
    {"softline", SoftLine},
    {"strike", Strike},
    {"sub", Sub},
    {"super", Super},
    {"tab", Tab},
    {"u", UnicodeChar},
    {"ul", UnderlineWord},
    {"uldb", DoubleUnderline},
    {"ulnone", NoUnderline},
    {"xe", IndexEntry},
    {"trowd", TableRowDefinition},
    {"cell", Cell},
    {"row", Row},
    // Beyond the design: code pages, fonts, Unicode, fields, objects, shapes and what Word writes.
    {"mac", Mac},
    {"fcharset", FontCharset},
    {"deff", DefaultFont},
    {"uc", UnicodeSkip},
    {"bin", Binary},
    {"bkmkstart", Bookmark},
    {"fldinst", FieldInstruction},
    {"field", Field},
    {"fldrslt", Result},
    {"object", Object},
    {"result", Result},
    {"objdata", ObjectData},
    {"pngblip", PictureKind<RtfPictureKind::Png>},
    {"jpegblip", PictureKind<RtfPictureKind::Jpeg>},
    {"wmetafile", PictureKind<RtfPictureKind::Wmf>},
    {"emfblip", PictureKind<RtfPictureKind::Emf>},
    {"dibitmap", PictureKind<RtfPictureKind::Bmp>},
    {"shppict", ShapePicture},
    {"nonshppict", SkipGroup},
    {"shpinst", ShapeInstruction},
    {"shptxt", ShapeText},
    {"shprslt", SkipGroup},
    {"intbl", InTable},
    {"nestcell", Tab},
    {"nestrow", NestedRow},
    // A table in a cell has its cells read as words of the cell, a blank between them, and its rows
    // as lines; its row definitions are not the outer table's, and what a writer puts for readers
    // without nested tables (\nonesttables) would repeat it.
    {"nesttableprops", NestedTableProperties},
    {"nonesttables", SkipGroup},
    {"chftn", Ignore},
    {"ftnalt", Ignore},
    {"uld", UnderlineWord},
    {"uldash", UnderlineWord},
    {"uldashd", UnderlineWord},
    {"uldashdd", UnderlineWord},
    {"ulth", UnderlineWord},
    {"ulwave", UnderlineWord},
    {"ulw", WordUnderline},
    {"striked", Strike},
    {"v", Hidden},
    {"nosupersub", NoSuperSub},
    {"pagebb", PageBreakBefore},
    {"listtext", ListText},
    {"pntext", ListText},
    {"-", OptionalHyphen},
    {"_", NonBreakingHyphen},
    {"emspace", Tab},
    {"enspace", Tab},
};

constexpr auto ControlWordIndex = [] {
  WordIndex<256> index;
  for (int place = 0; place < static_cast<int>(std::size(ControlWords)); ++place) index.Add(ControlWords[place].name, place);
  return index;
}();

// The words that act in groups whose text is not converted: the ones that gather or skip data.
bool ActsOutsideText(Handler handler) {
  return handler == Star || handler == Binary || handler == FontCharset || handler == Font || handler == ColourComponent ||
         handler == Literal || handler == Result || handler == Ansi || handler == AnsiCodePage || handler == CodePageWord ||
         handler == Mac || handler == Pc || handler == Pca || handler == UnicodeSkip || handler == ShapeText ||
         handler == PictureKind<RtfPictureKind::Png> || handler == PictureKind<RtfPictureKind::Jpeg> ||
         handler == PictureKind<RtfPictureKind::Wmf> || handler == PictureKind<RtfPictureKind::Emf> ||
         handler == PictureKind<RtfPictureKind::Bmp> || handler == Picture || handler == ShapePicture ||
         handler == Bookmark || handler == FieldInstruction || handler == ObjectData || handler == Tab;
}

}  // namespace

bool RtfReader::HandleControlWord(const RtfToken& token) {
  const int place = ControlWordIndex.Find(token.Keyword(), token.keywordHead);
  if (place < 0) return false;
  // Whether each row acts outside text, worked out once: a word is looked up far more often.
  static const auto actsOutsideText = [] {
    std::array<bool, std::size(ControlWords)> acts{};
    for (std::size_t row = 0; row < acts.size(); ++row) acts[row] = ActsOutsideText(ControlWords[row].handler);
    return acts;
  }();
  const Handler handler = ControlWords[place].handler;
  if (state.destination == RtfDestination::Skip) {
    // A skipped group still reads its binary data as data.
    if (handler == Binary) RtfBinary(token.hasParam ? token.param : 0);
    return true;
  }
  if (!actsOutsideText[place] && !InText()) return true;
  handler(*this, token);
  return true;
}
