#include "readers/markup/HtmlReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <span>
#include <string>

#include "core/FeatureHandlers.h"
#include "core/Floats.h"
#include "core/MarkupBlocks.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "pictures/Base64.h"
#include "pictures/Pictures.h"
#include "readers/markup/HtmlTags.h"
#include "readers/markup/MarkupChecks.h"
#include "readers/markup/TaggedDocumentReader.h"
#include "text/NamedEntities.h"
#include "text/TextCharset.h"
#include "text/TextReader.h"
#include "utils/CharReader.h"

namespace {

// Unknown entities reported by name, at most this many names a document; the rest are only logged.
constexpr std::size_t MaxReportedEntities = 256;
// A table keeps at most this many columns; cells beyond them join the last one.
constexpr std::size_t MaxTableColumns = 100;
// A pixel of a picture's width, in millimetres.
constexpr float PixelWidth = 0.2625f;

// The columns a cell covers: its colspan, 1 without one or with one that is no count.
std::size_t ColumnSpanOf(const std::string* colspan) {
  if (colspan == nullptr) return 1;
  const long span = std::strtol(colspan->c_str(), nullptr, 10);
  return span > 1 ? static_cast<std::size_t>(std::min<long>(span, MaxTableColumns)) : 1;
}

ColumnAlign AlignOf(const std::string* align) {
  if (align == nullptr) return ColumnAlign::Left;
  if (*align == "center") return ColumnAlign::Centre;
  if (*align == "right") return ColumnAlign::Right;
  return ColumnAlign::Left;
}

class HtmlReader : public TaggedDocumentReader {
 public:
  HtmlReader() : TaggedDocumentReader(_("First pass HTML:"), true) {}

 private:
  void StartDocument() override;
  void Classify(u8& action, u8& subcode) override;
  void Perform(u8 action, u8 subcode) override;
  // A title's text goes through Perform, which keeps it to text.
  bool TakesTextRuns() const override { return !inTitle_; }

  void HtmlTable();
  void TableTag(u8 subcode);
  void HtmlImage();
  void HtmlInlineSvg();
  // Includes a picture the page carries, its bytes of the kind the extension says (with its dot);
  // false when it could not be placed.
  bool IncludeOwnPicture(std::string_view bytes, const char* extension, BoxDescriptor& box);
  // The bytes of the page, in UTF-8 when the page is in UTF-16.
  void AppendAsUtf8(std::string& text, std::span<const u8> bytes) const;
  void HtmlMeta();
  void HtmlLanguage(const std::string& value);
  void HtmlSkip(u8 action);
  void HtmlTitle();
  void ReportEntity(std::string_view name);

  std::set<std::string, std::less<>> reportedEntities_;
  // The cells of the outermost table's row so far.
  std::size_t cellsInRow_ = 0;
  bool inTitle_ = false;
};

void HtmlReader::StartDocument() {
  // Headings count from 1: <h1> is a section whatever heading comes first.
  CountHeadingsFrom(*this, 1);
  // Without a declaration the bytes are UTF-8 where they read as such beyond ASCII (as browsers
  // take them: Latin-1 letters seldom form valid sequences), else Latin-1. A META charset still
  // chooses for the characters after it. The look runs through the whole page ahead of the walk,
  // and gives back what it passed; the ASCII before the first other byte reads alike either way.
  if (CharReader.Encoding() == TextEncoding::SingleByte) {
    const ByteView page = CharReader.Bytes().Rest();
    const ByteView rest = page.From(AsciiSpan(page, &InputBytes));
    ChooseCharset(LooksLikeUtf8(rest, UINT64_MAX, true, &InputBytes) ? "utf-8" : "iso-8859-1");
  }
}

void HtmlReader::Classify(u8& action, u8& subcode) {
  if (TextAction(tableLevel_ > 0 || inTitle_, action)) return;
  if (TokenKind == MarkupTokenKind::Entity) {
    const std::string_view name = EntityName();
    if (name == "nbsp") action = ActNoBreakSpace;
    else if (name == "lrm") action = ActDirection;
    else if (NumericEntity(name) || DeclaredEntityText(name) || NamedEntity(name)) action = ActEntity;
    else action = ActUnknownEntity;
    return;
  }
  TagAction(HtmlStartTags, HtmlEndTags, action, subcode);
}

void HtmlReader::Perform(u8 action, u8 subcode) {
  // A title holds text only.
  if (inTitle_ && action != ActCharacter && action != ActWideCharacter && action != ActBlank && action != ActEntity &&
      action != ActNoBreakSpace && action != ActUnknownEntity)
    return;
  switch (action) {
    case ActMeta: HtmlMeta(); return;
    case ActScript:
    case ActStyle:
      if (subcode == 0) HtmlSkip(action);
      return;
    case ActIndentStart:
      TabStops[0] = static_cast<u16>(LeftMargin + 470);
      IndentToTabStop(*this, 0);
      return;
    case ActKeptLines:
      if (subcode == 0) RunKeptLines(ActKeptLines, 1);
      return;
    case ActImage: HtmlImage(); return;
    case ActTable: TableTag(subcode); return;
    case ActList:
      if (subcode == BulletsStart) RunList(ListKind::Itemize, BulletsEnd);
      else if (subcode == NumbersStart) RunList(ListKind::Enumerate, NumbersEnd);
      else if (subcode == ItemStart && list_ != nullptr) list_->Item();
      return;
    case ActHtmlStart:
      if (const std::string* lang = Attribute("lang")) HtmlLanguage(*lang);
      return;
    case ActTitleStart: HtmlTitle(); return;
    case ActDirection: Describe("!Direction"); return;
    case ActSvg:
      if (subcode == 0) HtmlInlineSvg();
      return;
    case ActUnknownEntity:
      ReportEntity(EntityName());
      CharacterStr(*this, " ");
      return;
    default: break;
  }
  PerformCommon(action, subcode);
}

void HtmlReader::ReportEntity(std::string_view name) {
  if (reportedEntities_.size() >= MaxReportedEntities || reportedEntities_.contains(name)) return;
  reportedEntities_.emplace(name);
  if (MessageOut == nullptr) return;
  progress.ProgressEnd();
  const std::string shown(name);
  PutMessage(MessageOut, _("\nError: Unknown translation for character \"&%s;\"."), shown.c_str());
}

void HtmlReader::TableTag(u8 subcode) {
  if (subcode == TableStart) {
    HtmlTable();
    return;
  }
  // Rows and cells of the outermost table only; those of a table inside a cell, or outside any
  // table, keep their words apart. The table's end is HtmlTable's.
  // So do those met in a list in a cell, which stands in a box there: a row's end in it would end
  // the row around the box.
  if (!tableOpen_ || tableLevel_ != 1 || (list_ != nullptr && list_->InCell())) {
    if (subcode == RowStart || subcode == CellStart || subcode == HeaderStart) PutBlank();
    return;
  }
  if (subcode == RowStart) cellsInRow_ = 0;
  if (subcode != CellStart && subcode != HeaderStart) {
    if (subcode != TableEnd) TableAction(subcode);
    return;
  }
  // The tabular has the first row's columns: further cells of a longer row join the last one.
  if (cellsInRow_ >= tableColumns_) {
    PutBlank();
    TableFlags |= CellIsOpen;
    return;
  }
  CellSpan span;
  span.columns = static_cast<u16>(std::min(ColumnSpanOf(Attribute("colspan")), tableColumns_ - cellsInRow_));
  cellsInRow_ += span.columns;
  TableCell(*this, span);
  TableFlags |= CellIsOpen;
}

namespace {

// A width attribute in millimetres: pixels, or a percentage of the width it is a share of; 0 when
// there is none.
float WidthOf(const std::string* value, float whole) {
  if (value == nullptr) return 0.0f;
  char* end = nullptr;
  const float number = std::strtof(value->c_str(), &end);
  if (end == value->c_str() || !(number > 0) || number > 1e5f) return 0.0f;
  if (*end == '%') return std::min(number, 100.0f) / 100.0f * whole;
  return number * PixelWidth;
}

}  // namespace

void HtmlReader::HtmlTable() {
  if (!NestingAllowed(*this)) return;  // deeper tables read as text
  TableFormat format;
  format.fitToLine = true;
  const float tableWidth = WidthOf(Attribute("width"), NominalLineWidth);
  if (tableLevel_ == 0) {
    // The columns come from the first row: its cells and their alignment.
    ScannedText firstRow(*this, CharReader.Bytes());
    bool rowSeen = false;
    while (ProcessToken()) {
      if (TokenAction != ActTable) continue;
      const u8 subcode = TokenSubcode;
      if (subcode == RowStart) {
        if (rowSeen && !format.columns.empty()) break;
        rowSeen = true;
      } else if (subcode == CellStart || subcode == HeaderStart) {
        // A cell that joins columns gives each of them its share of its width.
        const std::size_t span = std::min(ColumnSpanOf(Attribute("colspan")), MaxTableColumns - format.columns.size());
        TableColumn column;
        column.align = AlignOf(Attribute("align"));
        column.width = WidthOf(Attribute("width"), tableWidth > 0 ? tableWidth : NominalLineWidth) /
                       static_cast<float>(std::max<std::size_t>(span, 1));
        format.columns.insert(format.columns.end(), span, column);
      } else if (subcode == TableStart || subcode == TableEnd || subcode == RowEnd) {
        break;
      }
    }
  }
  const std::size_t cells = cellsInRow_;
  cellsInRow_ = 0;
  RunTable(std::move(format));
  cellsInRow_ = cells;
  Describe("Table Start");
}

void HtmlReader::HtmlImage() {
  BoxDescriptor box = DocumentPictureBox();
  if (const std::string* width = Attribute("width")) {
    char* end = nullptr;
    const float number = std::strtof(width->c_str(), &end);
    if (end != width->c_str()) {
      if (*end == '\0') {
        box.Width = number * PixelWidth;
      } else if (*end == '%') {
        box.SizeMode = number > 0 ? BoxWidthPercent : BoxTextWidth;
        box.Width = number;
      } else {
        box.Width = number;
      }
    }
  }
  const std::string* source = Attribute("src");
  const DataUriRow* row = source != nullptr ? FindDataUri(*source) : nullptr;
  if (row == nullptr) {
    IncludeImage(*this, source != nullptr && !source->empty() ? source->c_str() : nullptr, box);
    return;
  }
  const std::string bytes = DataUriBytes(*source, *row);
  if (!IncludeOwnPicture(bytes, row->extension, box)) IncludeImage(*this, nullptr, box);
}

bool HtmlReader::IncludeOwnPicture(std::string_view bytes, const char* extension, BoxDescriptor& box) {
  PictureBytes picture;
  picture.bytes = ByteView(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
  picture.extension = extension;
  picture.pathAsMade = true;
  return IncludePicture(*this, picture, box);
}

void HtmlReader::AppendAsUtf8(std::string& text, std::span<const u8> bytes) const {
  const TextEncoding encoding = CharReader.Encoding();
  if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE) {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  // A page in UTF-16: the drawing's file is written in UTF-8, which is what an SVG file without a
  // byte-order mark is read as.
  TextReader reader(ByteView(bytes.data(), bytes.size()), UnicodeCharset(encoding));
  for (i32 c = reader.Next(); c >= 0; c = reader.Next()) AppendUtf8(text, c);
}

void HtmlReader::HtmlInlineSvg() {
  // The drawing becomes an SVG file of its own, converted as the pictures a page names are: its start
  // tag as read, then its bytes up to and with its end tag.
  std::string drawing = "<svg";
  for (const MarkupAttribute& attribute : TagAttributes) {
    drawing += ' ';
    drawing += attribute.key;
    drawing += "=\"";
    // The value as read, its references replaced: what would read as markup becomes one again.
    for (char c : attribute.value)
      drawing += c == '"' ? "&quot;" : c == '&' ? "&amp;" : c == '<' ? "&lt;" : std::string(1, c);
    drawing += '"';
  }
  drawing += '>';
  if (TokenKind == MarkupTokenKind::EmptyElement) {
    Describe("Inline SVG");
    return;
  }
  const u64 start = MarkupPosition();
  SkipTo(ActSvg, 1);
  const std::span<const u8> bytes = CharReader.Bytes().Bytes();
  const u64 end = std::min<u64>(MarkupPosition(), bytes.size());
  if (start < end) AppendAsUtf8(drawing, bytes.subspan(start, end - start));
  // A drawing the page leaves open ends with the page.
  if (TokenKind != MarkupTokenKind::EndTag) drawing += "</svg>";
  BoxDescriptor box = DocumentPictureBox();
  IncludeOwnPicture(drawing, ".svg", box);
  Describe("Inline SVG");
}

void HtmlReader::HtmlMeta() {
  Describe("Meta");
  if (const std::string* content = Attribute("content")) {
    std::size_t at = content->find("CHARSET");
    if (at == std::string::npos) at = content->find("charset");
    if (at != std::string::npos) {
      std::string_view rest = std::string_view(*content).substr(at + 7);
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
      if (!rest.empty() && rest.front() == '=') {
        rest.remove_prefix(1);
        ChooseCharset(rest);
      }
    }
  }
  if (const std::string* charset = Attribute("charset")) ChooseCharset(*charset);
}

void HtmlReader::HtmlLanguage(const std::string& value) {
  if (value == "en-US") SelectLanguage(*this, LanguageCode("US"));
}

void HtmlReader::HtmlSkip(u8 action) {
  SkipRawTextTo(action == ActScript ? "script" : "style");
  SkipTo(action, 1);
  if (action == ActStyle) Describe("Style");
}

void HtmlReader::HtmlTitle() {
  DocumentTitle title(*this);
  inTitle_ = true;
  // A title that is not closed ends with the head, or before the first tag that is no character
  // attribute: the text of the page never goes into the title.
  for (u64 before = MarkupPosition(); ProcessToken(); before = MarkupPosition()) {
    if (TokenAction == ActTitleEnd) break;
    const bool tag = TokenKind == MarkupTokenKind::StartTag || TokenKind == MarkupTokenKind::EmptyElement ||
                     TokenKind == MarkupTokenKind::EndTag;
    const bool attribute = TokenAction == ActAttributeOn || TokenAction == ActAttributeOff;
    if (tag && (TagName() == "BODY" || TagName() == "HEAD" || (TokenAction != ActNone && !attribute))) {
      SeekMarkup(before);
      break;
    }
  }
  inTitle_ = false;
  title.Close();
}

}  // namespace

std::unique_ptr<DocumentReader> CreateHtmlReader(const FormatInfo&) { return std::make_unique<HtmlReader>(); }

void RegisterHtmlReader() {
  HtmlEntityCharset();
  static ReaderRegistration html({"HTML", CheckHtml, CreateHtmlReader, HtmlOrder});
}
