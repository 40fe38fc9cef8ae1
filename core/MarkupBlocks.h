#pragma once
// Pieces of output that markup documents ask for: a comment of the document kept as LaTeX comment
// lines, the title, and a bulleted or numbered list whose items the document marks one by one.
#include <string_view>

#include "core/NestedText.h"

class DocumentReader;

// Writes the text as LaTeX comment lines: '%' and the text, a new comment line at each line end that
// follows text (empty lines are dropped); a NUL byte ends the text. The line that was open ends too,
// so the comment never swallows text after it. Without a text file, the comment is only named.
void WriteCommentLines(DocumentReader& reader, std::string_view text);

// The document's title as \title{...}, its text written in between: a nested text of its own with
// no attribute open, which ends with the closing brace.
class DocumentTitle {
 public:
  explicit DocumentTitle(DocumentReader& reader);
  ~DocumentTitle() { Close(); }
  DocumentTitle(const DocumentTitle&) = delete;
  DocumentTitle& operator=(const DocumentTitle&) = delete;
  // Later calls do nothing.
  void Close();

 private:
  DocumentReader& reader_;
  NestedText scope_;
  bool closed_ = false;
};

enum class ListKind : u8 { Itemize, Enumerate };

// An open list, from its begin to its close, one nested text deeper (callers check NestingAllowed).
// The begin ends the line before it; the environment opens with the first item, so that a list
// without items writes none (LaTeX stops at an environment of no item). Inside a table row the list
// stands in a \vbox, which a cell can hold. Closing closes the environment and puts the envelope back.
class MarkupList {
 public:
  MarkupList(DocumentReader& reader, ListKind kind);
  ~MarkupList() { Close(); }
  MarkupList(const MarkupList&) = delete;
  MarkupList& operator=(const MarkupList&) = delete;

  // Begins the next item.
  void Item();
  // Text before the first item stands in an item without a label: LaTeX stops at text in a list
  // outside of every item.
  void EnsureItem();
  // Later calls do nothing.
  void Close();

 private:
  DocumentReader& reader_;
  ListKind kind_;
  NestedText scope_;
  bool inRow_ = false;
  u8 depth_ = 0;  // the nesting depth of the list's own text
  bool begun_ = false;
  bool itemOpen_ = false;
  bool closed_ = false;

  // Opens the environment (once).
  void Begin();
};
