#pragma once
// The one place where a character of a document becomes output text: a raw byte or UTF-8 sequence
// of the output code page, or a LaTeX sequence in text or math mode. While it chooses a form it
// notes what the form needs (packages, the graphics style, another script); a character without
// a form is counted as unconverted and written as UnconvertedCharText.
#include <array>
#include <string_view>

#include "utils/typedfs.h"

class CharsetConverter;
class DocumentReader;

// What a character without a form is written as: "-?-" in a box, so that its hyphens are no places
// where a line may break. A page of such characters would otherwise give TeX's line breaker three
// times the places to weigh, more than its memory holds.
inline constexpr const char* UnconvertedCharText = " \\mbox{-?-} ";

// The text of one converted character, owned by the value: a raw byte or the UTF-8 form of a code
// is held in it, every other form is a constant text. A reader may keep one while it converts the
// next character, and making one allocates nothing (a conversion is made for nearly every
// character of a document). Like a string's c_str(), Text() lives as long as the value.
class CharText {
 public:
  constexpr CharText(const char* constant) : constant_(constant) {}
  const char* Text() const { return constant_ != nullptr ? constant_ : held_; }

 private:
  friend CharText SingleByteText(u8 byte);
  friend CharText Utf8Text(u16 code);
  constexpr CharText() = default;

  const char* constant_ = nullptr;
  // The longest held form is a three-byte UTF-8 sequence and its NUL.
  char held_[4] = {};
};

// code is in the reader's input code when a converter is given, else an internal code. The text is
// never null.
CharText CharToLatex(u16 code, DocumentReader* reader, CharsetConverter* converter);

// A character of the document's running text, as CharToLatex converts it, once its script is settled:
// a character of no script ends the script of the letters before it (blanks, and digits and signs
// after Cyrillic, stay in it), and inside Hebrew text the marks . , : ; are set upright. Readers
// convert their text through it, so that a script opened by a letter closes before the next
// character that is not its own.
// Through the Unicode table ("unicodeTOinternal"), also the few characters of Unicode text that the
// program's code lacks but TeX sets (UnicodeOnlyForm).
CharText TextCharToLatex(u16 code, DocumentReader& reader, CharsetConverter* converter);
// Whether CharToLatex gives an internal code the same form every time in the run, outside a tabbing
// line, noting nothing as it does: a common Latin letter. A reader may keep that form and write it
// again for the code (after LeaveScriptFor, which a letter of no script always lets pass), as long
// as the output code page stays what it was (pictures and a few marks switch it off for a while).
bool SteadyCharForm(u16 internal);
// Whether a Unicode character without an internal code has a form of its own: the numero sign and
// the zero-width space.
bool HasUnicodeOnlyForm(u16 unicode);

// One byte, or the UTF-8 form of a code, as a text held by its value.
CharText SingleByteText(u8 byte);
CharText Utf8Text(u16 code);
// Marks the picture style used and gives 1 when it is the graphics package (style 9), else 0.
int UseGraphicsPackage(int style);
// The code of user-defined symbol n (0-255) through -CurrentFontSet. Without it 0xFFFF: every
// character is counted in UnsetUserSymbols, and the first one a run meets is warned about.
u16 UserSymbolToInternal(int n, DocumentReader* reader);

// The ASCII letters, digits, the blank and the signs that TeX sets as they stand (not '"', which a
// language may make a shorthand): the internal codes that are their own text whatever the output
// code page, the options and the place in the text (never a raw byte of another page, never
// escaped, never a tab command), and converting one notes nothing. A reader may gather a run of
// them and write it at once (CharacterRun).
inline constexpr auto OwnLatexChars = [] {
  std::array<bool, 0x80> own{};
  for (int code = '0'; code <= '9'; ++code) own[code] = true;
  for (int code = 'A'; code <= 'Z'; ++code) own[code] = own[code + 'a' - 'A'] = true;
  for (const char sign : std::string_view(" !'()*+,./:;=?@[]")) own[static_cast<u8>(sign)] = true;
  return own;
}();
constexpr bool IsOwnLatexChar(u32 code) { return code < OwnLatexChars.size() && OwnLatexChars[code]; }
