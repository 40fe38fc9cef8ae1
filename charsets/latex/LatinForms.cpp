// The rules of the codes 0x01-0x316 by block: the output code page's byte first, then the control
// codes, ASCII, the letters, the phonetic symbols, box drawing, the symbols and mathematics.
#include "charsets/latex/LatinForms.h"

#include <array>

#include "charsets/latex/CharToLatex.h"
#include "charsets/InternalChar.h"
#include "charsets/latex/LatinFormTables.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {

// The byte of a letter or sign in the output code page, for the codes that the page serves.
const char* OutputCodePageForm(u16 code) {
  if (code > LatinByteLastCode || LatinBytePages[code] == 0) return nullptr;
  const u16 outputPage = ThisRun().OutputCodePage;
  for (int page = 0; page < LatinByteCodePageCount; ++page) {
    if (LatinByteCodePages[page] != outputPage) continue;
    if ((LatinBytePages[code] >> page & 1) == 0) return nullptr;
    for (const LatinOwnByte& own : LatinOwnBytes)
      if (own.page == outputPage && own.code == code) return own.text;
    return OutputCodePageText(code);
  }
  return nullptr;
}

// The fourteen ASCII characters that TeX reads as commands or sets otherwise, as LaTeX writes them
// in text. The hyphen stays a text hyphen, where a line may break, and "-{}" keeps two of them from
// joining into a dash.
const char* EscapedTexChar(u16 code) {
  switch (code) {
    case '#': return "\\#";
    case '$': return "\\$";
    case '%': return "\\%";
    case '&': return "\\&";
    case '-': return "-{}";
    case '<': return "$<$";
    case '>': return "$>$";
    case '\\': return "$\\tt\\backslash$";
    case '^': return "\\^{}";
    case '_': return "\\_";
    case '{': return "\\{";
    case '|': return "$|$";
    case '}': return "\\}";
    case '~': return "\\~{}";
    default: return nullptr;
  }
}

// Every printable ASCII character as a text of its own, at index 2 * code.
constexpr auto AsciiTexts = [] {
  std::array<char, 2 * 0x80> texts{};
  for (int code = 0x20; code < 0x7F; ++code) texts[2 * code] = static_cast<char>(code);
  return texts;
}();

const char* AsciiForm(u16 code, const DocumentReader& reader) {
  // The grave accent command \` sets a tab inside tabbing.
  if (code == '`') return InTabbing(reader) ? "\\a`{}" : "`";
  if (Setting().TexCharsMode == 0) {
    if (const char* escaped = EscapedTexChar(code)) return escaped;
    // Babel's German, Polish, Russian, Spanish, Dutch and other languages make '"' start a shorthand
    // ("a is \"a, "s is \ss): the sign by its position in the font, which no shorthand reads.
    if (code == '"') return "\\char34{}";
  }
  return &AsciiTexts[2 * code];
}

// A control code as caret notation: "\^{}" and the character code + 0x40, escaped for TeX.
constexpr auto ControlTexts = [] {
  std::array<std::array<char, 6>, 0x20> texts{};
  for (int code = 0; code < 0x20; ++code) texts[code] = {'\\', '^', '{', '}', static_cast<char>(code + 0x40), '\0'};
  return texts;
}();

const char* ControlForm(u16 code) {
  switch (code + 0x40) {
    case '\\': return "\\^{}$\\tt\\backslash$";
    case '^': return "\\^{}\\^{}";
    case '_': return "\\^{}\\_";
    default: return ControlTexts[code].data();
  }
}

const char* PhoneticSymbolForm(u16 code) {
  const PhoneticForm& form = PhoneticForms[code - FirstPhoneticCode];
  return NeedPackage(PackageTipa) ? form.tipa : form.otherwise;
}

}  // namespace

bool SteadyLatinForm(u16 code) {
  if (code < FirstLetterCode || code > LastLetterCode) return false;
  if (OutputCodePageForm(code) != nullptr) return true;
  const LetterKind kind = LetterForms[code - FirstLetterCode].kind;
  return kind == LetterPlain || kind == LetterTabbing;
}

bool GraphicsStyle() { return UseGraphicsPackage(ImageStyleGraphics | 1) == 1; }

const char* LatinCharForm(u16 code, DocumentReader& reader) {
  if (const char* byte = OutputCodePageForm(code)) return byte;
  if (code == 0) return nullptr;
  if (code < 0x20) return ControlForm(code);
  if (code < 0x7F) return AsciiForm(code, reader);
  if (code < FirstPhoneticCode) return AccentLetterForm(code, reader);
  if (code <= LastPhoneticCode) return PhoneticSymbolForm(code);
  if (code <= LastBoxCode) return BoxDrawingForms[code - FirstBoxCode];
  if (code < 0x2BF) return SymbolForm(code);
  if (code < FirstHebrewChar) return MathForm(code, reader);
  return nullptr;
}
