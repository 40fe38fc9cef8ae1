// The conversion of one character to its output text, in four steps: the input code page, the raw
// bytes of the output code page, the fixed texts (with the user-defined symbols behind them), and the
// per-code rules of the ordinary codes.
#include "charsets/latex/CharToLatex.h"

#include <array>
#include <cstddef>
#include <cstdio>

#include "charsets/latex/CharForms.h"
#include "charsets/CharsetConverter.h"
#include "charsets/InternalChar.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/TextHandlers.h"
#include "utils/DynString.h"

namespace {

// The first byte of a LatexCharTable entry that stands for a user-defined symbol.
constexpr char UserSymbolMark = 0x01;
// What UserSymbolToInternal gives when no font set is chosen: above every code, so never converted.
constexpr u16 NoUserSymbolCode = 0xFFFF;
// A font set maps user symbols to ordinary codes. One that maps them back to user symbols would send
// the lookup round for ever, so after this many lookups the character counts as unconverted.
constexpr int MaxUserSymbolLookups = 8;

// The output code pages whose raw bytes an output converter may give.
constexpr u16 CodePage852 = 852;
constexpr u16 CodePage1250 = 1250;

// The identity converter that GetCharsetConverter gives for an unknown name converts nothing.
bool IsRealTable(const CharsetConverter* converter) {
  return converter != nullptr && converter->CodeCount() != 0;
}

// UTF-8 output carries only values that mean the same to every reader of the file: never a surrogate
// half (no character at all) nor a private-use value (whose meaning belongs to one font).
bool Utf8Writable(u16 value) { return value > 0x7F && !(value >= 0xD800 && value <= 0xF8FF); }

// Every own character as a text of its own, at index 2 * code.
constexpr auto OwnTexts = [] {
  std::array<char, 2 * OwnLatexChars.size()> texts{};
  for (std::size_t code = 0; code < OwnLatexChars.size(); ++code) texts[2 * code] = static_cast<char>(code);
  return texts;
}();

const char* Unconverted() {
  ++ThisRun().UnconvertedCharCount;
  return UnconvertedCharText;
}

}  // namespace

CharText SingleByteText(u8 byte) {
  CharText text;
  text.held_[0] = static_cast<char>(byte);
  return text;
}

CharText Utf8Text(u16 code) {
  CharText text;
  char* out = text.held_;
  if (code <= 0x7F) {
    *out = static_cast<char>(code);
  } else if (code <= 0x7FF) {
    *out++ = static_cast<char>(0xC0 | (code >> 6));
    *out = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | (code >> 12));
    *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    *out = static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

int UseGraphicsPackage(int style) {
  if ((ThisRun().ImageStyle | 1) != style) return 0;
  ThisRun().ImageStyle |= 1;
  return 1;
}

u16 UserSymbolToInternal(int n, DocumentReader* reader) {
  if (Setting().UserFontSetTable != nullptr) return Setting().UserFontSetTable->ConvertCode(static_cast<u16>(n));
  const u8 symbol = static_cast<u8>(n);
  if (!ThisRun().UnsetUserSymbols.warned && reader != nullptr && reader->MessageOut != nullptr) {
    ThisRun().UnsetUserSymbols.warned = true;
    reader->progress.ProgressEnd();
    PutMessage(reader->MessageOut, _("\nWarning: Please define /CurrentFontSet for user symbol %u!"),
               static_cast<unsigned>(symbol));
  }
  ++ThisRun().UnsetUserSymbols.characters;
  ThisRun().UnsetUserSymbols.symbols.set(symbol);
  ++ThisRun().UnconvertedCharCount;
  return NoUserSymbolCode;
}

namespace {
// The fixed texts are written whatever the options, but four of them use symbols that LaTeX 2e has
// only in latexsym: the package must be loaded, or the character counts as unconverted.
bool FixedTextUsable(u16 code) {
  static constexpr u16 latexsymCodes[] = {0x50B, 0x563, 0x5A2, 0x5A3};  // \Box, \Box, \not\sqsubset, \not\sqsupset
  if (!Latex2eForms()) return true;
  for (u16 latexsym : latexsymCodes)
    if (code == latexsym) return NeedPackage(PackageLatexsym);
  return true;
}
}  // namespace

CharText CharToLatex(u16 code, DocumentReader* reader, CharsetConverter* converter) {
  if (converter != nullptr) {
    code = converter->ConvertCode(code);
    // Outside the input code page: not a character the document meant, so not counted.
    if (code == 0) return UnconvertedCharText;
  }
  // Most characters of most documents: no rule to ask.
  if (IsOwnLatexChar(code)) return &OwnTexts[2 * code];

  // A code whose output value is ASCII (or nothing) goes on to the LaTeX forms, so that the characters
  // special to TeX are escaped in every output code page.
  if (CharsetConverter* output = Setting().OutputCharset; IsRealTable(output)) {
    const u16 page = ThisRun().OutputCodePage;
    if (page == CodePage852 || page == CodePage1250) {
      const u16 value = output->ConvertCode(code);
      if (value >= 0x80 && value <= 0xFF) return SingleByteText(static_cast<u8>(value));
    } else if (page == OutputUtf8) {
      const u16 value = output->ConvertCode(code);
      if (Utf8Writable(value) && Utf8Settable(value)) return Utf8Text(value);
    }
  }

  for (int lookups = 0; code >= FirstFixedTextChar; ++lookups) {
    // Above every code: counted already when it stands for a user symbol without a font set.
    if (code >= InternalCharCount) return UnconvertedCharText;
    const char* text = LatexCharTable[code - FirstFixedTextChar];
    if (text[0] != UserSymbolMark) return FixedTextUsable(code) ? text : Unconverted();
    if (lookups == MaxUserSymbolLookups) return Unconverted();
    code = UserSymbolToInternal(static_cast<u8>(text[1]), reader);
  }

  if (code == 0) return Unconverted();
  const char* form = code < FirstHebrewChar ? LatinCharForm(code, *reader) : ScriptCharForm(code, *reader);
  return form != nullptr ? form : Unconverted();
}

namespace {
// The form of a Unicode character that has no internal code; null when it has none.
const char* UnicodeOnlyForm(u16 unicode) {
  switch (unicode) {
    case 0x2116: return NeedPackage(PackageTextComp) ? "\\textnumero{}" : "No.";
    // A place where the line may break, of no width.
    case 0x200B: return "\\hspace{0pt}";
    default: return nullptr;
  }
}
}  // namespace

// The output code page's step gives a form from the code and the run's options alone; after it a
// letter goes to its rule.
bool SteadyCharForm(u16 internal) { return SteadyLatinForm(internal); }

bool HasUnicodeOnlyForm(u16 unicode) { return unicode == 0x2116 || unicode == 0x200B; }

CharText TextCharToLatex(u16 code, DocumentReader& reader, CharsetConverter* converter) {
  if (converter != nullptr) {
    const u16 internal = converter->ConvertCode(code);
    if (internal == 0) {
      const char* form = HasUnicodeOnlyForm(code) && SafeStrCmp(converter->Name(), "unicodeTOinternal") == 0
                             ? UnicodeOnlyForm(code)
                             : nullptr;
      return form != nullptr ? form : UnconvertedCharText;
    }
    code = internal;
  }
  if (const char* upright = LeaveScriptFor(reader, code)) return upright;
  return CharToLatex(code, &reader, nullptr);
}
