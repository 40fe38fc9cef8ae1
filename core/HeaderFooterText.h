#pragma once
// The text of a header or footer, written where the reader meets it. On lines of its own (the
// default): the line before it ends, the attributes in force close (the sectioning ones stay out of
// the header and come back after it), HeaderFooter opens it on a line of its own, and the text
// inside starts with no attribute, in the nested-text mode; closing ends its last line and writes
// the closing brace on the line that ends the nested text. In the line (RTF's headers, which stand
// in a paragraph's text): the header goes on in the line it interrupts, and steps out of it onto
// lines of its own only in a flush-left block or a table's row, whose lines hold no header. Either
// way closing puts back what stood before.
#include "core/NestedText.h"

class DocumentReader;

class HeaderFooterText {
 public:
  enum class Layout : bool { OwnLines, InLine };

  // kind (a HeaderFooterSlot) and occurrence as HeaderFooter takes them. Callers check
  // NestingAllowed first.
  HeaderFooterText(DocumentReader& reader, int kind, int occurrence, Layout layout = Layout::OwnLines);
  ~HeaderFooterText() { Close(); }
  HeaderFooterText(const HeaderFooterText&) = delete;
  HeaderFooterText& operator=(const HeaderFooterText&) = delete;

  // Later calls do nothing.
  void Close();

 private:
  // Ends the line before the header; returns the reader for the scope.
  static DocumentReader& EndLineBefore(DocumentReader& reader, Layout layout);
  // Whether an in-line header stands on lines of its own in the envelope around it.
  static bool StepsOutOf(Envelope envelope);
  void CloseInLine();

  DocumentReader& reader_;
  Layout layout_;
  NestedText scope_;
  bool closed_ = false;
};

// Whether the lines of a header count for the room the preamble gives the tallest
// (HeaderFooterEnded).
enum class HeaderLines : bool { Uncounted, Counted };

// The end of the text of a header or footer whose reader opens it by hand on lines of its own, as
// HeaderFooterText does: the attributes close, the last line ends, the closing brace stands on the
// line that ends the nested text, and the scope opened before HeaderFooter is left.
void CloseHeaderFooterLines(DocumentReader& reader, NestedText& scope, HeaderLines lines);
