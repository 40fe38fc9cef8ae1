#include "readers/markup/DocBookReader.h"

#include <string_view>

#include "core/FeatureHandlers.h"
#include "core/FormatDetection.h"
#include "core/MarkupBlocks.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/TextHandlers.h"
#include "readers/markup/MarkupDocument.h"

namespace {

// The sub-codes of the sectioning elements (action ActHeadingStart) and of titles (ActDirection).
enum : u8 { ChapterStart = 0, ChapterEnd = 1, SectionStart = 2, SectionEnd = 3, ArticleStart = 4, ArticleEnd = 5 };
enum : u8 { TitleStart = 0, TitleEnd = 1 };
// The XML declaration, whose encoding is read at once.
constexpr u8 ActDeclaration = 146;

// Names compared as written.
constexpr MarkupTagRow StartRows[] = {
    {"?xml", ActDeclaration, 0},
    {"para", ActParagraphStart, 0},
    {"simpara", ActParagraphStart, 0},
    {"chapter", ActHeadingStart, ChapterStart},
    {"article", ActHeadingStart, ArticleStart},
    {"section", ActHeadingStart, SectionStart},
    {"sect1", ActHeadingStart, SectionStart},
    {"sect2", ActHeadingStart, SectionStart},
    {"sect3", ActHeadingStart, SectionStart},
    {"sect4", ActHeadingStart, SectionStart},
    {"sect5", ActHeadingStart, SectionStart},
    {"title", ActDirection, TitleStart},
    {"orderedlist", ActList, NumbersStart},
    {"itemizedlist", ActList, BulletsStart},
    {"listitem", ActList, ItemStart},
};

constexpr MarkupTagRow EndRows[] = {
    {"para", ActParagraphEnd, 0},
    {"simpara", ActParagraphEnd, 0},
    {"chapter", ActHeadingStart, ChapterEnd},
    {"article", ActHeadingStart, ArticleEnd},
    {"section", ActHeadingStart, SectionEnd},
    {"sect1", ActHeadingStart, SectionEnd},
    {"sect2", ActHeadingStart, SectionEnd},
    {"sect3", ActHeadingStart, SectionEnd},
    {"sect4", ActHeadingStart, SectionEnd},
    {"sect5", ActHeadingStart, SectionEnd},
    {"title", ActDirection, TitleEnd},
    {"orderedlist", ActList, NumbersEnd},
    {"itemizedlist", ActList, BulletsEnd},
    {"listitem", ActList, ItemEnd},
};

// The deepest sectioning level that becomes a heading; deeper titles are text.
constexpr int DeepestHeading = 6;

class DocBookReader : public MarkupDocument {
 public:
  DocBookReader() : MarkupDocument(_("First pass Docbook:"), false) {}

 private:
  void StartDocument() override;
  void Classify(u8& action, u8& subcode) override;
  void Perform(u8 action, u8 subcode) override;
  void Sectioning(u8 subcode);

  // The sectioning level of the text: a chapter of a book is level 1, and so is a section of an
  // article, which is one chapter's content.
  int level_ = 0;
  // The level whose title may come next (0: none), and the level of the title that is open.
  int titleLevel_ = 0;
  int openTitle_ = 0;
};

void DocBookReader::StartDocument() {
  TocLevelOffset = 1;
  // XML without a declaration is UTF-8.
  if (CharReader.Encoding() == TextEncoding::SingleByte) ChooseCharset("utf-8");
}

void DocBookReader::Classify(u8& action, u8& subcode) {
  if (TextAction(openTitle_ != 0, action)) return;
  if (TokenKind == MarkupTokenKind::Entity) {
    // The document's own entities are declared in its document type; unknown names are left out
    // without a word.
    const std::string_view name = EntityName();
    if (name == "nbsp") action = ActNoBreakSpace;
    else if (name == "apos") action = ActEntity, entityText_ = "'";
    else if (NumericEntity(name) || DeclaredEntityText(name) || NamedEntity(name)) action = ActEntity;
    return;
  }
  TagAction(StartRows, EndRows, action, subcode);
  // The encoding takes effect at once, whatever is being written.
  if (action == ActDeclaration)
    if (const std::string* encoding = Attribute("encoding")) ChooseCharset(*encoding);
}

void DocBookReader::Perform(u8 action, u8 subcode) {
  switch (action) {
    case ActParagraphStart:
    case ActList: titleLevel_ = 0; break;
    case ActHeadingStart: Sectioning(subcode); return;
    case ActDirection:
      if (subcode == TitleStart && titleLevel_ > 0 && openTitle_ == 0) {
        openTitle_ = titleLevel_;
        OpenTocMark(*this, openTitle_);
      } else if (subcode == TitleEnd && openTitle_ != 0) {
        CloseTocMark(*this, openTitle_);
        openTitle_ = 0;
      }
      titleLevel_ = 0;
      return;
    default: break;
  }
  if (PerformCommon(action, subcode)) return;
  if (action != ActList) return;
  if (subcode == NumbersStart) RunList(ListKind::Enumerate, NumbersEnd);
  else if (subcode == BulletsStart) RunList(ListKind::Itemize, BulletsEnd);
  else if (subcode == ItemStart && list_ != nullptr) list_->Item();
}

void DocBookReader::Sectioning(u8 subcode) {
  switch (subcode) {
    case ChapterStart:
    case SectionStart:
      if (level_ < 0xFFFF) ++level_;
      titleLevel_ = level_ <= DeepestHeading ? level_ : 0;
      Describe("chapter");
      return;
    case ChapterEnd:
    case SectionEnd:
      if (level_ > 0) --level_;
      return;
    default: return;  // an article is one chapter's content: its sections are level 1
  }
}

}  // namespace

std::unique_ptr<DocumentReader> CreateDocBookReader() { return std::make_unique<DocBookReader>(); }

void RegisterDocBookReader() { static ReaderRegistration docbook({"docbook", CheckDocBook, CreateDocBookReader}); }
