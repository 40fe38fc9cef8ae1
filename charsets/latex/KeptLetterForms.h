#pragma once
// The forms of the common Latin letters a text reader meets over and over, kept once converted:
// most characters of European text outside ASCII are a few letters again and again, and a letter
// whose form never changes in the run (SteadyCharForm) need not be converted each time.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "charsets/latex/CharToLatex.h"
#include "core/TextHandlers.h"
#include "utils/typedfs.h"

class DocumentReader;

class KeptLetterForms {
 public:
  // The letters are known by the reader's own codes, below size.
  explicit KeptLetterForms(std::size_t size)
      : state_(size, Unknown), texts_(size, CharText(nullptr)), forms_(size) {}

  // Whether the form of the letter the reader knows as code is kept, converting it the first time;
  // internalOf() gives the letter's internal code. A tabbing line, which sets some accents otherwise,
  // is the caller's to leave out.
  template <class InternalOf>
  bool Kept(DocumentReader& reader, std::size_t code, InternalOf internalOf) {
    if (code >= state_.size()) return false;
    if (state_[code] == Unknown) Convert(reader, code, internalOf());
    return state_[code] == Known;
  }
  // Whether the letter's form is kept already; nothing is converted.
  bool IsKept(std::size_t code) const { return code < state_.size() && state_[code] == Known; }
  // After the input table changed, each letter is converted again when it comes.
  void Forget() { std::fill(state_.begin(), state_.end(), Unknown); }
  // The kept forms by code, as CharacterUnits takes them.
  std::span<const TextUnitForm> Forms() const { return forms_; }

 private:
  enum State : u8 { Unknown, Known, NotKept };
  void Convert(DocumentReader& reader, std::size_t code, u16 internal);

  std::vector<State> state_;
  // The forms' own storage, which forms_ points into: it never grows, so it never moves.
  std::vector<CharText> texts_;
  std::vector<TextUnitForm> forms_;
};
