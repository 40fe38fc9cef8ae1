#include "readers/markup/DocBookReader.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "core/FeatureHandlers.h"
#include "core/MarkupBlocks.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/ReaderRegistry.h"
#include "core/TexCode.h"
#include "core/TextHandlers.h"
#include "readers/markup/MarkupChecks.h"
#include "readers/markup/TaggedDocumentReader.h"
#include "readers/markup/MathEntities.h"
#include "utils/CharClass.h"
#include "utils/WordIndex.h"

namespace {

// The sub-codes of the sectioning elements (action ActHeadingStart) and of titles (ActDirection).
enum : u8 { ChapterStart = 0, ChapterEnd = 1, SectionStart = 2, SectionEnd = 3, ArticleStart = 4, ArticleEnd = 5 };
enum : u8 { TitleStart = 0, TitleEnd = 1 };
// The XML declaration, whose encoding is read at once.
constexpr u8 ActDeclaration = 146;

// The text of an equation that has no other form (<alt>), read up to its end tag.
constexpr u8 ActAlternative = 147;

// Names compared as written.
constexpr MarkupTagRow StartRows[] = {
    {"?xml", ActDeclaration, 0},
    {"para", ActParagraphStart, 0},
    {"simpara", ActParagraphStart, 0},
    {"equation", ActParagraphStart, 0},
    {"informalequation", ActParagraphStart, 0},
    {"alt", ActAlternative, 0},
    {"programlisting", ActKeptLines, 0},
    {"screen", ActKeptLines, 0},
    {"literallayout", ActKeptLines, 0},
    {"synopsis", ActKeptLines, 0},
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
    {"equation", ActParagraphEnd, 0},
    {"informalequation", ActParagraphEnd, 0},
    {"alt", ActAlternative, 1},
    {"programlisting", ActKeptLines, 1},
    {"screen", ActKeptLines, 1},
    {"literallayout", ActKeptLines, 1},
    {"synopsis", ActKeptLines, 1},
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
constexpr MarkupTagTable StartTags(StartRows);
constexpr MarkupTagTable EndTags(EndRows);

// The elements within a line of text: their boundaries are no boundaries between words. Every
// other element's start and end separate the words around them ("<firstname>Ravi</firstname>
// <surname>Sethi</surname>" without a blank between).
constexpr std::string_view InlineElements[] = {
    "abbrev",    "acronym",     "application",    "citetitle",   "classname", "code",         "command",
    "computeroutput", "constant", "email",        "emphasis",    "envar",     "errorcode",    "errorname",
    "filename",  "firstterm",   "foreignphrase",  "function",    "glossterm", "guibutton",    "guilabel",
    "guimenu",   "guimenuitem", "inlineequation", "keycap",      "link",      "literal",      "markup",
    "methodname", "option",     "parameter",      "phrase",      "productname", "prompt",     "property",
    "quote",     "replaceable", "subscript",      "superscript", "symbol",    "systemitem",   "tag",
    "trademark", "type",        "ulink",          "userinput",   "varname",   "wordasword",   "xref",
};

// The inline elements by name, found in a step or two rather than by a walk through the list.
constexpr WordIndex<128> InlineElementIndex = [] {
  WordIndex<128> index;
  for (std::size_t place = 0; place < std::size(InlineElements); ++place)
    index.Add(InlineElements[place], static_cast<int>(place));
  return index;
}();

// The commands that a formula's text may hold to be set as mathematics: LaTeX knows each.
constexpr std::string_view MathCommands[] = {
    "alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta", "iota", "kappa", "lambda", "mu",
    "nu", "xi", "pi", "rho", "sigma", "tau", "upsilon", "phi", "chi", "psi", "omega", "Gamma", "Delta",
    "Theta", "Lambda", "Xi", "Pi", "Sigma", "Phi", "Psi", "Omega", "frac", "sqrt", "sum", "int", "prod",
    "lim", "infty", "cdot", "times", "div", "pm", "mp", "leq", "geq", "le", "ge", "neq", "ne", "approx",
    "equiv", "sim", "partial", "nabla", "ldots", "cdots", "sin", "cos", "tan", "log", "ln", "exp", "left",
    "right", "to", "in", "subset", "cup", "cap", "forall", "exists", "mathrm", "quad", "varsigma", "vartheta",
    "varpi", "neg", "circ", "prime", "surd", "leftarrow", "rightarrow", "leftrightarrow", "uparrow", "downarrow",
    "Leftarrow", "Rightarrow", "Leftrightarrow", "emptyset", "notin", "ni", "propto", "angle", "wedge", "vee",
    "cong", "supset", "subseteq", "supseteq", "oplus", "otimes", "perp", "lceil", "rceil", "lfloor", "rfloor",
    "langle", "rangle", "Upsilon",
};

// Whether the text of a formula can be set as LaTeX mathematics as it stands: ASCII without the
// characters that end or leave math ($, %, #, &, ~), braces in balance, commands that LaTeX knows,
// and no caret pair, through which TeX would read any character, a backslash too ("^^5cinput").
bool IsPlainMath(std::string_view text) {
  if (HoldsCaretPair(text)) return false;
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x7F || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) return false;
    if (std::string_view("$%#&~\"").find(static_cast<char>(c)) != std::string_view::npos) return false;
    if (c == '{') ++depth;
    if (c == '}' && --depth < 0) return false;
    if (c != '\\') continue;
    std::size_t end = i + 1;
    while (end < text.size() && IsAlpha(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view command = text.substr(i + 1, end - i - 1);
    if (command.empty()) {
      if (end >= text.size() || std::string_view("{}|,;! &").find(text[end]) == std::string_view::npos) return false;
      ++i;
      continue;
    }
    if (std::find(std::begin(MathCommands), std::end(MathCommands), command) == std::end(MathCommands)) return false;
    i = end - 1;
  }
  return depth == 0 && !text.empty() && text.back() != '^' && text.back() != '_' && text.back() != '\\';
}

// The deepest sectioning level that becomes a heading; deeper titles are text.
constexpr int DeepestHeading = 6;

class DocBookReader : public TaggedDocumentReader {
 public:
  DocBookReader() : TaggedDocumentReader(_("First pass Docbook:"), false) {}

 private:
  void StartDocument() override;
  void Classify(u8& action, u8& subcode) override;
  void Perform(u8 action, u8 subcode) override;
  bool TakesTextRuns() const override { return true; }
  void Sectioning(u8 subcode);
  void Alternative();

  // The sectioning level of the text: a chapter of a book is level 1, and so is a section of an
  // article, which is one chapter's content.
  int level_ = 0;
  // The level whose title may come next (0: none), and the level of the title that is open.
  int titleLevel_ = 0;
  int openTitle_ = 0;
  // The text of an <alt> is being written as text.
  bool inAlternative_ = false;
};

void DocBookReader::StartDocument() {
  CountHeadingsFrom(*this, 1);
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
  TagAction(StartTags, EndTags, action, subcode);
  const bool tag = TokenKind == MarkupTokenKind::StartTag || TokenKind == MarkupTokenKind::EndTag ||
                   TokenKind == MarkupTokenKind::EmptyElement;
  // Inside a listing the text's own blanks are all there is.
  if (action == ActNone && tag && kept_ == nullptr && InlineElementIndex.Find(TagName()) < 0) action = ActBlank;
  // The encoding takes effect at once, whatever is being written.
  if (action == ActDeclaration)
    if (const std::string* encoding = Attribute("encoding")) ChooseCharset(*encoding);
}

void DocBookReader::Perform(u8 action, u8 subcode) {
  switch (action) {
    case ActParagraphStart:
    case ActList: titleLevel_ = 0; break;
    case ActHeadingStart: Sectioning(subcode); return;
    case ActKeptLines:
      if (subcode == 0) RunKeptLines(ActKeptLines, 1);
      return;
    case ActCData: PutCDataText(); return;
    case ActAlternative:
      if (subcode == 0) Alternative();
      return;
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

// The text of <alt> up to its end: set as mathematics where it is plain LaTeX ("x^n + y^n"), its
// mathematical characters and their entities ("&ne;", "&alpha;") in their LaTeX, else written as the
// text it is. Its end is found in one pass over its tokens: its end tag, else the end of the element
// around it (an end tag of no element opened inside), else the end of the input. Written as text,
// it is read once more up to there, and an <alt> inside it is only its text: however many a
// document leaves open, each byte is read at most twice.
void DocBookReader::Alternative() {
  if (inAlternative_) return;
  std::string text;
  bool plain = true;
  // A command's name ends before a letter that follows it ("&alpha;x", "&alpha;&Alpha;").
  bool commandEnds = false;
  auto append = [&text, &commandEnds](std::string_view piece) {
    if (commandEnds && !piece.empty() && IsAlpha(static_cast<unsigned char>(piece.front()))) text += ' ';
    text += piece;
    commandEnds = !piece.empty() && IsAlpha(static_cast<unsigned char>(piece.back())) && piece.front() == '\\';
  };
  const bool unicode = CharReader.Encoding() != TextEncoding::SingleByte;
  const u64 start = MarkupPosition();
  u64 end = start;
  {
    ScannedText scan(*this);
    // The elements opened inside and not yet closed.
    std::size_t open = 0;
    for (u64 before = MarkupPosition(); ProcessToken(); before = MarkupPosition()) {
      end = MarkupPosition();
      if (TokenKind == MarkupTokenKind::EndTag) {
        if (TokenAction == ActAlternative) break;
        if (open == 0) {
          // The element around it ends here, and takes its end tag back.
          end = before;
          break;
        }
        --open;
        continue;
      }
      if (TokenKind == MarkupTokenKind::StartTag) ++open;
      const char* math = nullptr;
      if (TokenKind == MarkupTokenKind::Entity) {
        const i32 code = NumericEntityValue(EntityName());
        math = code >= 0 ? MathCharacterLatex(code) : MathEntityLatex(EntityName());
      } else if (TokenKind == MarkupTokenKind::WideCharacter ||
                 (TokenKind == MarkupTokenKind::Character && TokenChar >= 0x80)) {
        // A character of the Latin-1 page is one of Unicode's only where the input is Unicode.
        math = unicode || TokenChar > 0xFF ? MathCharacterLatex(TokenChar) : nullptr;
      } else if (TokenKind == MarkupTokenKind::Character && TokenChar != 0) {
        const char c = static_cast<char>(TokenChar);
        append(std::string_view(&c, 1));
        continue;
      } else if (TokenKind != MarkupTokenKind::StartTag && TokenKind != MarkupTokenKind::EmptyElement) {
        continue;
      }
      if (math == nullptr) {
        plain = false;
        continue;
      }
      append(math);
    }
  }
  if (plain && IsPlainMath(text)) {
    std::string math = "$" + text + "$";
    for (char& c : math)
      if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    CharacterStr(*this, math.c_str());
    SeekMarkup(end);
    return;
  }
  SeekMarkup(start);
  inAlternative_ = true;
  // Its tokens as the text they are, up to where the scan found its end.
  while (MarkupPosition() < end && ProcessToken()) continue;
  inAlternative_ = false;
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

std::unique_ptr<DocumentReader> CreateDocBookReader(const FormatInfo&) { return std::make_unique<DocBookReader>(); }

void RegisterDocBookReader() { static ReaderRegistration docbook({"docbook", CheckDocBook, CreateDocBookReader, DocBookOrder}); }
