#pragma once
// The steps around the equation converter: before it, the text-mode LaTeX of one character of an
// equation becomes a form that is valid in math; after it, the finished formula is placed in the
// reader's text, inline or as a displayed environment, with its line records.
#include <string>
#include <string_view>

#include "utils/DynString.h"

class DocumentReader;
struct BoxDescriptor;

// The WordPerfect character set whose characters take the Cyrillic form.
constexpr int CyrillicCharset = 10;

// Rewrites the LaTeX text that the character conversion gave for one character of charset into
// its math form, in place. Text accents become the accent keywords that ConvertWpFormula turns
// into math accents over the following operand.
DynString& TextToMath(DynString& text, int charset);

// Writes formula for box to the reader's text file: inline when the box is placed in the text or
// the line is a table row, else as displaymath, equation, eqnarray or eqnarray* (a table box: a
// displaymath in a table float with its caption). Every line written gets its line record; the
// reader writes the caption's label and, for a table box, the caption.
void PutFormula(DocumentReader& reader, const char* formula, const BoxDescriptor& box);

// A displayed formula written as its parts come, so that a long equation is never held whole: the
// environment opens first (eqnarray* for one of several lines, else displaymath), each part's lines
// follow with their line records, Finish writes the last line and closes the environment. The parts
// together are written as PutFormula writes them in one.
class DisplayedFormula {
 public:
  DisplayedFormula(DocumentReader& reader, const BoxDescriptor& box, bool multiLine);
  DisplayedFormula(const DisplayedFormula&) = delete;
  DisplayedFormula& operator=(const DisplayedFormula&) = delete;

  void Put(std::string_view part);
  void Finish();

 private:
  // Writes the text of the current line, which will be written whatever follows.
  void PutLineText(std::string_view text);

  DocumentReader& reader_;
  const BoxDescriptor& box_;
  const char* environment_;
  // The white space after a line break is not written; it may go on into the next part.
  bool skipping_ = false;
  // The current line has more than white space, and so will be written.
  bool lineHasText_ = false;
  // What the current line holds and is not written yet: its white space while it has nothing else,
  // or a backslash that may pair with one at the start of the next part into a line break.
  std::string pending_;
  // The last character of the formula written, which the next part's first may not pair with.
  char last_ = '\0';
};
