// AbiWord documents: XML whose elements are paragraphs (<p>), spans (<c>), fields, images and
// frames, sections, page breaks, tables and cells, and the pictures' data (<d>, base64 at the end of
// the document). Formatting comes from each element's "props" attribute.
#include "readers/markup/AbiWordReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "core/FeatureHandlers.h"
#include "core/Floats.h"
#include "core/HeaderFooterText.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/Notes.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "pictures/Base64.h"
#include "pictures/Pictures.h"
#include "readers/markup/MarkupChecks.h"
#include "readers/markup/TaggedDocumentReader.h"

namespace {

// The address that ends the third of the comments AbiWord writes at the top of every document.
constexpr std::string_view AbiWordWebAddress = "http://www.abisource.com/";
// Those comments are dropped while fewer lines than this have been written.
constexpr int HeaderCommentLines = 10;

// The actions of the AbiWord elements beyond the shared ones.
enum : u8 {
  ActSpanStart = 160,
  ActSpanEnd = 161,
  ActField = 162,
  ActFrame = 163,
  ActSection = 164,
  ActPageBreak = 165,
  ActData = 166,
  // An element whose text is no text of the document: metadata, the RDF statements about the
  // document's parts (an .odt's "styles.xml", "content.xml"), ignored words.
  ActSkipText = 167,
  ActApostrophe = 168,
  ActNote = 169,
  ActListDefinition = 170,
};

// Sub-codes of the notes.
enum : u8 { FootnoteStart = 0, FootnoteEnd = 1, EndnoteStart = 2, EndnoteEnd = 3 };

// Names upper-cased.
constexpr MarkupTagRow StartRows[] = {
    {"BR", ActLineBreak, 0},         {"C", ActSpanStart, 0},      {"CELL", ActTable, CellStart},
    {"D", ActData, 0},               {"ENDNOTE", ActNote, EndnoteStart}, {"FIELD", ActField, 0},
    {"FOOT", ActNote, FootnoteStart}, {"FRAME", ActFrame, 0},     {"IGNOREDWORDS", ActSkipText, 0},
    {"IMAGE", ActImage, 0},          {"L", ActListDefinition, 0}, {"M", ActSkipText, 0},
    {"P", ActParagraphStart, 0},     {"PBR", ActPageBreak, 0},    {"RDF", ActSkipText, 0},
    {"SECTION", ActSection, 0},      {"TABLE", ActTable, TableStart},
};

constexpr MarkupTagRow EndRows[] = {
    {"C", ActSpanEnd, 0},         {"CELL", ActTable, CellEnd},       {"D", ActData, 1},
    {"ENDNOTE", ActNote, EndnoteEnd}, {"FOOT", ActNote, FootnoteEnd},  {"IGNOREDWORDS", ActSkipText, 1},
    {"M", ActSkipText, 1},         {"P", ActParagraphEnd, 0},         {"RDF", ActSkipText, 1},
    {"SECTION", ActSection, 1},    {"TABLE", ActTable, TableEnd},
};
constexpr MarkupTagTable StartTags(StartRows);
constexpr MarkupTagTable EndTags(EndRows);

// Spans nest this deep with a format of their own; deeper ones keep the format they are in.
constexpr std::size_t MaxSpanDepth = 64;
// A table keeps at most this many columns; cells beyond them join the last one.
constexpr std::size_t MaxTableColumns = 100;
// Attachments beyond this are read as this: no table of a document has so many rows.
constexpr long MaxTableRows = 1L << 24;
// A picture named by its data keeps this many characters of the name.
constexpr std::size_t MaxPictureName = 64;
// LaTeX's lists nest four deep.
constexpr std::size_t MaxListDepth = 4;
// The <lists> definitions kept; a document that defines more has its further lists bulleted.
constexpr std::size_t MaxListDefinitions = 1024;

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Prop(const AbiWordProps& props, std::string_view key) {
  for (const auto& [k, v] : props)
    if (k == key) return v;
  return {};
}

// A cell's attachment: the grid line its side lies on, 0 when the props name none.
long Attachment(const AbiWordProps& props, std::string_view key) {
  const long value = std::strtol(std::string(Prop(props, key)).c_str(), nullptr, 10);
  return std::clamp(value, 0L, static_cast<long>(MaxTableRows));
}

// The list styles whose labels count; the others (Bullet, Dashed, Square, Star, ...) are bullets.
bool NumberedListStyle(std::string_view style) {
  for (const std::string_view numbered :
       {"Numbered List", "Lower Case List", "Upper Case List", "Lower Roman List", "Upper Roman List", "Arabic List",
        "Hebrew List"})
    if (style == numbered) return true;
  return false;
}

// The pages of a header or footer section by its type ("header", "footer-even", "header-first",
// "footer-last").
int OccurrenceOf(std::string_view type) {
  if (type.ends_with("-even")) return OccurrenceEven;
  if (type.ends_with("-first")) return OccurrenceFirst;
  if (type.ends_with("-last")) return OccurrenceLast;
  return OccurrenceAll;
}

// A length of the props ("2in", "5.1cm", "40mm") in millimetres; negative when there is none.
float Millimetres(std::string_view value) {
  const std::string text(value);
  char* end = nullptr;
  const float number = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || !(number > 0)) return -1.0f;
  const std::string_view unit = Trimmed(std::string_view(end));
  if (unit == "mm") return number;
  if (unit == "cm") return number * 10.0f;
  if (unit == "in") return number * 25.4f;
  if (unit == "pt") return number * 25.4f / 72.0f;
  return -1.0f;
}

// The extension of a picture's file by the mime type of its data.
const char* PictureExtension(std::string_view mime) {
  if (mime == "image/jpeg" || mime == "image/jpg") return ".jpg";
  if (mime == "image/gif") return ".gif";
  if (mime == "image/svg+xml") return ".svg";
  if (mime == "image/bmp") return ".bmp";
  if (mime == "image/tiff") return ".tif";
  return ".png";
}

// A name of the document that becomes a file name: letters, digits, '-' and '_' only, so that no
// name reaches outside the figure directory.
std::string FileNameOf(std::string_view name) {
  std::string file;
  for (const char c : name.substr(0, MaxPictureName)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    file += plain ? c : '_';
  }
  return file;
}

// Where a picture's data lies in the input.
struct PictureData {
  std::string name;
  u64 start = 0;  // the first byte after the <d> tag
  std::string mime;
  bool base64 = false;
};

class AbiWordReader : public TaggedDocumentReader {
 public:
  AbiWordReader() : TaggedDocumentReader(_("First pass Abiword:"), true) {}

 private:
  void StartDocument() override;
  void EndDocument() override;
  void Classify(u8& action, u8& subcode) override;
  void Perform(u8 action, u8 subcode) override;
  // Characters and blanks go through the common actions whatever the state.
  bool TakesTextRuns() const override { return true; }

  bool HeaderComment() const;
  void AbiWordParagraph();
  void AbiWordParagraphEnd();
  // A paragraph of a list: an item of it, the list opened (nested in its parent's) when it is not;
  // false for a paragraph of no list.
  bool AbiWordListItem();
  // Closes the lists opened after the first count of them.
  void CloseLists(std::size_t count);
  // The next item of the innermost list.
  bool ListItem();
  // Outside notes, tables and headers, where lists stand.
  bool InMainText() const { return noteDepth_ == 0 && tableLevel_ == 0 && NestingMode == Nesting::Main; }
  void AbiWordListDefinition();
  ListKind KindOfList(const std::string& id) const;
  void AbiWordNote(NoteKind kind, u8 endSubcode);
  void AbiWordSpan();
  void AbiWordSpanEnd();
  void AbiWordField();
  void AbiWordSection();
  void AbiWordHeaderFooter(bool header, int occurrence);
  void PlaceHeadersAndFooters();
  void AbiWordTable();
  void AbiWordCell(u8 subcode);
  void AbiWordSkipText();
  // An image (dataid) or a frame (strux-image-dataid) with its width in millimetres (negative: none).
  void AbiWordImage(const std::string& name, float width);
  // The <d> elements of the document, found once when the first picture asks for one.
  const PictureData* FindData(const std::string& name);
  std::string DecodeData(const PictureData& data);

  // The pairs of the props of the tag just read, parsed again for each tag into the same vector.
  const AbiWordProps& PropsOf();
  AbiWordProps props_;

  // The formats of the open spans, the outermost first, and the spans opened beyond MaxSpanDepth.
  std::vector<CharFormat> spans_;
  std::size_t deeperSpans_ = 0;
  std::vector<PictureData> data_;
  bool dataIndexed_ = false;
  // The lists open, the outermost first, by their listid.
  struct OpenList {
    std::unique_ptr<MarkupList> list;
    std::string id;
  };
  std::vector<OpenList> lists_;
  // The <lists> definitions: listid and whether its labels are numbers.
  std::vector<std::pair<std::string, bool>> listDefinitions_;
  // The paragraph is an item of the innermost list.
  bool inItem_ = false;
  // The notes the text is in.
  int noteDepth_ = 0;
  // The outermost table's row in work: its top attachment (-1 before the first row), and the column
  // after its last cell.
  long rowTop_ = -1;
  long column_ = 0;
  bool headersPlaced_ = false;
  // Whether the even pages have a header, a footer of their own.
  bool evenPlaced_[2] = {false, false};
};

const AbiWordProps& AbiWordReader::PropsOf() {
  const std::string* props = Attribute("props");
  ParseAbiWordProps(props != nullptr ? std::string_view(*props) : std::string_view(), props_);
  return props_;
}

void AbiWordReader::StartDocument() {
  // XML is UTF-8 unless it says otherwise; AbiWord writes nothing else.
  if (CharReader.Encoding() == TextEncoding::SingleByte) ChooseCharset("utf-8");
}

void AbiWordReader::EndDocument() { CloseLists(0); }

void AbiWordReader::Classify(u8& action, u8& subcode) {
  // A note stays on the line of its mark, and a cell on the line of its row.
  if (TextAction(tableLevel_ > 0 || noteDepth_ > 0, action)) return;
  if (TokenKind == MarkupTokenKind::Entity) {
    // XML's entities, numeric ones and those the document declares; other names are left out.
    const std::string_view name = EntityName();
    if (name == "apos") action = ActApostrophe;
    else if (NumericEntity(name) || DeclaredEntityText(name) || NamedEntity(name)) action = ActEntity;
    return;
  }
  TagAction(StartTags, EndTags, action, subcode);
}

bool AbiWordReader::HeaderComment() const {
  if (LineCount >= HeaderCommentLines) return false;
  const std::string_view body = Trimmed(CommentBody());
  // The frame of '=' around the four lines.
  if (!body.empty() && body.find_first_not_of('=') == std::string_view::npos) return true;
  for (const std::string_view text : {"This file is an AbiWord document.", "AbiWord is a free, Open Source word processor.",
                                      "You should not edit this file by hand."})
    if (body.find(text) != std::string_view::npos) return true;
  const std::string_view more = "More information about AbiWord is available at ";
  const std::size_t at = body.find(more);
  return at != std::string_view::npos && body.substr(at + more.size()).starts_with(AbiWordWebAddress);
}

void AbiWordReader::Perform(u8 action, u8 subcode) {
  switch (action) {
    case ActComment:
      if (HeaderComment()) return;
      break;
    case ActApostrophe:
      entityText_ = "'";
      CharacterStr(*this, entityText_);
      return;
    case ActParagraphStart: AbiWordParagraph(); return;
    case ActParagraphEnd: AbiWordParagraphEnd(); return;
    case ActSpanStart: AbiWordSpan(); return;
    case ActSpanEnd: AbiWordSpanEnd(); return;
    case ActField: AbiWordField(); return;
    case ActImage: {
      const std::string* name = Attribute("dataid");
      AbiWordImage(name != nullptr ? *name : "", Millimetres(Prop(PropsOf(), "width")));
      return;
    }
    case ActFrame:
      // A frame without a picture holds text, which follows as text.
      if (const std::string* name = Attribute("strux-image-dataid"))
        AbiWordImage(*name, Millimetres(Prop(PropsOf(), "frame-width")));
      return;
    case ActSection:
      if (subcode == 0) AbiWordSection();
      return;
    case ActPageBreak: HardPage(*this); return;
    case ActData:
      // The data is read where a picture names it; here it is stepped over.
      if (subcode == 0 && TokenKind == MarkupTokenKind::StartTag) {
        SkipRawTextTo("d");
        SkipTo(ActData, 1);
        Describe("Data");
      }
      return;
    case ActSkipText:
      if (subcode == 0 && TokenKind == MarkupTokenKind::StartTag) AbiWordSkipText();
      return;
    case ActNote:
      if (subcode == FootnoteStart) AbiWordNote(NoteKind::Footnote, FootnoteEnd);
      else if (subcode == EndnoteStart) AbiWordNote(NoteKind::Endnote, EndnoteEnd);
      return;
    case ActListDefinition: AbiWordListDefinition(); return;
    case ActTable:
      if (subcode == TableStart) AbiWordTable();
      else AbiWordCell(subcode);
      return;
    default: break;
  }
  PerformCommon(action, subcode);
}

void AbiWordReader::AbiWordParagraph() {
  // Paragraphs in a cell keep their words apart; the cell is one line of its row. A note stays on
  // the line of its mark.
  if (LineEnvelope == Envelope::TableRow || noteDepth_ > 0) {
    PutBlank();
    return;
  }
  // A header's lines have no environments of their own.
  if (NestingMode != Nesting::Main) {
    if (LineState == LineStatus::HasText) HardReturn(*this);
    return;
  }
  inItem_ = false;
  if (AbiWordListItem()) return;
  CloseLists(0);
  const std::string_view align = Prop(PropsOf(), "text-align");
  if (align == "center") Justify(*this, 2);
  else if (align == "right") Justify(*this, 3);
  else if (align == "left") Justify(*this, 0);
  else Justify(*this, 1);  // "justify", and a paragraph that names none: the default
  StartParagraph();
}

void AbiWordReader::AbiWordParagraphEnd() {
  // A span left open ends with its paragraph.
  if (!spans_.empty() || deeperSpans_ != 0) {
    spans_.clear();
    deeperSpans_ = 0;
    ApplyCharFormat(*this, CharFormat());
  }
  if (LineEnvelope == Envelope::TableRow || noteDepth_ > 0) PutBlank();
  // An item ends where the next begins: a line end there would end no line of an empty item.
  else if (std::exchange(inItem_, false)) {
    if (LineState == LineStatus::HasText) SoftReturn(*this);
  } else EndParagraph();
}

bool AbiWordReader::AbiWordListItem() {
  const std::string* id = Attribute("listid");
  if (id == nullptr || id->empty() || *id == "0") return false;
  for (std::size_t i = lists_.size(); i-- > 0;) {
    if (lists_[i].id != *id) continue;
    CloseLists(i + 1);
    return ListItem();
  }
  // A new list stands in its parent's item when that is open; a parent not open leaves it in the
  // list it follows.
  std::size_t outer = 0;
  const std::string* parent = Attribute("parentid");
  if (parent != nullptr && !parent->empty() && *parent != "0") {
    outer = lists_.size();
    for (std::size_t i = lists_.size(); i-- > 0;)
      if (lists_[i].id == *parent) {
        outer = i + 1;
        break;
      }
  }
  CloseLists(outer);
  // LaTeX nests lists four deep: deeper ones are items of the fourth.
  if (lists_.size() >= MaxListDepth) return ListItem();
  if (!NestingAllowed(*this)) return false;  // deeper lists read as paragraphs
  const std::string_view style = Prop(PropsOf(), "list-style");
  const ListKind kind = style.empty() ? KindOfList(*id) : NumberedListStyle(style) ? ListKind::Enumerate : ListKind::Itemize;
  lists_.push_back({std::make_unique<MarkupList>(*this, kind), *id});
  return ListItem();
}

bool AbiWordReader::ListItem() {
  lists_.back().list->Item();
  inItem_ = true;
  Describe("Item");
  return true;
}

void AbiWordReader::CloseLists(std::size_t count) {
  while (lists_.size() > count) {
    lists_.back().list->Close();
    lists_.pop_back();
  }
}

ListKind AbiWordReader::KindOfList(const std::string& id) const {
  for (const auto& [definition, numbered] : listDefinitions_)
    if (definition == id) return numbered ? ListKind::Enumerate : ListKind::Itemize;
  return ListKind::Itemize;
}

void AbiWordReader::AbiWordListDefinition() {
  const std::string* id = Attribute("id");
  const std::string* type = Attribute("type");
  if (id == nullptr || type == nullptr || listDefinitions_.size() >= MaxListDefinitions) return;
  // AbiWord's list types: 0-4 numbers, letters and roman numbers, 5-16 bullets of many shapes,
  // 0x80 and on numbers of other scripts.
  const long number = std::strtol(type->c_str(), nullptr, 10);
  listDefinitions_.emplace_back(*id, number < 5 || number >= 0x80);
}

void AbiWordReader::AbiWordNote(NoteKind kind, u8 endSubcode) {
  // Written empty it holds nothing; deeper than nested texts go, its text reads as text.
  if (TokenKind != MarkupTokenKind::StartTag || !NestingAllowed(*this)) return;
  // The note's text has spans of its own; those around it come back after it.
  std::vector<CharFormat> spans;
  spans.swap(spans_);
  const std::size_t deeperSpans = std::exchange(deeperSpans_, 0);
  ++noteDepth_;
  {
    Note note(*this, kind);
    RunTo(ActNote, endSubcode);
  }
  --noteDepth_;
  spans_ = std::move(spans);
  deeperSpans_ = deeperSpans;
  Describe(kind == NoteKind::Footnote ? "Footnote" : "Endnote");
}

void AbiWordReader::AbiWordSpan() {
  if (spans_.size() >= MaxSpanDepth) {
    ++deeperSpans_;
    return;
  }
  // A span changes what its props name; the rest of the format is the one it stands in, and comes
  // back at its end.
  CharFormat format = spans_.empty() ? CharFormat() : spans_.back();
  for (const auto& [key, value] : PropsOf()) {
    if (key == "font-weight") {
      format.bold = value == "bold";
    } else if (key == "font-style") {
      format.italic = value == "italic";
    } else if (key == "text-decoration") {
      format.underline = value.find("underline") != std::string_view::npos ? Underline::Single : Underline::None;
      format.strikeout = value.find("line-through") != std::string_view::npos;
    } else if (key == "text-position") {
      format.position = value == "superscript" ? ScriptPosition::Superscript
                        : value == "subscript" ? ScriptPosition::Subscript
                                               : ScriptPosition::Baseline;
    }
  }
  spans_.push_back(format);
  ApplyCharFormat(*this, format);
  Describe("Span");
}

void AbiWordReader::AbiWordSpanEnd() {
  if (deeperSpans_ != 0) {
    --deeperSpans_;
    return;
  }
  // An end without its start changes nothing.
  if (spans_.empty()) return;
  spans_.pop_back();
  ApplyCharFormat(*this, spans_.empty() ? CharFormat() : spans_.back());
}

void AbiWordReader::AbiWordField() {
  const std::string* type = Attribute("type");
  if (type != nullptr && *type == "page_number") {
    InsertPageNumber(*this);
    return;
  }
  Describe("!Field %.32s", type != nullptr ? type->c_str() : "");
}

void AbiWordReader::AbiWordSection() {
  const std::string* type = Attribute("type");
  const bool header = type != nullptr && type->starts_with("header");
  if (header || (type != nullptr && type->starts_with("footer"))) {
    // Placed before the text, where the first section began.
    if (TokenKind != MarkupTokenKind::StartTag) return;
    if (headersPlaced_ || NestingMode != Nesting::Main) SkipTo(ActSection, 1);
    else AbiWordHeaderFooter(header, OccurrenceOf(*type));
    return;
  }
  if (InMainText()) CloseLists(0);
  if (!headersPlaced_) PlaceHeadersAndFooters();
  const std::string columns(Prop(PropsOf(), "columns"));
  const long count = std::strtol(columns.c_str(), nullptr, 10);
  SetColumns(*this, static_cast<i8>(count > 0 && count < 100 ? count : 1));
  StartParagraph();
  Describe("Section");
}

void AbiWordReader::AbiWordHeaderFooter(bool header, int occurrence) {
  if (!NestingAllowed(*this)) {
    SkipTo(ActSection, 1);
    return;
  }
  // "header" holds the pages no other header claims: after a "header-even" it takes the odd
  // pages alone, or it would replace that one everywhere.
  bool& evenPlaced = evenPlaced_[header ? 0 : 1];
  if (occurrence == OccurrenceEven) evenPlaced = true;
  else if (occurrence == OccurrenceAll && evenPlaced) occurrence = OccurrenceOdd;
  {
    HeaderFooterText text(*this, header ? HeaderA : FooterA, occurrence);
    RunTo(ActSection, 1);
  }
  Describe(header ? "Header" : "Footer");
}

void AbiWordReader::PlaceHeadersAndFooters() {
  headersPlaced_ = true;
  // AbiWord writes the sections of headers and footers after the text, but a page style holds from
  // where it is set: they are converted before the first section of text.
  const u64 back = MarkupPosition();
  const std::string tokenText = TokenText;
  const MarkupTokenKind kind = TokenKind;
  const std::vector<MarkupAttribute> attributes = TagAttributes;
  // The search runs through the whole text ahead of the walk: it gives back what it passed.
  const std::span<const u8> bytes = CharReader.Bytes().Bytes();
  const u8* end = bytes.data() + bytes.size();
  for (std::size_t from = back; from < bytes.size();) {
    const u8* found = InputBytes.FindAhead(bytes.data() + from, end, "<section");
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(found - bytes.data());
    from = at + 8;
    SeekMarkup(at);
    if (ReadMarkupToken(true) != MarkupTokenKind::StartTag || TagName() != "SECTION") continue;
    const std::string* type = Attribute("type");
    const bool header = type != nullptr && type->starts_with("header");
    if (!header && (type == nullptr || !type->starts_with("footer"))) continue;
    AbiWordHeaderFooter(header, OccurrenceOf(*type));
    from = std::max<std::size_t>(from, MarkupPosition());
  }
  SeekMarkup(back);
  TokenText = tokenText;
  TokenKind = kind;
  TagAttributes = attributes;
}

void AbiWordReader::AbiWordSkipText() {
  const u8 action = TokenAction;
  SkipTo(action, 1);
}

void AbiWordReader::AbiWordTable() {
  // Deeper tables read as text, and so do those of a note, which stays on one line; an empty one
  // has nothing.
  if (!NestingAllowed(*this) || noteDepth_ > 0 || TokenKind != MarkupTokenKind::StartTag) return;
  if (InMainText()) CloseLists(0);
  TableFormat format;
  format.fitToLine = true;
  // The widths the table gives its columns ("table-column-props:1.2in/2in/"), in order.
  std::vector<float> widths;
  for (std::string_view rest = Prop(PropsOf(), "table-column-props"); !rest.empty();) {
    const std::size_t slash = rest.find('/');
    widths.push_back(std::max(0.0f, Millimetres(rest.substr(0, slash))));
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (widths.size() >= MaxTableColumns) break;
  }
  if (tableLevel_ == 0) {
    // The columns come from the first row: the cells up to the one attached below the top.
    ScannedText firstRow(*this, CharReader.Bytes());
    std::size_t columns = 0;
    int notes = 0;  // the cells of a table in a note are no columns of this one
    while (ProcessToken()) {
      if (TokenAction == ActNote && TokenKind == MarkupTokenKind::StartTag) ++notes;
      if (TokenAction == ActNote && TokenKind == MarkupTokenKind::EndTag) notes = std::max(notes - 1, 0);
      if (TokenAction != ActTable || notes > 0) continue;
      if (TokenSubcode == TableStart || TokenSubcode == TableEnd) break;
      if (TokenSubcode != CellStart) continue;
      const AbiWordProps& props = PropsOf();
      const std::string_view top = Prop(props, "top-attach");
      if (!top.empty() && top != "0") break;
      const long right = std::strtol(std::string(Prop(props, "right-attach")).c_str(), nullptr, 10);
      columns = std::max(columns + 1, right > 0 ? static_cast<std::size_t>(right) : 0);
      if (columns >= MaxTableColumns) break;
    }
    format.columns.resize(std::min(columns, MaxTableColumns));
    rowTop_ = -1;
    column_ = 0;
    for (std::size_t i = 0; i < format.columns.size() && i < widths.size(); ++i) format.columns[i].width = widths[i];
  }
  RunTable(std::move(format));
  Describe("Table Start");
}

void AbiWordReader::AbiWordCell(u8 subcode) {
  if (subcode == TableEnd) return;  // the table's end is AbiWordTable's
  if (subcode == CellEnd) {
    if (noteDepth_ == 0) TableFlags &= static_cast<u8>(~CellIsOpen);
    return;
  }
  // Cells of the outermost table only; those of a table inside a cell or a note (which the note
  // may stand in) keep their words apart.
  if (!tableOpen_ || tableLevel_ != 1 || noteDepth_ > 0) {
    PutBlank();
    return;
  }
  const AbiWordProps& props = PropsOf();
  const long columns = static_cast<long>(tableColumns_);
  const long left = std::clamp(Attachment(props, "left-attach"), 0L, columns);
  const long right = Attachment(props, "right-attach");
  const bool attached = !Prop(props, "top-attach").empty();
  const long top = attached ? Attachment(props, "top-attach") : rowTop_ + 1;
  // A cell attached to another top than the row's begins the next row; without attachments a row
  // begins at the first column. A row below a cell that covers several rows may begin further right.
  if (rowTop_ < 0 || (attached ? top != rowTop_ : left == 0)) {
    TableRow(*this, RuleSingle);
    TableFlags |= RowIsOpen;
    rowTop_ = top;
    column_ = 0;
  }
  // The places of the cells above that reach down into this row stay empty.
  for (; column_ < left; ++column_) TableCell(*this);
  CellSpan span;
  if (right > left + 1 && right - left <= columns) span.columns = static_cast<u16>(right - left);
  TableCell(*this, span);
  TableFlags |= CellIsOpen;
  column_ = std::max(column_ + 1, std::min(right, columns));
}

const PictureData* AbiWordReader::FindData(const std::string& name) {
  if (!dataIndexed_) {
    dataIndexed_ = true;
    // XML text writes '<' as "&lt;": every "<d" that a blank or '>' follows begins a tag. The search
    // runs through the whole input, mostly ahead of the walk: it gives back what it passed.
    const std::span<const u8> bytes = CharReader.Bytes().Bytes();
    const u8* end = bytes.data() + bytes.size();
    const u64 back = MarkupPosition();
    const std::string tokenText = TokenText;
    const MarkupTokenKind kind = TokenKind;
    const std::vector<MarkupAttribute> attributes = TagAttributes;
    for (const u8* found = InputBytes.FindAhead(bytes.data(), end, "<d"); found != nullptr;
         found = InputBytes.FindAhead(found + 2, end, "<d")) {
      if (found + 2 >= end || (!IsWhite(static_cast<char>(found[2])) && found[2] != '>')) continue;
      SeekMarkup(static_cast<u64>(found - bytes.data()));
      if (ReadMarkupToken(true) != MarkupTokenKind::StartTag || TagName() != "D") continue;
      PictureData data;
      const std::string* dataName = Attribute("name");
      const std::string* mime = Attribute("mime-type");
      const std::string* base64 = Attribute("base64");
      data.name = dataName != nullptr ? *dataName : "";
      data.mime = mime != nullptr ? *mime : "";
      data.base64 = base64 != nullptr && *base64 == "yes";
      data.start = MarkupPosition();
      data_.push_back(std::move(data));
    }
    SeekMarkup(back);
    TokenText = tokenText;
    TokenKind = kind;
    TagAttributes = attributes;
  }
  for (const PictureData& data : data_)
    if (data.name == name) return &data;
  return nullptr;
}

std::string AbiWordReader::DecodeData(const PictureData& data) {
  const std::span<const u8> bytes = CharReader.Bytes().Bytes();
  const std::string_view text =
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).substr(data.start);
  // The data lies ahead of the walk, which steps over it: its pages go back once it is read.
  if (!data.base64) {
    // Data that is no base64 stands as it is, up to the end tag.
    std::string raw(text.substr(0, text.find("</d>")));
    InputBytes.GiveBack(bytes.data() + data.start, bytes.data() + data.start + raw.size());
    return raw;
  }
  Base64Decoded decoded = Base64Decode(text, Base64Strays::Skip, [this](char c) {
    if (MessageOut != nullptr && ShowMessageOfKind(N_("invalid base64 character"))) {
      progress.ProgressEnd();
      PutMessage(MessageOut, _("\nWarning: Invalid character '%c' (%d) inside base64 data will be ignored!"), c,
                 static_cast<unsigned char>(c));
    }
  });
  InputBytes.GiveBack(bytes.data() + data.start, bytes.data() + data.start + decoded.read);
  return std::move(decoded.bytes);
}

void AbiWordReader::AbiWordImage(const std::string& name, float width) {
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.Placement = BoxInline;
  box.SizeMode = BoxGivenWidth;
  box.Width = width;
  // The picture's file takes the data's name, so that its figure does too.
  const PictureData* data = !name.empty() ? FindData(name) : nullptr;
  bool placed = false;
  if (data != nullptr) {
    const std::string bytes = DecodeData(*data);
    const std::string fileName = FileNameOf(name);
    PictureBytes picture;
    picture.bytes = ByteView(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    picture.extension = PictureExtension(data->mime);
    picture.name = fileName;
    picture.pathAsMade = true;
    placed = IncludePicture(*this, picture, box);
  }
  // An image without a name of its own takes the next generated one, never a word a file of the
  // user's could have.
  if (!placed) IncludeImage(*this, !name.empty() ? name.c_str() : nullptr, box);
  Describe("Image");
}

}  // namespace

AbiWordProps ParseAbiWordProps(std::string_view text) {
  AbiWordProps props;
  ParseAbiWordProps(text, props);
  return props;
}

void ParseAbiWordProps(std::string_view text, AbiWordProps& props) {
  props.clear();
  while (!text.empty() && (IsWhite(text.front()) || text.front() == '"')) text.remove_prefix(1);
  while (!text.empty() && props.size() < MaxAbiWordProps) {
    const std::size_t end = std::min(text.find(';'), text.size());
    const std::string_view pair = text.substr(0, end);
    const std::size_t colon = pair.find(':');
    props.emplace_back(Trimmed(pair.substr(0, colon)),
                       colon == std::string_view::npos ? std::string_view() : Trimmed(pair.substr(colon + 1)));
    text.remove_prefix(std::min(end + 1, text.size()));
    while (!text.empty() && (IsWhite(text.front()) || text.front() == ';')) text.remove_prefix(1);
  }
}

std::unique_ptr<DocumentReader> CreateAbiWordReader(const FormatInfo&) { return std::make_unique<AbiWordReader>(); }

void RegisterAbiWordReader() { static ReaderRegistration abiword({"abiword", CheckXml, CreateAbiWordReader, XmlOrder}); }
