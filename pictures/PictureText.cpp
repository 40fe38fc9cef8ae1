#include "pictures/PictureText.h"

#include "charsets/CharsetConverter.h"
#include "charsets/latex/CharToLatex.h"
#include "images/vector/VectorText.h"
#include "utils/DynString.h"

namespace {

// LaTeX forms of characters that the standard PostScript encoding holds, in the order they are
// replaced.
constexpr const char* LatexToPostScript[][2] = {
    {"\\'{\\i}", "\\'{\\365}"},
    {"$-$", "-"},
    {"$>$", ">"},
    {"$<$", "<"},
    {"!`", "\\241"},
    {"{c}\\llap{/}", "\\242"},
    {"\\cent ", "\\242"},
    {"\\textcentoldstyle{}", "\\242"},
    {"\\pounds{}", "\\243"},
    {"\\textyen{}", "\\245"},
    {"\\degrees ", "\\312"},
    {"\\textdegree{}", "\\312"},
    {"$\\tt\\backslash$", "\\"},
};

}  // namespace

void CharToPsText(TextContainer& text, u16 code, const CharsetConverter* textCodes, const CharsetConverter* symbolCodes,
                  DocumentReader& reader, const PsState& state) {
  if (code == 0) return;
  if (u16 byte = textCodes != nullptr ? textCodes->ConvertCode(code) : 0; byte != 0 && byte < 0x100) {
    const char shown[2] = {static_cast<char>(byte), '\0'};
    text.AddTimesText(byte == '\\' ? "\\\\" : shown, state);
    return;
  }
  if (u16 byte = symbolCodes != nullptr ? symbolCodes->ConvertCode(code) : 0; byte != 0 && byte < 0x100) {
    const char shown[2] = {static_cast<char>(byte), '\0'};
    text.AddText(shown, "Symbol", state);
    return;
  }
  DynString latex(CharToLatex(code, &reader, nullptr));
  if (latex.IsEmpty()) {
    text.AddTimesText("_", state);
    return;
  }
  if (SafeStrCmp(latex.Text(), "$\\sum$") == 0) {
    text.AddText("S", "Symbol", state);
    return;
  }
  for (const auto& [from, to] : LatexToPostScript) latex = ReplaceAll(latex, from, to);
  text.AddTimesText(latex.Text(), state);
}
