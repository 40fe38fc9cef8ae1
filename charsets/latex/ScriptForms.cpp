// The forms of the letters of Hebrew, Cyrillic, Georgian and Arabic (0x317-0x44F). A letter is
// written in the Latin transliteration that its script's package reads, and asks for its script
// through the reader's WantedScript: the text writer then opens the script around it, and opening
// the script is what loads the package. So these rules read the script packages' bytes but never
// set them.
#include <array>

#include "charsets/latex/CharForms.h"
#include "charsets/InternalChar.h"
#include "core/RunState.h"
#include "charsets/latex/ScriptFormTables.h"

namespace {

// The output code pages that hold the Russian alphabet.
constexpr u16 CodePage866 = 866;
constexpr u16 CodePage1251 = 1251;
constexpr u16 CodePageKoi8R = 8;

constexpr InternalChar LastRussianChar = 0x3A6;  // я; the Russian alphabet starts the Cyrillic block
constexpr InternalChar CapitalYo = 0x371;        // Ё, followed by ё; Е and е come just before them

bool CyrillicOutputCodePage() {
  return ThisRun().OutputCodePage == CodePage866 || ThisRun().OutputCodePage == CodePage1251 ||
         ThisRun().OutputCodePage == CodePageKoi8R;
}

// Backslash, double quote and each byte: TeX's diaeresis over the Е or е of a Cyrillic code page,
// for -rus-yo=TeX. Constant, so that such a result outlives the next conversion like any other.
constexpr auto DiaeresisBeforeByte = [] {
  std::array<std::array<char, 4>, 256> texts{};
  for (int byte = 0; byte < 256; ++byte) texts[byte] = {'\\', '"', static_cast<char>(byte), '\0'};
  return texts;
}();

// The common rule: the transliteration, asking for the letter's script when its package may be
// used. Without the package, Cyrillic, Georgian and Arabic transliterations are commands and font
// positions that would not typeset as the letter, so those letters go unconverted; a Hebrew
// transliteration is plain Latin letters and stays as a readable stand-in, in the current script.
const char* Transliteration(u16 code, DocumentReader& reader) {
  const char* text = ScriptFormTable[code - FirstHebrewChar];
  if (text == nullptr) return nullptr;
  Package package = PackageCjHebrew;
  Script script = ScriptHebrew;
  if (code >= FirstArabicChar) {
    package = PackageArabTex;
    script = ScriptArabic;
  } else if (code >= FirstGeorgianChar) {
    package = PackageMxedruli;
    script = ScriptGeorgian;
  } else if (code >= FirstCyrillicChar) {
    package = PackageCyrillic;
    script = ScriptCyrillic;
  }
  if (PackageRefused(package)) return script == ScriptHebrew ? text : nullptr;
  reader.WantedScript = script;
  return text;
}

// Bet, gimel and dalet outside Hebrew text are taken for the mathematical symbols.
const char* HebrewMathLetter(u16 code, DocumentReader& reader, const char* symbol) {
  if (reader.CurrentScript != ScriptHebrew && NeedPackage(PackageAmsSymb)) return symbol;
  return Transliteration(code, reader);
}

// Inside Hebrew text |, ' and " would be read as transliteration (' is alef), so they are set in the
// roman font there; elsewhere they are the plain characters, which need no escaping in text.
const char* HebrewPunctuation(u16 code, const DocumentReader& reader, const char* inHebrew) {
  return reader.WantedScript == ScriptHebrew ? inHebrew : ScriptFormTable[code - FirstHebrewChar];
}

// A Russian letter in a Cyrillic output code page is that page's byte, whether or not the cyrillic
// package may be used.
const char* RussianLetter(u16 code, DocumentReader& reader) {
  if (CyrillicOutputCodePage()) {
    if (const char* text = OutputCodePageText(code)) return text;
  }
  return Transliteration(code, reader);
}

// Ё and ё in a Cyrillic output code page follow -rus-yo: their own byte (0), the byte of Е or е
// without the diaeresis ("no", negative), or TeX's diaeresis before the byte of Е or е ("TeX", 1).
const char* RussianYo(u16 code, DocumentReader& reader) {
  if (CyrillicOutputCodePage()) {
    const u16 withoutDiaeresis = static_cast<u16>(code - 2);
    const RussianYoForm rusYo = Setting().RusYo;
    if (rusYo == RussianYoForm::OwnByte) {
      if (const char* text = OutputCodePageText(code)) return text;
    } else if (rusYo == RussianYoForm::WithoutDiaeresis) {
      if (const char* text = OutputCodePageText(withoutDiaeresis)) return text;
    } else if (const u8 byte = OutputCodePageByte(withoutDiaeresis)) {
      return DiaeresisBeforeByte[byte].data();
    }
  }
  return Transliteration(code, reader);
}

}  // namespace

const char* ScriptCharForm(u16 code, DocumentReader& reader) {
  switch (code) {
    case 0x317:  // alef: a letter only inside Hebrew text, and never a reason to switch to it
      return reader.CurrentScript == ScriptHebrew ? ScriptFormTable[code - FirstHebrewChar] : "$\\aleph$";
    case 0x318:
      return HebrewMathLetter(code, reader, "$\\beth$");
    case 0x319:
      return HebrewMathLetter(code, reader, "$\\gimel$");
    case 0x31A:
      return HebrewMathLetter(code, reader, "$\\daleth$");
    case 0x334:
      return HebrewPunctuation(code, reader, "\\textrm{|}");
    case 0x336:
      return HebrewPunctuation(code, reader, "\\textrm{'}");
    case 0x337:
      return HebrewPunctuation(code, reader, "\\textrm{\"}");
    case CapitalYo:
    case CapitalYo + 1:
      return RussianYo(code, reader);
    default:
      break;
  }
  if (code >= FirstCyrillicChar && code <= LastRussianChar) return RussianLetter(code, reader);
  return Transliteration(code, reader);
}
