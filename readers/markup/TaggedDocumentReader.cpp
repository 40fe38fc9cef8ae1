#include "readers/markup/TaggedDocumentReader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/AttributeHandlers.h"
#include "core/FeatureHandlers.h"
#include "core/MarkupBlocks.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "text/NamedEntities.h"

namespace {

// The sizes of BIG and SMALL in half points of a normal size of 12 pt: \large and \small.
constexpr u16 BigSize = 27;
constexpr u16 SmallSize = 22;

constexpr u64 KeptBehindWalk = 256 * 1024;

// The longest run of plain characters put at once: the input behind the walk is still given back
// about as often as token by token.
constexpr std::size_t MaxTextRun = 4096;

}  // namespace

int TaggedDocumentReader::ConvertFirstPass() {
  BindMarkup(Input.Rest());
  EntityCharset = HtmlEntityCharset();
  TableFlags = 0;
  DocumentStart = static_cast<u32>(Input.Position());
  progress.ProgressStart(static_cast<int>(DocumentStart), static_cast<int>(Input.Size()), caption_);
  StartDocument();
  InputCharset = CurrentCharset();
  while (!MarkupAtEnd()) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(DocumentStart + MarkupPosition()));
    ProcessToken();
  }
  EndDocument();
  // Each malformed sequence of a Unicode input was stepped over: one character not converted.
  ThisRun().UnconvertedCharCount += static_cast<i32>(std::min<u64>(CharReader.MalformedCount(), 0x7FFFFFFF));
  FinishFirstPass();
  return 1;
}

bool TaggedDocumentReader::ProcessToken() {
  // The memory of the input far behind the walk goes back to the system, so that a long document
  // takes no more than a short one (a table read twice goes back to its start, read again if need be).
  const u64 at = DocumentStart + MarkupPosition();
  if (at > KeptBehindWalk) InputBytes.Forget(at - KeptBehindWalk);
  ObjectDescription[0] = '\0';
  entityText_ = nullptr;
  if (ReadMarkupToken(upperCase_) == MarkupTokenKind::End) return false;
  u8 action = ActNone;
  u8 subcode = 0;
  Classify(action, subcode);
  TokenAction = action;
  TokenSubcode = subcode;
  // A plain character (or a blank before one) goes with the run after it, as one run.
  const bool run = NestingMode <= Nesting::Keys &&
                   (TokenKind == MarkupTokenKind::Character || action == ActEntity) && StartTextRun(action);
  if (NestingMode <= Nesting::Keys && !run) Perform(action, subcode);
  // Handlers that read on leave the codes of the last token they read.
  TokenAction = action;
  TokenSubcode = subcode;
  if (LogStream != nullptr) LogToken(action);
  if (!run && action == ActCharacter && TokenKind == MarkupTokenKind::Character) ContinueTextRun();
  return true;
}

bool TaggedDocumentReader::TextRunsOpen() const {
  // In another script a character may switch it, and Hebrew text sets its marks upright.
  return NestingMode <= Nesting::Keys && kept_ == nullptr && TakesTextRuns() && CurrentScript == ScriptLatin &&
         WantedScript == ScriptLatin;
}

const std::array<bool, 256>& TaggedDocumentReader::RunBytes() {
  if (!runBytesMade_ || runCharset_ != InputCharset) {
    // A document names its character set inside: the table follows it. The markup's '<' and '&'
    // are never their own LaTeX.
    for (u16 c = 0; c < 0x80; ++c)
      runBytes_[c] = IsOwnLatexChar(c) && (InputCharset == nullptr || InputCharset->ConvertCode(c) == c);
    runBytes_[' '] = true;
    runCharset_ = InputCharset;
    runBytesMade_ = true;
  }
  return runBytes_;
}

bool TaggedDocumentReader::StartTextRun(u8& action) {
  // The log names each character of a token.
  if (LogStream != nullptr || !TextRunsOpen()) return false;
  // A blank is text only where the line holds some: after what the token puts, or before it.
  const bool lineHasText = LineState == LineStatus::HasText;
  if (action == ActEntity) {
    if (!lineHasText && (entityText_ == nullptr || *entityText_ == '\0')) return false;
    const std::string_view run = PlainBytesAhead(RunBytes(), MaxTextRun);
    if (run.empty()) return false;
    // The entity as Perform puts it, then the characters after it as their tokens would go.
    PutLatex(entityText_);
    SkipPlainBytes(run.size());
    CharacterRun(*this, run);
    TokenKind = MarkupTokenKind::Character;
    TokenChar = static_cast<u8>(run.back());
    TokenText.assign(1, run.back());
    action = ActCharacter;
    return true;
  }
  if (TokenChar <= 0 || TokenChar >= 0x80) return false;
  const bool blank = action == ActBlank && TokenChar == ' ';
  // A blank is no text of a list's item, whose start the text after it puts before it.
  if (!(action == ActCharacter || (blank && list_ == nullptr && lineHasText)) ||
      !RunBytes()[static_cast<u8>(TokenChar)])
    return false;
  const std::string_view run = TokenAndPlainBytesAhead(runBytes_, MaxTextRun);
  if (run.empty() || (blank && run.size() == 1)) return false;
  // What PutCharacter and PutBlank would do for the token, then for each character after it.
  if (list_ != nullptr) list_->EnsureItem();
  SkipPlainBytes(run.size() - 1);
  CharacterRun(*this, run);
  TokenChar = static_cast<u8>(run.back());
  TokenText.assign(1, run.back());
  action = ActCharacter;
  return true;
}

void TaggedDocumentReader::ContinueTextRun() {
  if (LineState != LineStatus::HasText || !TextRunsOpen()) return;
  const std::string_view run = PlainBytesAhead(RunBytes(), MaxTextRun);
  if (run.empty()) return;
  SkipPlainBytes(run.size());
  CharacterRun(*this, run);
  TokenChar = static_cast<u8>(run.back());
  TokenText.assign(1, run.back());
  if (LogStream == nullptr) return;
  for (const char c : run) {
    if (c == ' ') std::fputc(' ', LogStream);
    else std::fprintf(LogStream, "!%c", c);
  }
}

void TaggedDocumentReader::RunTo(u8 action, u8 subcode) {
  while (ProcessToken())
    if (TokenAction == action && TokenSubcode == subcode) return;
}

void TaggedDocumentReader::SkipTo(u8 action, u8 subcode) {
  ScannedText skipped(*this);
  RunTo(action, subcode);
}

void TaggedDocumentReader::RunList(ListKind kind, u8 endSubcode) {
  if (!NestingAllowed(*this)) return;  // deeper lists read as text
  if (list_ != nullptr) list_->EnsureItem();
  MarkupList list(*this, kind);
  MarkupList* const outer = list_;
  list_ = &list;
  RunTo(ActList, endSubcode);
  list_ = outer;
  list.Close();
}

void TaggedDocumentReader::RunKeptLines(u8 endAction, u8 endSubcode) {
  if (kept_ != nullptr) return;
  if (list_ != nullptr) list_->EnsureItem();
  KeptLines lines(*this);
  kept_ = &lines;
  RunTo(endAction, endSubcode);
  kept_ = nullptr;
  lines.Close();
}

bool TaggedDocumentReader::TextAction(bool lineEndsAsBlanks, u8& action) {
  switch (TokenKind) {
    case MarkupTokenKind::Character:
      if (TokenChar == '\n' || TokenChar == '\r') {
        action = lineEndsAsBlanks ? ActBlank : ActLineEnd;
      } else if (TokenChar == '\t') {
        Describe("!Tab");
        action = ActBlank;
      } else {
        action = TokenChar == ' ' ? ActBlank : ActCharacter;
      }
      return true;
    case MarkupTokenKind::WideCharacter: action = ActWideCharacter; return true;
    case MarkupTokenKind::Comment: action = ActComment; return true;
    case MarkupTokenKind::CData: action = ActCData; return true;
    case MarkupTokenKind::End: return true;
    default: return false;
  }
}

bool TaggedDocumentReader::PerformCommon(u8 action, u8 subcode) {
  switch (action) {
    case ActCharacter: PutCharacter(); return true;
    case ActWideCharacter: PutWideCharacter(); return true;
    case ActComment:
    case ActCData: PutComment(); return true;
    case ActBlank: PutBlank(); return true;
    case ActLineEnd:
      // Between a table's rows and cells a line end is no text.
      if (kept_ != nullptr) PutCode(TokenChar, nullptr);
      else if (!BetweenCells()) PutLineEnd();
      return true;
    case ActAttributeOn:
    case ActAttributeOff: SwitchAttribute(subcode, action == ActAttributeOn); return true;
    case ActLineBreak: HardReturn(*this); return true;
    case ActParagraphStart: StartParagraph(); return true;
    case ActParagraphEnd: EndParagraph(); return true;
    case ActJustify: Justify(*this, subcode & 0x7F); return true;
    case ActHeadingStart: OpenTocMark(*this, subcode); return true;
    case ActHeadingEnd: CloseTocMark(*this, subcode); return true;
    case ActRule: DrawHorizontalLine(*this, DefaultRule); return true;
    case ActIndentEnd: EndIndent(*this); return true;
    case ActNoBreakSpace:
      if (list_ != nullptr) list_->EnsureItem();
      if (kept_ != nullptr) kept_->Blank();
      else CharacterStr(*this, "~");
      Describe(" ");
      return true;
    case ActEntity: PutLatex(entityText_); return true;
    default: return false;
  }
}

void TaggedDocumentReader::TableAction(u8 subcode) {
  switch (subcode) {
    case TableEnd:
      EndTable(*this);
      TableFlags = 0;
      return;
    case RowStart:
      TableRow(*this, RuleSingle);
      TableFlags |= RowIsOpen;
      return;
    case RowEnd: TableFlags &= static_cast<u8>(~RowIsOpen); return;
    case CellStart:
    case HeaderStart:
      TableCell(*this);
      TableFlags |= CellIsOpen;
      return;
    case CellEnd:
    case HeaderEnd: TableFlags &= static_cast<u8>(~CellIsOpen); return;
    default: return;
  }
}

void TaggedDocumentReader::RunTable(TableFormat format) {
  // Only the outermost table is a nested text; the count of those inside it bounds the recursion
  // too, deeper ones read as text.
  if (tableLevel_ >= MaxNestedDepth) return;
  const u8 flags = TableFlags;
  const bool open = tableOpen_;
  const std::size_t columns = tableColumns_;
  ++tableLevel_;
  TableFlags = TableIsOpen;
  {
    std::optional<Table> table;
    tableOpen_ = !format.columns.empty();
    tableColumns_ = format.columns.size();
    if (tableOpen_) table.emplace(*this, std::move(format));
    RunTo(ActTable, TableEnd);
    if (table) EndTable(*this);
  }
  --tableLevel_;
  TableFlags = flags;
  tableOpen_ = open;
  tableColumns_ = columns;
}

void TaggedDocumentReader::TagAction(const MarkupTagTable& starts, const MarkupTagTable& ends, u8& action, u8& subcode) {
  const bool end = TokenKind == MarkupTokenKind::EndTag || TokenKind == MarkupTokenKind::EmptyElementEnd;
  if (const MarkupTagRow* row = (end ? ends : starts).Find(TagName())) {
    action = row->action;
    subcode = row->subcode;
  }
}

void TaggedDocumentReader::PutCharacter() {
  if (TokenChar == 0) return;
  PutLatex(TextCharToLatex(static_cast<u16>(TokenChar), *this, InputCharset).Text());
}

void TaggedDocumentReader::PutWideCharacter() {
  if (TokenChar > 0xFFFF) {
    ++ThisRun().UnconvertedCharCount;
    return;
  }
  PutLatex(TextCharToLatex(static_cast<u16>(TokenChar), *this, GetCharsetConverter("unicodeTOinternal")).Text());
}

void TaggedDocumentReader::PutLatex(const char* latex) {
  // Kept lines that began outside the list hold text of it too: that text needs its item.
  if (list_ != nullptr) list_->EnsureItem();
  if (kept_ != nullptr) {
    kept_->Character(latex);
    return;
  }
  CharacterStr(*this, latex);
}

void TaggedDocumentReader::PutCode(i32 c, CharsetConverter* converter) {
  switch (c) {
    case '\r': return;  // the line feed after it, or none, ends the line
    case '\n':
      if (kept_ == nullptr) {
        PutLineEnd();
        return;
      }
      if (list_ != nullptr) list_->EnsureItem();
      kept_->LineEnd();
      return;
    case '\t':
    case ' ':
      if (kept_ == nullptr) {
        PutBlank();
        return;
      }
      if (list_ != nullptr) list_->EnsureItem();
      if (c == '\t') kept_->Tab();
      else kept_->Blank();
      return;
    case 0: return;
    default:
      if (c > 0xFFFF) {
        ++ThisRun().UnconvertedCharCount;
        return;
      }
      PutLatex(TextCharToLatex(static_cast<u16>(c), *this, converter).Text());
  }
}

void TaggedDocumentReader::PutCDataText() {
  const std::string_view body = CDataText();
  // The section's bytes are the markup's: UTF-8 for Unicode input, else the bytes of its code page.
  const bool unicode = CharReader.Encoding() != TextEncoding::SingleByte;
  TextReader characters(ByteView(body), unicode ? UnicodeCharset(TextEncoding::Utf8)
                                                : TextCharset{TextEncoding::SingleByte, CurrentCharset(), {}});
  for (i32 c = characters.Next(); c >= 0; c = characters.Next()) PutCode(c, characters.Converter());
  ThisRun().UnconvertedCharCount += static_cast<i32>(std::min<u64>(characters.MalformedCount(), 0x7FFFFFFF));
}

void TaggedDocumentReader::PutBlank() {
  if (kept_ != nullptr) PutCode(TokenChar == '\t' ? '\t' : ' ', nullptr);
  else if (LineState == LineStatus::HasText) CharacterStr(*this, " ");
}

void TaggedDocumentReader::PutLineEnd() {
  if (LineState != LineStatus::Empty) SoftReturn(*this);
}

// A paragraph's start or end ends a heading whose text it meets: the heading holds one paragraph,
// and a hard return inside it is a blank.
void TaggedDocumentReader::StartParagraph() {
  EndHeadingText(*this);
  if (LineState != LineStatus::Empty) HardReturn(*this);
  SoftReturn(*this);
}

void TaggedDocumentReader::EndParagraph() {
  EndHeadingText(*this);
  if (LineState != LineStatus::Empty) HardReturn(*this);
}

void TaggedDocumentReader::SwitchAttribute(int code, bool on) {
  int* count = nullptr;
  switch (code) {
    case AttrBold: count = &counts_.bold; break;
    case AttrItalic: count = &counts_.italic; break;
    case AttrUnderline: count = &counts_.underline; break;
    case AttrStrikeout: count = &counts_.strikeout; break;
    case AttrLarge: count = &counts_.big; break;
    case AttrSmall: count = &counts_.small; break;
    case AttrSuperscript: count = &counts_.superscript; break;
    case AttrSubscript: count = &counts_.subscript; break;
    default:
      // Not a character format (typewriter): the attribute itself.
      if (on) StartAttribute(*this, static_cast<AttributeCode>(code));
      else EndAttribute(*this, static_cast<AttributeCode>(code));
      return;
  }
  // Counted, so that an end tag without its start changes nothing and nesting is kept.
  if (on && *count < 0xFFFF) ++*count;
  else if (!on && *count > 0) --*count;
  CharFormat format;
  format.bold = counts_.bold > 0;
  format.italic = counts_.italic > 0;
  format.underline = counts_.underline > 0 ? Underline::Single : Underline::None;
  format.strikeout = counts_.strikeout > 0;
  format.size = counts_.big > counts_.small ? BigSize : counts_.small > counts_.big ? SmallSize : 0;
  format.position = counts_.superscript > 0 ? ScriptPosition::Superscript
                    : counts_.subscript > 0 ? ScriptPosition::Subscript
                                            : ScriptPosition::Baseline;
  ApplyCharFormat(*this, format);
}

void TaggedDocumentReader::PutComment() {
  // A long CDATA section as comment lines keeps its first piece, as a long comment its first bytes.
  if (TokenKind == MarkupTokenKind::CData && CDataContinued()) return;
  WriteCommentLines(*this, CommentBody());
}

void TaggedDocumentReader::ChooseCharset(std::string_view name) {
  const bool known = SelectCharset(name);
  InputCharset = CurrentCharset();
  if (known || MessageOut == nullptr) return;
  progress.ProgressEnd();
  PutMessage(MessageOut, _("\nError: Cannot initialize charset converter %s!"), CharsetName());
}

bool TaggedDocumentReader::NamedEntity(std::string_view name) {
  const int index = HtmlEntityIndex(name);
  if (index < 0) return false;
  entityChar_ = TextCharToLatex(static_cast<u16>(index), *this, EntityCharset);
  entityText_ = entityChar_.Text();
  return true;
}

i32 NumericEntityValue(std::string_view name) {
  if (name.size() < 2 || name[0] != '#') return -1;
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value > 0xFFFF) return -1;
  return static_cast<i32>(value);
}

bool TaggedDocumentReader::NumericEntity(std::string_view name) {
  const i32 value = NumericEntityValue(name);
  if (value < 0) return false;
  entityChar_ = TextCharToLatex(static_cast<u16>(value), *this, GetCharsetConverter("unicodeTOinternal"));
  entityText_ = entityChar_.Text();
  return true;
}

bool TaggedDocumentReader::DeclaredEntityText(std::string_view name) {
  const std::string* text = DeclaredEntity(name);
  if (text == nullptr || declaredOutput_ >= MaxDeclaredEntityOutput) return false;
  // The text is in the document's bytes, and in UTF-8 where the document is Unicode.
  const TextEncoding encoding =
      CharReader.Encoding() == TextEncoding::SingleByte ? TextEncoding::SingleByte : TextEncoding::Utf8;
  ::CharReader chars(ByteView(std::string_view(*text)), encoding);
  declaredText_.clear();
  for (i32 c = chars.Next(); c >= 0; c = chars.Next()) {
    if (c == '&') {
      const std::string_view rest = std::string_view(*text).substr(chars.Position());
      const std::size_t end = rest.substr(0, MaxEntityName + 1).find(';');
      if (end != std::string_view::npos) {
        const std::string_view inner = rest.substr(0, end);
        const bool resolved = inner == "apos" ? (entityText_ = "'", true) : NumericEntity(inner) || NamedEntity(inner);
        if (resolved) {
          declaredText_ += entityText_;
          chars.Bytes().Seek(chars.Position() + end + 1);
          continue;
        }
      }
    }
    if (c < ' ') c = ' ';
    if (c > 0xFFFF) {
      ++ThisRun().UnconvertedCharCount;
      continue;
    }
    declaredText_ += CharToLatex(static_cast<u16>(c), this, InputCharset).Text();
  }
  declaredOutput_ += declaredText_.size();
  entityText_ = declaredText_.c_str();
  return true;
}

void TaggedDocumentReader::LogToken(u8 action) {
  if (LogStream == nullptr) return;
  switch (action) {
    case ActCharacter:
    case ActEntity:
      if (entityText_ != nullptr && *entityText_ != '\0') std::fputs(entityText_, LogStream);
      else std::fprintf(LogStream, "!%c", TokenChar > 0 && TokenChar < 256 ? static_cast<char>(TokenChar) : '?');
      break;
    case ActBlank:
    case ActNoBreakSpace:
      // A tag that stands for a blank between words is named as the tag it is.
      if (TokenKind == MarkupTokenKind::StartTag || TokenKind == MarkupTokenKind::EndTag ||
          TokenKind == MarkupTokenKind::EmptyElement) {
        std::fprintf(LogStream, _("\n%*s [%s %s]   "), 2 * NestingDepth, "", TokenText.c_str(), ObjectDescription);
        break;
      }
      std::fputc(' ', LogStream);
      break;
    case ActLineEnd: std::fputc('\n', LogStream); break;
    case ActUnknownEntity: std::fprintf(LogStream, "!%s", TokenText.c_str()); break;
    default:
      std::fprintf(LogStream, _("\n%*s [%s %s]   "), 2 * NestingDepth, "", TokenText.c_str(), ObjectDescription);
  }
}
