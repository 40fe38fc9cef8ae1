#pragma once
// The text of a header or footer, written where the reader meets it: the line before it ends, the
// attributes in force close (the sectioning ones stay out of the header and come back after it),
// HeaderFooter opens it, and the text inside starts with no attribute, in the nested-text mode.
// Closing ends its last line and the closing brace, and puts back what stood before.
#include "core/NestedText.h"

class DocumentReader;

class HeaderFooterText {
 public:
  // kind and occurrence as HeaderFooter takes them. Callers check NestingAllowed first.
  HeaderFooterText(DocumentReader& reader, int kind, int occurrence);
  ~HeaderFooterText() { Close(); }
  HeaderFooterText(const HeaderFooterText&) = delete;
  HeaderFooterText& operator=(const HeaderFooterText&) = delete;

  // Later calls do nothing.
  void Close();

 private:
  // Ends the line before the header; returns the reader for the scope.
  static DocumentReader& EndLineBefore(DocumentReader& reader);

  DocumentReader& reader_;
  NestedText scope_;
  bool closed_ = false;
};
