// T602 documents: text in a DOS code page (Kamenický unless a code-table command names another),
// single control bytes that switch attributes, CR LF line ends, 141 LF soft returns, and commands on
// lines of their own: '@' for the document's settings (code table, header, footer, page break) and
// '.' for the others (pictures; the rest stay as comments).
#include "readers/markup/T602Reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "charsets/latex/KeptLetterForms.h"
#include "core/AttributeHandlers.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/Floats.h"
#include "core/HeaderFooterText.h"
#include "core/MarkupBlocks.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/ReaderRegistry.h"
#include "core/Settings.h"
#include "core/TextHandlers.h"
#include "pictures/Pictures.h"
#include "readers/markup/MarkupChecks.h"

namespace {

// A command's word and the rest of its line keep this many bytes; the rest of a longer line is
// stepped over.
constexpr std::size_t MaxCommandWord = 16;
constexpr std::size_t MaxCommandLine = 1024;
// More leading blanks than this centre a line.
constexpr int CentringBlanks = 10;
constexpr u8 SoftReturnByte = 141;
constexpr u64 KeptBehindWalk = 256 * 1024;

// The byte that toggles each attribute.
struct AttributeByte {
  u8 byte;
  AttributeCode code;
};
constexpr AttributeByte AttributeBytes[] = {
    {2, AttrBold},      {4, AttrItalic},       {15, AttrLarge},      {16, AttrVeryLarge},
    {19, AttrUnderline}, {20, AttrSuperscript}, {22, AttrSubscript}, {29, AttrExtraLarge},
};
// The attribute each control byte toggles, -1 for none: a line's CR and LF look up one entry.
constexpr auto ToggledByByte = [] {
  std::array<int, 0x20> toggled{};
  toggled.fill(-1);
  for (const AttributeByte& row : AttributeBytes) toggled[row.byte] = row.code;
  return toggled;
}();

bool IsWhite(u8 c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsWhite(static_cast<u8>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && IsWhite(static_cast<u8>(text.back()))) text.remove_suffix(1);
  return text;
}

class T602Reader : public DocumentReader {
 public:
  int ConvertFirstPass() override;

 private:
  // Converts one byte taken from source; source gives the bytes that follow it (a soft return and
  // an anchor are two bytes). Commands are read only from the document's own lines, not from the
  // text of a header.
  void T602Char(u8 code, ByteView& source, bool commands);
  void Printable(u8 code);
  // After a printable character the rest of its line is text: the bytes that are their own text go
  // out as one run, as each would alone (a blank straight, the others through Printable).
  void ContinueRun(ByteView& source);
  void Toggle(AttributeCode code);
  // The command word up to the first blank and the rest of its line, both bounded.
  void ReadCommand();
  void LineCommand();
  void DotCommand();
  void T602CodeTable();
  void T602HeaderFooter(int kind);
  void T602Picture();

  std::string command_;
  std::string argument_;
  bool newLine_ = true;
  bool anchor_ = false;
  bool softReturn_ = false;
  int leadingBlanks_ = 0;
  // Whether each byte is its own text through runCharset_, the input table it was made for (none
  // beyond ASCII is).
  std::array<bool, 0x100> ownByte_{};
  const CharsetConverter* runCharset_ = nullptr;
  bool ownBytesMade_ = false;
  // The letters beyond ASCII through runCharset_, by byte.
  KeptLetterForms keptLetters_{0x100};
  std::array<u16, 512> units_{};
};

int T602Reader::ConvertFirstPass() {
  DocumentStart = static_cast<u32>(Input.Position());
  progress.ProgressStart(static_cast<int>(DocumentStart), static_cast<int>(std::min<u64>(Input.Size(), 0x7FFFFFFF)),
                         _("First pass T602:"));
  // Without a code-table command the text is in Kamenický, the editor's own code page.
  InputCharset = GetCharsetConverter("kamTOinternal");
  const bool showProgress = Setting().Verbosity > 0;
  while (!Input.AtEnd()) {
    if (showProgress) progress.ProgressUpdate(static_cast<int>(std::min<u64>(Input.Position(), 0x7FFFFFFF)));
    // The memory of the input far behind the walk goes back to the system.
    if (Input.Position() > KeptBehindWalk) InputBytes.Forget(Input.Position() - KeptBehindWalk);
    ObjectDescription[0] = '\0';
    const u8 code = Input.U8();
    T602Char(code, Input, true);
  }
  FinishFirstPass();
  return 1;
}

void T602Reader::Toggle(AttributeCode code) {
  if (AttrFind(Attributes, code) < 0) StartAttribute(*this, code);
  else EndAttribute(*this, code);
}

void T602Reader::T602Char(u8 code, ByteView& source, bool commands) {
  if (code < ' ' && ToggledByByte[code] >= 0) {
    Toggle(static_cast<AttributeCode>(ToggledByByte[code]));
    return;
  }
  const bool lineStart = LineState <= LineStatus::Empty && leadingBlanks_ == 0;
  switch (code) {
    case '\n':
      newLine_ = true;
      if (!softReturn_) HardReturn(*this);
      softReturn_ = false;
      leadingBlanks_ = 0;
      return;
    case '\r': return;
    case ' ':
      if (LineState == LineStatus::HasText) CharacterStr(*this, " ");
      else if (leadingBlanks_ < 0xFFFF) ++leadingBlanks_;
      return;
    case SoftReturnByte:
      // Only before a line feed; elsewhere the byte is a letter of the code page.
      if (source.Peek() != '\n' || source.AtEnd()) break;
      SoftReturn(*this);
      softReturn_ = true;
      return;
    case '@':
      if (!commands || !lineStart) break;
      LineCommand();
      return;
    case '.':
      if (!commands || !lineStart) break;
      DotCommand();
      return;
    case '{':
      // "{#" and "{!" open an anchor: its text stays, the braces go.
      if (anchor_) return;
      if (!source.AtEnd() && (source.Peek() == '#' || source.Peek() == '!')) {
        source.U8();
        anchor_ = true;
        return;
      }
      break;
    case '}':
      if (!anchor_) break;
      anchor_ = false;
      return;
    default: break;
  }
  Printable(code);
  ContinueRun(source);
}

void T602Reader::Printable(u8 code) {
  if (newLine_) {
    const bool centred = LineEnvelope == Envelope::Centred || LineEnvelope == Envelope::CentredLine;
    if (leadingBlanks_ > CentringBlanks && !centred) Justify(*this, 2);
    else if (leadingBlanks_ <= CentringBlanks && LineState <= LineStatus::Empty && centred) Justify(*this, 1);
  }
  if (leadingBlanks_ > 0) CharacterStr(*this, " ");
  // Control bytes without an action of their own write nothing.
  if (code > ' ') CharacterStr(*this, CharToLatex(code, this, InputCharset).Text());
  softReturn_ = false;
  leadingBlanks_ = 0;
  newLine_ = false;
}

void T602Reader::ContinueRun(ByteView& source) {
  if (LineState != LineStatus::HasText) return;
  if (!ownBytesMade_ || runCharset_ != InputCharset) {
    // A code-table command changes the input table within the document.
    for (u16 c = 0; c < 0x80; ++c)
      ownByte_[c] = IsOwnLatexChar(c) && (InputCharset == nullptr || InputCharset->ConvertCode(c) == c);
    ownByte_[' '] = true;
    runCharset_ = InputCharset;
    ownBytesMade_ = true;
    keptLetters_.Forget();
  }
  // Latin text outside a tabbing line (where some accents are set otherwise): own bytes and kept
  // letters go at once, as far as they reach; the byte after them goes its own way.
  if (WantedScript == ScriptLatin && LineEnvelope != Envelope::TabLine) {
    const std::span<const u8> bytes = source.Bytes();
    const std::size_t start = static_cast<std::size_t>(source.Position());
    const std::size_t limit = std::min(bytes.size(), start + units_.size());
    const auto kept = [&](u8 b) {
      const auto internalOf = [&] { return InputCharset != nullptr ? InputCharset->ConvertCode(b) : u16{b}; };
      return keptLetters_.Kept(*this, b, internalOf);
    };
    std::size_t end = start;
    for (; end < limit; ++end) {
      const u8 b = bytes[end];
      if (!ownByte_[b] && (b < 0x80 || b == SoftReturnByte || !kept(b))) break;
      units_[end - start] = b;
    }
    source.Skip(end - start);
    CharacterUnits(*this, std::span<const u16>(units_.data(), end - start), keptLetters_.Forms());
    return;
  }
  // The run is taken straight from the bytes, its end looked up once per byte; a run is written in
  // pieces of at most 256 bytes, as before. A letter beyond ASCII within the line (any such byte but
  // the soft return's) goes out between the pieces as Printable writes it, with the piece after it.
  const std::span<const u8> bytes = source.Bytes();
  bool afterLetter = false;
  CharText letter{nullptr};
  for (;;) {
    const std::size_t start = static_cast<std::size_t>(source.Position());
    const std::size_t limit = std::min(bytes.size(), start + 256);
    std::size_t end = start;
    while (end < limit && ownByte_[bytes[end]]) ++end;
    source.Skip(end - start);
    const std::string_view run(reinterpret_cast<const char*>(bytes.data()) + start, end - start);
    if (afterLetter) CharacterAndRun(*this, letter.Text(), run);
    else CharacterRun(*this, run);
    if (end == limit || bytes[end] < 0x80 || bytes[end] == SoftReturnByte) return;
    letter = CharToLatex(source.U8(), this, InputCharset);
    afterLetter = true;
  }
}

void T602Reader::ReadCommand() {
  command_.clear();
  argument_.clear();
  while (!Input.AtEnd()) {
    const u8 c = Input.Peek();
    if (c == '\n' || c == '\r') break;
    Input.U8();
    if (c == ' ' || c == '\t') break;
    if (command_.size() < MaxCommandWord) command_ += static_cast<char>(c);
  }
  while (!Input.AtEnd()) {
    const u8 c = Input.U8();
    if (c == '\n') break;
    if (c != '\r' && c != '\0' && argument_.size() < MaxCommandLine) argument_ += static_cast<char>(c);
  }
  newLine_ = true;
  leadingBlanks_ = 0;
}

void T602Reader::LineCommand() {
  ReadCommand();
  if (command_ == "CT") T602CodeTable();
  else if (command_ == "FO") T602HeaderFooter(2);
  else if (command_ == "HE") T602HeaderFooter(1);
  else if (command_ == "PA") HardPage(*this);
  else Describe("!@%.16s", command_.c_str());
}

void T602Reader::DotCommand() {
  ReadCommand();
  if (command_ == "PI") {
    T602Picture();
    return;
  }
  // The comment ends its line: the next line's text stays text.
  WriteCommentLines(*this, "." + command_ + " " + argument_);
}

void T602Reader::T602CodeTable() {
  // The argument is a number ("01", "1 " and "1x" are 1; none is 0).
  const long table = std::strtol(std::string(Trimmed(argument_)).c_str(), nullptr, 10);
  if (table == 0) InputCharset = GetCharsetConverter("kamTOinternal");
  else if (table == 1) InputCharset = GetCharsetConverter("cp852TOinternal");
  else if (table == 2) InputCharset = GetCharsetConverter("koi8csTOinternal");
  else InputCharset = nullptr;  // the bytes are taken for internal codes
  Describe("Code table %.8s", argument_.c_str());
}

void T602Reader::T602HeaderFooter(int kind) {
  if (argument_.empty()) return;
  if (!NestingAllowed(*this)) {
    Describe("!%s", kind == 1 ? "Header" : "Footer");
    return;
  }
  HeaderFooterText header(*this, kind, 1);
  // The header's text has flags of its own; the document's go on after it.
  const bool newLine = newLine_, anchor = anchor_, softReturn = softReturn_;
  const int blanks = leadingBlanks_;
  newLine_ = true;
  anchor_ = softReturn_ = false;
  leadingBlanks_ = 0;
  ByteView text{std::string_view(argument_)};
  while (!text.AtEnd()) {
    const u8 c = text.U8();
    if (c == '#') InsertPageNumber(*this);
    else T602Char(c, text, false);
  }
  newLine_ = newLine;
  anchor_ = anchor;
  softReturn_ = softReturn;
  leadingBlanks_ = blanks;
  header.Close();
  Describe("%s", kind == 1 ? "Header" : "Footer");
}

void T602Reader::T602Picture() {
  const std::string_view value = Trimmed(argument_);
  if (value.empty()) return;
  const std::size_t nameEnd = std::min(value.find_first_of(" \t,"), value.size());
  const std::string name(value.substr(0, nameEnd));
  // After the fourth comma, the first digit begins the rotation; a fifth comma ends the search.
  int commas = 0;
  u16 rotation = 0;
  for (std::size_t i = nameEnd; i < value.size(); ++i) {
    const char c = value[i];
    if (c == ',' && ++commas > 4) break;
    if (commas < 4 || c < '0' || c > '9') continue;
    unsigned degrees = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) degrees = (degrees * 10 + (value[i] - '0')) % 360;
    rotation = static_cast<u16>(degrees);
    break;
  }
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.SizeMode = BoxTextWidth;
  box.Placement = BoxInline;
  box.Rotation = rotation;
  IncludeImage(*this, name.c_str(), box);
  Describe("Picture");
}

}  // namespace

std::unique_ptr<DocumentReader> CreateT602Reader(const FormatInfo&) { return std::make_unique<T602Reader>(); }

void RegisterT602Reader() { static ReaderRegistration t602({"T602", CheckT602, CreateT602Reader, T602Order}); }
