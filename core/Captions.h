#pragma once
// Captions of boxes. A caption is written in one of three forms, and the label it holds goes on a
// line of its own behind it, where it takes the number of what the caption names: the float, or
// the formula. The core writes the LaTeX around the caption; the reader, the only one that can read
// the caption's text, walks it when asked.
#include <functional>
#include <string>
#include <string_view>

#include "utils/typedfs.h"

class DocumentReader;

enum class CaptionForm : u8 {
  Float,          // "\caption{...}" inside a figure or table float
  Paragraph,      // "\par{...}\par": a paragraph of its own under a box that does not float
  BesideFormula,  // "\qquad\mbox{...}" beside a displayed formula, in its environment
};

// The reader's walks of one caption.
struct CaptionWalk {
  // Converts the caption's text, leaving its labels out. It runs as nested text (nesting mode
  // Text, empty attribute stack, one level deeper); the caption is one line, so its line ends
  // should become blanks.
  std::function<void()> text;
  // Converts the first label the caption holds, in nesting mode Text, and answers whether there
  // was one. It runs in a scan of the caption (nesting mode Scan, nothing written), which it may
  // end as soon as the label is written. None for a format whose captions hold no label.
  std::function<bool()> label;
};

// Writes the caption in the form: its opening, the text, its closing and the end of its line; then
// the label, if the caption holds one, on a line of its own. A caption of a float or a formula whose
// text begins with the document's own number is written "\NumberedCaption{number}{text}" or
// "\FormulaTag{number}{text}" instead, so that LaTeX adds no number of its own.
void PutCaption(DocumentReader& reader, CaptionForm form, const CaptionWalk& walk);

// The number a converted caption text begins with ("7.1" of "{\bfseries Figure 7.1} Rainfall", of
// "(7.1)" and of "Fig. 2: ..."): after font switches and braces, an optional word, then the number
// standing alone; "" when the text begins otherwise.
std::string CaptionOwnNumber(std::string_view text);
