/*
 * Settles once per letter whether its form can be kept; a code marked NotKept here is not tried
 * again until Forget().
 */
#include "charsets/latex/KeptLetterForms.h"

#include "charsets/InternalChar.h"

void KeptLetterForms::Convert(DocumentReader& reader, std::size_t code, u16 internal) {
  state_[code] = NotKept;
  if (internal < 0x80 || !SteadyCharForm(internal) || IsScriptChar(internal)) return;
  texts_[code] = CharToLatex(internal, &reader, nullptr);
  if (*texts_[code].Text() == '\0') return;
  forms_[code] = UnitFormOf(texts_[code].Text());
  state_[code] = Known;
}
