#include "equations/MtefReader.h"

#include <bitset>
#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "core/Floats.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "equations/EquationKeywords.h"
#include "equations/FormulaOperands.h"
#include "equations/FormulaPlacement.h"
#include "equations/MtefCheck.h"
#include "equations/MtefTables.h"
#include "equations/MtefTemplates.h"
#include "equations/FormulaConversion.h"
#include "utils/CharClass.h"

namespace {

constexpr u8 FirstLongFormVersion = 5;
// MathType 3.5 and 3.6 write it: one byte a character, untagged rulers, one END after embellishments.
constexpr u8 MathType35Version = 4;
// How much of the input behind the walk stays in memory.
constexpr u64 KeptBehindWalk = 256 * 1024;
constexpr u64 ForgetStretch = 64 * 1024;
constexpr u8 ShortHeaderSize = 5;
constexpr u8 EquationHeaderSize = 28;

// Option bits. A nudge moves a record by a few points; the conversion does not follow it.
constexpr u8 OptionNudge = 0x08;
constexpr u8 OptionLineEmpty = 0x01;
constexpr u8 OptionRuler = 0x02;
constexpr u8 OptionLineSpacing = 0x04;
constexpr u8 OptionCharEmbellished = 0x01;       // MTEF 5
constexpr u8 OptionCharEmbellishedShort = 0x02;  // MTEF 2 and 3
constexpr u8 OptionCharFontPosition8 = 0x04;
constexpr u8 OptionCharFontPosition16 = 0x10;
constexpr u8 OptionCharNoCode = 0x20;
constexpr u8 OptionColorCmyk = 0x01;
constexpr u8 OptionColorName = 0x04;

// The typefaces of MTEF 2 and 4 characters, 128 + the style. The text, function, variable, vector
// and number styles hold the letters, digits and signs of a text font; a fence's glyph is drawn by
// its template already, and an alignment mark prints nothing.
constexpr u8 TextTypeface = 0x81;
constexpr u8 FunctionTypeface = 0x82;
constexpr u8 VariableTypeface = 0x83;
constexpr u8 VectorTypeface = 0x87;
constexpr u8 NumberTypeface = 0x88;
constexpr u8 FenceGlyphTypeface = 0x96;
constexpr u8 MarkTypeface = 0x97;
constexpr u8 SpaceTypeface = 0x98;
constexpr u8 MacintoshPlatform = 0;

// The characters of MathType's own spaces.
constexpr u16 FirstMtefSpace = 0xEB00;
constexpr const char* MtefSpaces[] = {" ", "", "$\\, $", " ", "$\\; $", "$\\quad $", " ", " ", "$\\kern 1pt $"};

// Each field of a 2-bit array of partition lines: k's field is bits 2(k mod 4) of byte k / 4.
std::bitset<256> PartitionLines(ByteView lines, int count) {
  std::bitset<256> set;
  for (int k = 0; k <= count; ++k) {
    const u8 byte = lines.Sub(static_cast<u64>(k / 4), 1).U8();
    if (((byte >> (2 * (k % 4))) & 3) != 0) set.set(static_cast<std::size_t>(k));
  }
  return set;
}

bool Contains(const char* text, char c) { return std::strchr(text, c) != nullptr; }

// Letters in the function typeface spell the names of functions.
constexpr std::size_t LongestFunctionName = 16;
// Scripts longer than this go on in a group of their own (checking a group costs its length).
constexpr std::size_t LongestScriptGroup = 64;
constexpr std::string_view TexFunctions[] = {"arccos", "arcsin", "arctan", "arg", "cos",    "cosh",   "cot", "coth",
                                             "csc",    "deg",    "det",    "dim", "exp",    "gcd",    "hom", "inf",
                                             "ker",    "lg",     "lim",    "ln",  "liminf", "limsup", "log", "max",
                                             "min",    "Pr",     "sec",    "sin", "sinh",   "sup",    "tan", "tanh"};

// The LaTeX of a function name: TeX's own command where it has one, else upright letters.
std::string FunctionForm(std::string_view name) {
  for (std::string_view known : TexFunctions)
    if (known == name) return "\\" + std::string(name) + ' ';
  return "{\\rm " + std::string(name) + '}';
}


// Whether the character at is a brace of the document: a brace the conversion escaped ("\}").
bool EscapedBrace(std::string_view text, std::size_t at) {
  return at > 0 && text[at - 1] == '\\' && (text[at] == '{' || text[at] == '}');
}

// Where the group that the text ends with opens; npos when the text ends with no group.
std::size_t GroupStart(std::string_view text) {
  if (text.empty() || text.back() != '}' || EscapedBrace(text, text.size() - 1)) return std::string_view::npos;
  int depth = 0;
  for (std::size_t at = text.size(); at-- > 0;) {
    if (EscapedBrace(text, at)) continue;
    if (text[at] == '}') ++depth;
    if (text[at] == '{' && --depth == 0) return at;
  }
  return std::string_view::npos;
}

// Whether the text ends with a script: a group or a character after "_" or "^".
bool EndsWithScript(std::string_view text) {
  if (text.empty()) return false;
  const std::size_t at = text.back() == '}' ? GroupStart(text) : text.size() - 1;
  return at != std::string_view::npos && at > 0 && (text[at - 1] == '_' || text[at - 1] == '^');
}

}  // namespace

int MtefReader::ConvertFirstPass() { return FirstPassMtef(); }

void MtefReader::Warn(const char* kind, const char* format, ...) {
  if (MessageOut == nullptr || !ShowMessageOfKind(kind)) return;
  progress.ProgressEnd();
  va_list args;
  va_start(args, format);
  PutMessageV(MessageOut, format, args);
  va_end(args);
}

u16 MtefReader::ReadMtefNumber() {
  const u8 value = Input.U8();
  return value == 0xFF ? Input.LE16() : value;
}

void MtefReader::SkipName() {
  const std::span<const u8> rest = Input.Rest().Bytes();
  const void* end = std::memchr(rest.data(), 0, rest.size());
  Input.Skip(end != nullptr ? static_cast<u64>(static_cast<const u8*>(end) - rest.data()) + 1 : rest.size() + 1);
}

void MtefReader::ReadMtefNudge(u8 options) {
  nudgeY_ = 0;
  if ((options & OptionNudge) == 0) return;
  const u8 dx = Input.U8();
  const u8 dy = Input.U8();
  if (dx == 128 && dy == 128) {
    Input.Skip(2);
    nudgeY_ = static_cast<i16>(Input.LE16());
  } else {
    nudgeY_ = dy - 128;
  }
}

// A count and that many dimensions: nibbles, high one first, each dimension ending with 15.
void MtefReader::SkipMtefDimensions() {
  const u8 count = Input.U8();
  int left = 0;
  u8 byte = 0;
  for (int i = 0; i < count && !Input.Failed(); ++i) {
    for (;;) {
      if (left == 0) {
        byte = Input.U8();
        left = 2;
        if (Input.Failed()) return;
      }
      const u8 nibble = left == 2 ? byte >> 4 : byte & 0x0F;
      --left;
      if (nibble == 0x0F) break;
    }
  }
}

bool MtefReader::ReadLineFields(u8 options) {
  ReadMtefNudge(options);
  if ((options & OptionLineSpacing) != 0) {
    Input.Skip(longForm_ ? 2 : 1);
    // Equation Editor never spaces a line; whether MathType 3 gives the spacing a byte or a word,
    // no equation of its has shown.
    if (!longForm_) {
      Warn(N_("MTEF line spacing"),
           _("\nWarning: An MTEF %u line gives its spacing, read as one byte; if it is a word, the records after it "
             "are misread."),
           MtefVersion);
    }
  }
  if ((options & OptionLineEmpty) != 0) return false;
  if ((options & OptionRuler) != 0) ReadRuler();
  return true;
}

bool MtefReader::ReadCharFields(u8 options, u8& typeface, u16& code) {
  ReadMtefNudge(options);
  typeface = Input.U8();
  if (!longForm_) {
    code = byteCharacters_ ? static_cast<u16>(typeface << 8 | Input.U8()) : Input.LE16();
    return (options & OptionCharEmbellishedShort) != 0;
  }
  // Without a code of its own the character is known only by its place in the font.
  const bool hasCode = (options & OptionCharNoCode) == 0;
  code = hasCode ? Input.LE16() : 0;
  if ((options & OptionCharFontPosition8) != 0) {
    const u8 position = Input.U8();
    if (!hasCode) code = position;
  }
  if ((options & OptionCharFontPosition16) != 0) {
    const u16 position = Input.LE16();
    if (!hasCode) code = position;
  }
  return (options & OptionCharEmbellished) != 0;
}

bool MtefReader::ByteCharacter(u8 typeface, u16& code, CharsetConverter*& charset) const {
  const u8 byte = code & 0xFF;
  switch (typeface) {
    case TextTypeface:
    case FunctionTypeface:
    case VariableTypeface:
    case VectorTypeface:
    case NumberTypeface:
      code = byte;
      charset = textFont_;
      return true;
    case FenceGlyphTypeface:
    case MarkTypeface: return false;
    case SpaceTypeface: code = static_cast<u16>(FirstMtefSpace + byte); return true;
    // The Greek, symbol and MT Extra typefaces, and any other: their pages of the table.
    default: return true;
  }
}

void MtefReader::ReadTmplFields(u8 options, u8& selector, u16& variation) {
  ReadMtefNudge(options);
  selector = Input.U8();
  variation = Input.U8();
  if ((variation & 0x80) != 0) variation = static_cast<u16>((variation & 0x7F) | Input.U8() << 8);
  Input.Skip(1);  // the template's own options
}

void MtefReader::ReadPileFields(u8 options, u8& alignment) {
  ReadMtefNudge(options);
  alignment = Input.U8();
  Input.Skip(1);  // vertical alignment
  if ((options & OptionRuler) != 0) ReadRuler();
}

void MtefReader::ReadMtefProperty(u8 tag) {
  switch (tag) {
    case TagRuler: Input.Skip(3 * u64{Input.U8()}); break;
    case TagFontStyle:
      if (longForm_) {
        ReadMtefNumber();
        Input.Skip(1);
      } else {
        Input.Skip(2);
        SkipName();
      }
      break;
    case TagSize: {
      const u8 first = Input.U8();
      Input.Skip(first == 101 ? 2 : first == 100 ? 3 : 1);
      break;
    }
    case TagColor:
      if (longForm_) ReadMtefNumber();
      break;
    case TagColorDef:
      if (longForm_) {
        const u8 options = Input.U8();
        Input.Skip((options & OptionColorCmyk) != 0 ? 8 : 6);
        if ((options & OptionColorName) != 0) SkipName();
      }
      break;
    case TagFontDef:
      if (longForm_) {
        ReadMtefNumber();
      } else {
        Input.Skip(1);
      }
      SkipName();
      break;
    case TagEqnPrefs: {
      Input.Skip(1);
      SkipMtefDimensions();
      SkipMtefDimensions();
      // Each style: a font, and its character style unless the font is 0.
      const u8 styles = Input.U8();
      for (int i = 0; i < styles && !Input.Failed(); ++i)
        if (Input.U8() != 0) Input.Skip(1);
      break;
    }
    case TagEncodingDef: SkipName(); break;
    default:
      if (longForm_ && tag >= FirstTagWithLength) Input.Skip(ReadMtefNumber());
      break;
  }
}

// The ruler that a line or pile announces is read only when it is one: read as any record, a chain
// of lines each announcing a ruler would nest without bound. MTEF 4 gives it no tag.
void MtefReader::ReadRuler() {
  if (MtefVersion == MathType35Version) {
    ReadMtefProperty(TagRuler);
    return;
  }
  const u8 tagByte = Input.Peek();
  if ((longForm_ ? tagByte : tagByte & 0x0F) != TagRuler || Input.AtEnd()) return;
  Input.U8();
  ReadMtefProperty(TagRuler);
}

bool MtefReader::EnterList() {
  if (depth_ < MtefNestingLimit) {
    // A size chosen inside a list ends with it.
    outerScriptSizes_[static_cast<std::size_t>(depth_)] = scriptSize_;
    scriptSize_ = false;
    ++depth_;
    return true;
  }
  ++ThisRun().CorruptedObjectCount;
  Warn(N_("MTEF nesting"), _("\nWarning: MTEF records nested deeper than %d levels are skipped."), MtefNestingLimit);
  SkipList();
  return false;
}

void MtefReader::LeaveList() {
  --depth_;
  scriptSize_ = outerScriptSizes_[static_cast<std::size_t>(depth_)];
}

// Walks over a list and everything in it without converting and without recursion: one bit for
// each list still open, telling whether it holds an MTEF 3 character's embellishments, is all it
// keeps.
void MtefReader::SkipList() {
  std::vector<bool> open{false};
  while (!open.empty() && !Input.AtEnd() && !Input.Failed()) {
    const u8 tagByte = Input.U8();
    const u8 tag = longForm_ ? tagByte : tagByte & 0x0F;
    const u8 options = tag <= TagEmbell && tag != TagEnd ? (longForm_ ? Input.U8() : tagByte >> 4) : 0;
    u8 byte = 0;
    u16 word = 0;
    switch (tag) {
      case TagEnd:
        if (open.back()) CloseEmbellishments();
        open.pop_back();
        break;
      case TagLine:
        if (ReadLineFields(options)) open.push_back(false);
        break;
      case TagChar:
        if (ReadCharFields(options, byte, word)) open.push_back(secondEmbellEnd_);
        break;
      case TagTmpl:
        ReadTmplFields(options, byte, word);
        open.push_back(false);
        break;
      case TagPile:
        ReadPileFields(options, byte);
        open.push_back(false);
        break;
      case TagMatrix: {
        ReadMtefNudge(options);
        Input.Skip(3);
        const u8 rows = Input.U8();
        const u8 columns = Input.U8();
        Input.Skip((rows + 4) / 4 + (columns + 4) / 4);
        open.push_back(false);
        break;
      }
      case TagEmbell:
        ReadMtefNudge(options);
        Input.Skip(1);
        break;
      default: ReadMtefProperty(tag); break;
    }
  }
}

u8 MtefReader::ReadMtefRecord() {
  // The records behind the walk are not read again: their memory goes back to the system, a
  // stretch at a time.
  if (Input.Position() > forgotten_ + KeptBehindWalk + ForgetStretch) {
    forgotten_ = Input.Position() - KeptBehindWalk;
    InputBytes.Forget(forgotten_);
  }
  ObjectDescription[0] = '\0';
  const u8 tagByte = Input.U8();
  if (Input.Failed()) return TagEnd;
  const u8 tag = longForm_ ? tagByte : tagByte & 0x0F;
  u8 options = longForm_ ? 0 : static_cast<u8>(tagByte >> 4);
  if (longForm_ && tag >= TagLine && tag <= TagEmbell) options = Input.U8();
  switch (tag) {
    case TagEnd: Describe("END"); break;
    case TagLine: ReadMtefLine(options); break;
    case TagChar: ReadMtefChar(options); break;
    case TagTmpl: ReadMtefTmpl(options); break;
    case TagPile: ReadMtefPile(options); break;
    case TagMatrix: ReadMtefMatrix(options); break;
    case TagEmbell: ReadMtefEmbell(options); break;
    case TagRuler:
      ReadMtefProperty(tag);
      Describe("!RULER");
      break;
    case TagFontStyle:
      ReadMtefProperty(tag);
      Describe("!FONT_STYLE");
      break;
    case TagFontDef:
      ReadMtefProperty(tag);
      Describe("FONT_DEF");
      break;
    case TagEqnPrefs:
      ReadMtefProperty(tag);
      Describe("EQN_PREFS");
      break;
    case TagEncodingDef:
      ReadMtefProperty(tag);
      Describe("ENCODING_DEF");
      break;
    default: {
      static constexpr const char* SizeNames[] = {"SIZE", "FULL", "SUB", "SUB2", "SYM", "SUBSYM", "COLOR", "COLOR_DEF"};
      ReadMtefProperty(tag);
      if (tag >= TagSize && tag <= TagColorDef) Describe("%s", SizeNames[tag - TagSize]);
      if (tag > TagSize && tag <= TagSubSym) scriptSize_ = tag == TagSub || tag == TagSub2 || tag == TagSubSym;
      break;
    }
  }
  if (LogStream != nullptr) {
    std::fprintf(LogStream, "\n%*sEQ Object #0x%X", 2 * depth_, "", tagByte);
    if (ObjectDescription[0] != '\0') std::fprintf(LogStream, " [%s]", ObjectDescription);
    std::fprintf(LogStream, " 0x%lX", static_cast<unsigned long>(Input.Position()));
  }
  ObjectPosition = static_cast<u32>(Input.Position());
  return tag;
}

u8 MtefReader::ReadContentRecord() {
  for (;;) {
    const u8 tag = ReadMtefRecord();
    if (tag <= TagEmbell || Input.AtEnd()) return tag;
  }
}

void MtefReader::ReadObjectList() {
  while (!Input.AtEnd()) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(Input.Position()));
    if (ReadMtefRecord() == TagEnd) break;
  }
}

void MtefReader::ReadMtefLine(u8 options) {
  const int number = ThisRun().MtefLineCount++;
  if (!ReadLineFields(options)) {
    Describe("LINE{}");
    return;
  }
  if (LogStream != nullptr) std::fprintf(LogStream, "\n%*s[LINE #%d]", 2 * depth_, "", number);
  if (!EnterList()) return;
  ReadObjectList();
  LeaveList();
  Describe("~LINE #%d", number);
}

std::string MtefReader::CharacterText(u16 code, CharsetConverter* charset) {
  // MathType fills empty scripts with no-break spaces, which the Unicode table leaves unmapped.
  constexpr u16 NoBreakSpace = 0xA0;
  if (code == NoBreakSpace && !byteCharacters_) return "~";
  const u16 internal = charset != nullptr ? charset->ConvertCode(code) : code;
  // In a formula the hyphen is a minus sign, which the text's hyphen form is not.
  if (internal == '-') return "- ";
  const bool space = code >= FirstMtefSpace && code < FirstMtefSpace + std::size(MtefSpaces);
  // A byte of a typeface that the table lacks (a typeface or a code unknown here) is a character
  // the equation meant: counted, unlike a byte outside a document's code page.
  if (internal == 0 && !space && byteCharacters_) ++ThisRun().UnconvertedCharCount;
  // A raw letter of the output code page is text, which TeX refuses in math (an accented one): a
  // formula's characters take their LaTeX forms, which have math forms.
  const OutputCodePageScope plainLatex(NoOutputCodePage);
  const CharText latex = space ? CharText("") : CharToLatex(code, this, charset);
  const char* form = space ? MtefSpaces[code - FirstMtefSpace] : latex.Text();
  // Most characters of a formula are letters and signs that math mode takes as they are; only a
  // command or a math shift is made over for it.
  if (!Contains(form, '\\') && !Contains(form, '$')) return form;
  // The same few signs come again and again; their math form is made once, unless making it
  // marked a package used (which must happen on the spot) or depends on the Cyrillic page.
  const bool cyrillic = (code >> 8) == CyrillicCharset;
  if (!cyrillic) {
    const auto known = mathForms_.find(form);
    if (known != mathForms_.end()) return known->second;
  }
  const PackageStates packages = ThisRun().PackageFlags;
  DynString text(form);
  TextToMath(text, code >> 8);
  if (!cyrillic && ThisRun().PackageFlags == packages) mathForms_.emplace(form, text.Text());
  return text.Text();
}

void MtefReader::AppendScriptCharacter(u16 code, CharsetConverter* charset, char mark) {
  const bool follows = !scriptGroup_.empty() && EquationText.ends_with(scriptGroup_);
  if (follows && scriptGroup_[0] == mark && scriptGroup_.size() < LongestScriptGroup) {
    EquationText.pop_back();
    scriptGroup_.pop_back();
  } else {
    // A script right after another takes an empty base, so that TeX sees no double script.
    if (follows) EquationText += "{}";
    scriptGroup_ = {mark, '{'};
    EquationText += scriptGroup_;
  }
  const std::string text = CharacterText(code, charset);
  EquationText += text;
  EquationText += '}';
  scriptGroup_ += text;
  scriptGroup_ += '}';
}

void MtefReader::AppendFunctionLetter(char letter) {
  const bool continues = functionStart_ <= EquationText.size() && functionName_.size() < LongestFunctionName &&
                         std::string_view(EquationText).substr(functionStart_) == functionForm_;
  if (!continues) {
    functionName_.clear();
    functionStart_ = EquationText.size();
  }
  functionName_ += letter;
  functionForm_ = FunctionForm(functionName_);
  EquationText.resize(functionStart_);
  EquationText += functionForm_;
}

void MtefReader::ReadMtefChar(u8 options) {
  u8 typeface = 0;
  u16 code = 0;
  const bool embellished = ReadCharFields(options, typeface, code);
  if (Input.Failed()) return;
  const u16 stored = code;
  CharsetConverter* charset = InputCharset;
  // A character that prints nothing (a fence's glyph, a mark) may still carry embellishments.
  if (!byteCharacters_ || ByteCharacter(typeface, code, charset)) {
    if (typeface == FunctionTypeface && code < 0x80 && IsAlpha(code)) {
      AppendFunctionLetter(static_cast<char>(code));
    } else if (scriptSize_ && nudgeY_ != 0 && !embellished) {
      // MTEF 3 writes some scripts as characters of script size moved up or down.
      AppendScriptCharacter(code, charset, nudgeY_ < 0 ? '^' : '_');
    } else {
      EquationText += CharacterText(code, charset);
    }
  }
  if (embellished && EnterList()) {
    ReadObjectList();
    LeaveList();
    if (secondEmbellEnd_) CloseEmbellishments();
  }
  const int shown = stored & 0xFF;
  Describe("CHAR %d:0x%X %c", typeface, stored, shown >= 0x20 && shown < 0x7F ? shown : '.');
}

void MtefReader::CloseEmbellishments() {
  // Equation Editor closes the embellishments of a character with a second END; another writer's
  // list without it leaves the reading in doubt.
  if (Input.AtEnd()) return;
  if (Input.Peek() == TagEnd) {
    Input.U8();
    return;
  }
  Warn(N_("MTEF embellishments end"),
       _("\nWarning: The embellishments of an MTEF %u character end with one END, not two; the records after "
         "them may be misread."),
       MtefVersion);
}

void MtefReader::TakeOperandZero(std::string& head, const char* formulaTemplate, std::string& operand) {
  if (!TemplateUses(formulaTemplate, '0')) return;
  while (!head.empty() && IsSpace(static_cast<unsigned char>(head.back()))) head.pop_back();
  // What a script follows is the script of the one before (two subscripts in a row): it stays
  // where it is, and the new script stands on an empty base, which TeX takes as no double script.
  const bool script = std::strstr(formulaTemplate, "0_") != nullptr || std::strstr(formulaTemplate, "0^") != nullptr;
  if (script && EndsWithScript(head)) {
    operand = "{}";
    return;
  }
  // A group holding a brace of the document ("{\rm \}}", a set's closing brace) is the operand
  // whole: the operand scanner would pair the document's brace and leave a group open.
  const std::size_t groupStart = GroupStart(head);
  if (groupStart != std::string::npos) {
    const std::string_view group = std::string_view(head).substr(groupStart);
    if (group.find("\\{") != std::string_view::npos || group.find("\\}") != std::string_view::npos) {
      operand = group;
      head.resize(groupStart);
      return;
    }
  }
  const bool group = !head.empty() && head.back() == '}';
  TakePrecedingOperand(head, operand, budget_);
  if (group && (operand.empty() || operand.back() != '}')) {
    // The scanner gives a group without its braces; here the group is the argument of what the
    // equation wrote before it (the accent of "\tilde{x}"), and the two stay one operand.
    std::size_t word = head.size();
    while (word > 0 && IsAlpha(static_cast<unsigned char>(head[word - 1]))) --word;
    if (word > 0 && word < head.size() && head[word - 1] == '\\')
      --word;
    else
      word = head.size();
    operand = head.substr(word) + '{' + operand + '}';
    head.resize(word);
    return;
  }
  // An accent over "xy" covers only the "y".
  if (operand.size() > 1 && operand[0] != '{' && operand[0] != '\\') {
    head.append(operand, 0, operand.size() - 1);
    operand.erase(0, operand.size() - 1);
  }
}

void MtefReader::ReadMtefEmbell(u8 options) {
  ReadMtefNudge(options);
  const u8 number = Input.U8();
  if (Input.Failed()) return;
  Describe("EMBELL %u", number);
  const char* formulaTemplate = MtefEmbellTemplate(number);
  if (formulaTemplate == nullptr) {
    Warn(N_("unknown MTEF embellishment"), _("\nWarning: Unknown embellishment=%u!"), number);
    return;
  }
  if (*formulaTemplate == '\0') return;
  std::string head = std::move(EquationText);
  EquationText.clear();
  std::string operand;
  TakeOperandZero(head, formulaTemplate, operand);
  FormulaOperands operands;
  operands.slots[0] = operand.c_str();
  ExpandTemplateBefore(*this, head, "", formulaTemplate, "", operands);
  EquationText = std::move(head);
}

void MtefReader::ReadMtefTmpl(u8 options) {
  u8 selector = 0;
  u16 variation = 0;
  ReadTmplFields(options, selector, variation);
  if (Input.Failed()) return;
  std::string formulaTemplate;
  const bool known = MtefTemplate(selector, variation, MtefVersion, formulaTemplate);
  // An unknown template still has its slots: they are written one after another, so that they
  // neither vanish nor end the list around the template.
  if (!known) {
    Warn(N_("unknown MTEF template"), _("\nWarning: Unknown MTEF template Selector=%u Variation=%d!"), selector,
         variation);
  }
  std::string head = std::move(EquationText);
  EquationText.clear();
  if (LogStream != nullptr) std::fprintf(LogStream, "\n%*s[TMPL %d,%u]", 2 * depth_, "", selector, variation);
  if (!EnterList()) {
    EquationText = std::move(head);
    return;
  }
  FormulaOperands operands;
  std::string operand;
  if (known) {
    TakeOperandZero(head, formulaTemplate.c_str(), operand);
    operands.slots[0] = operand.c_str();
  }
  std::string rest;
  for (int slot = 1; !Input.AtEnd(); ++slot) {
    if (ReadContentRecord() == TagEnd) break;
    if (known && slot <= 4 && Contains(formulaTemplate.c_str(), static_cast<char>('0' + slot))) {
      operands.slots[slot] = EquationText.c_str();
    } else {
      rest += EquationText;
    }
    EquationText.clear();
  }
  LeaveList();
  if (known && Contains(formulaTemplate.c_str(), '!')) rest.clear();
  ExpandTemplateBefore(*this, head, rest, known ? formulaTemplate.c_str() : nullptr, "", operands);
  EquationText = std::move(head);
  Describe("~TMPL %d,%d", selector, variation);
}

void MtefReader::ReadMtefPile(u8 options) {
  u8 alignment = 0;
  ReadPileFields(options, alignment);
  // At the top of the equation the lines of a pile are the equation's lines.
  if (depth_ == 0 || Input.Failed()) {
    Describe("!PILE");
    return;
  }
  std::string head = std::move(EquationText);
  EquationText.clear();
  if (!EnterList()) {
    EquationText = std::move(head);
    return;
  }
  head += alignment == 1 ? "{\\begin{array}{l}" : alignment == 3 ? "{\\begin{array}{r}" : "{\\begin{array}{c}";
  bool firstLine = true;
  while (!Input.AtEnd()) {
    const u8 tag = ReadMtefRecord();
    if (tag == TagEnd) break;
    if (tag != TagLine) continue;
    if (!firstLine) head += " \\\\ ";
    firstLine = false;
    head += EquationText;
    EquationText.clear();
  }
  LeaveList();
  head += EquationText;
  head += "\\end{array}}";
  EquationText = std::move(head);
  Describe("PILE");
}

void MtefReader::ReadMtefMatrix(u8 options) {
  ReadMtefNudge(options);
  Input.Skip(1);  // vertical alignment
  const u8 justification = Input.U8();
  Input.Skip(1);  // vertical justification
  const u8 rows = Input.U8();
  const u8 columns = Input.U8();
  const ByteView rowBytes = Input.Rest();
  Input.Skip((rows + 4) / 4);
  const ByteView columnBytes = Input.Rest();
  Input.Skip((columns + 4) / 4);
  if (Input.Failed() || rows == 0 || columns == 0) {
    Describe("!MATRIX");
    return;
  }
  if (LogStream != nullptr) std::fprintf(LogStream, "\n%*s[MATRIX %dx%d]", 2 * depth_, "", columns, rows);
  if (!EnterList()) return;
  const std::bitset<256> rowLines = PartitionLines(rowBytes, rows);
  const std::bitset<256> columnLines = PartitionLines(columnBytes, columns);
  const char letter = justification == 0 ? 'l' : justification == 2 ? 'r' : 'c';
  EquationText += "\\begin{array}{";
  for (int k = 0; k < columns; ++k) {
    if (columnLines[static_cast<std::size_t>(k)]) EquationText += '|';
    EquationText += letter;
  }
  if (columnLines[columns]) EquationText += '|';
  EquationText += '}';
  if (rowLines[0]) EquationText += "\\hline ";
  for (int row = 0; row < rows && !Input.AtEnd(); ++row) {
    for (int column = 0; column < columns && !Input.AtEnd(); ++column) {
      if (column > 0) EquationText += " & ";
      for (u8 tag = TagChar; tag != TagEnd && tag != TagLine && !Input.AtEnd();) tag = ReadMtefRecord();
    }
    if (rowLines[static_cast<std::size_t>(row) + 1]) {
      EquationText += "\\\\ \\hline ";
    } else if (row + 1 < rows) {
      EquationText += " \\\\ ";
    }
  }
  EquationText += "\\end{array}";
  LeaveList();
  ReadMtefRecord();  // the matrix's END
  Describe("~MATRIX");
}

// Accented letters came through TextToMath as accent keywords: they become math accents over the
// operand that follows them.
void MtefReader::ExpandAccentKeywords(std::string& text) {
  for (int entry = 1; entry <= 9; ++entry) {
    const EquationKeyword& keyword = EquationKeywordTable[static_cast<std::size_t>(entry)];
    std::string head;
    FormulaRest rest(text);
    while (SplitAtKeyword(head, rest, keyword.keyword)) {
      FormulaOperands operands;
      std::string operand;
      if (Contains(keyword.formulaTemplate, '1')) TakeOperand(rest, operand, budget_);
      operands.slots[1] = operand.c_str();
      if (keyword.formulaTemplate[0] == '\\' || keyword.formulaTemplate[0] == '{') {
        while (!head.empty() && IsSpace(static_cast<unsigned char>(head.back()))) head.pop_back();
      }
      rest.TrimFront();
      ExpandTemplate(*this, head, rest, keyword.formulaTemplate, keyword.keyword, operands);
    }
    head += rest.View();
    text = std::move(head);
  }
}

void MtefReader::EndEquationLine() {
  // A function name spelled on goes on in the same line only.
  functionStart_ = std::string::npos;
  if (TextStream == nullptr || box_.Placement == BoxInline || LineEnvelope == Envelope::TableRow) {
    // Inline, the lines make one array whose columns depend on all of them.
    heldLines_ += EquationText;
  } else {
    if (!display_) display_.emplace(*this, box_, true);
    PutEquationLine(EquationText);
  }
  EquationText.clear();
}

void MtefReader::PutEquationLine(std::string& text) {
  int balance = 0;
  int lowest = 0;
  // Braces of one line that balance only with another's would hold a line break of the display.
  if (CountFormulaBraces(text.c_str(), balance, lowest)) {
    if (!std::exchange(bracesWarned_, true)) {
      DynString formula(text.c_str());
      FixFormulaBraces(*this, formula, balance, lowest);
      text = formula.Text();
    } else {
      BalanceFormulaBraces(text, balance, lowest);
    }
  }
  if (Contains(text.c_str(), '\002')) ExpandAccentKeywords(text);
  display_->Put(text);
}

int MtefReader::FirstPassMtef() {
  // A reader forced onto the copy of an "Equation Native" stream that detection did not take (a cut
  // one) starts after the stream's 28-byte header; no MTEF data starts so.
  if (Input.Rest().LE16() == EquationHeaderSize) Input.Skip(EquationHeaderSize);
  const u64 start = Input.Position();
  DocumentStart = static_cast<u32>(start);
  progress.ProgressStart(static_cast<int>(start), static_cast<int>(Input.Size()), _("First pass MTEF:"));
  // Operand scans may look at each byte of the equation many times over, never without end.
  budget_ = ScanBudget{256LL * static_cast<long long>(Input.Size() + 1)};
  EquationText.clear();
  heldLines_.clear();
  mathForms_.clear();
  forgotten_ = 0;
  depth_ = 0;
  InitBoxDescriptor(box_);
  box_.Placement = 0;
  box_.SizeMode = BoxGivenWidth;
  box_.ContentKind = 0;
  box_.CaptionLength = 0;
  MtefVersion = Input.U8();
  const u8 platform = Input.U8();
  longForm_ = MtefVersion >= FirstLongFormVersion;
  byteCharacters_ = MtefVersion <= 2 || MtefVersion == MathType35Version;
  secondEmbellEnd_ = MtefVersion <= 3;
  InputCharset = GetCharsetConverter(byteCharacters_ ? "mtef2TOinternal" : "unicodeTOinternal");
  textFont_ = GetCharsetConverter(platform == MacintoshPlatform ? "MacRomanTOinternal" : "cp1252TOinternal");
  Input.Seek(start + ShortHeaderSize);
  if (longForm_) {
    SkipName();     // the key of the program that wrote the equation
    Input.Skip(1);  // the equation's options
  }

  bool afterLine = false;
  while (!Input.AtEnd() && !Input.Failed()) {
    if (Setting().Verbosity > 0) progress.ProgressUpdate(static_cast<int>(Input.Position()));
    // In MTEF 2 and 3 a line's options share its tag's byte: a line moved, spaced or given a ruler
    // by MathType 3 is a line of the equation all the same.
    const u8 tag = longForm_ ? Input.Peek() : Input.Peek() & 0x0F;
    if (tag == TagLine && afterLine) {
      EndEquationLine();
      EquationText += " \\nonumber \\\\ ";
    }
    if (tag == TagLine) {
      afterLine = true;
    } else if (tag != TagFull) {
      afterLine = false;
    }
    ReadMtefRecord();
  }
  if (Input.Failed()) {
    ++ThisRun().CorruptedObjectCount;
    Warn(N_("MTEF data cut"), _("\nWarning: The MTEF equation ends inside a record; what came before it is kept."));
  }

  if (display_) {
    PutEquationLine(EquationText);
    display_->Finish();
    display_.reset();
  } else if (!heldLines_.empty() || !EquationText.empty()) {
    heldLines_ += EquationText;
    DynString formula(heldLines_.c_str());
    int balance = 0;
    int lowest = 0;
    FixFormulaBraces(*this, formula, balance, lowest);
    EquationText = formula.Text();
    if (Contains(EquationText.c_str(), '\002')) ExpandAccentKeywords(EquationText);
    PutFormula(*this, EquationText.c_str(), box_);
  }
  FinishFirstPass();
  return 1;
}

std::unique_ptr<DocumentReader> CreateMtefReader(const FormatInfo&) { return std::make_unique<MtefReader>(); }

void RegisterMtefReader() {
  static CharsetTable16 symbol("symbolTOinternal", static_cast<u16>(std::size(symbolTOinternalTable)),
                               symbolTOinternalTable);
  static CharsetTable16 wingdings("WingdingsTOinternal", static_cast<u16>(std::size(WingdingsTOinternalTable)),
                                  WingdingsTOinternalTable);
  static CharsetPagedTable16 mtef2("mtef2TOinternal", mtef2TOinternalPageCount, mtef2TOinternalPages);
  static ReaderRegistration mtef({"MTEF", CheckMtef, CreateMtefReader, MtefOrder});
}
