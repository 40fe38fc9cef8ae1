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

// LaTeX nests itemize and enumerate four deep each, and all its lists (an indented block is one) six
// deep: four list environments, of whatever kinds, leave room for an indented block in the innermost
// item. A list deeper than that goes on in the list around it.
constexpr u8 MaxListEnvironments = 4;

// An open list, from its begin to its close, one nested text deeper (callers check NestingAllowed).
// The begin ends the line before it; the environment opens with the first item, so that a list
// without items writes none (LaTeX stops at an environment of no item). Inside a table row the list
// stands in a \vbox, which a cell can hold. Closing closes the environment and puts the envelope back.
// Inside MaxListEnvironments lists a list writes no environment: its items are items of the list it
// stands in, or, where that is not the text around it (a table cell), its words stand apart.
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

  // The list stands in a table's cell (in a box there), or in a list that does: a line break would
  // end the table's row, so its paragraphs end as paragraphs.
  bool InCell() const { return inCell_; }

 private:
  // How the list is set: an environment of its own, items of the list around it, or words apart.
  enum class Form : u8 { Environment, OuterItems, Words };

  DocumentReader& reader_;
  ListKind kind_;
  NestedText scope_;
  MarkupList* outer_;
  Form form_ = Form::Environment;
  bool inRow_ = false;
  bool inCell_ = false;
  u8 depth_ = 0;  // the nesting depth of the list's own text
  bool begun_ = false;
  bool itemOpen_ = false;
  bool closed_ = false;

  // Opens the environment (once).
  void Begin();
  // An item's label has been written.
  void MarkLabel();
};

// Text whose lines are kept as they stand, as a listing or preformatted text holds them: set flush
// left in typewriter letters, each line of the source a line of the page (an empty one too), every
// blank the width of a letter, a tab up to the next column of eight. A line longer than the page may
// still break at a blank. Opening ends the line before it; closing ends the last line and puts the
// justification and the letters back.
class KeptLines {
 public:
  explicit KeptLines(DocumentReader& reader);
  ~KeptLines() { Close(); }
  KeptLines(const KeptLines&) = delete;
  KeptLines& operator=(const KeptLines&) = delete;

  // One character, as its LaTeX text.
  void Character(const char* latex);
  void Blank();
  void Tab();
  // A line end of the source.
  void LineEnd();
  // Later calls do nothing.
  void Close();

 private:
  DocumentReader& reader_;
  // The justification to put back, as Justify's code; -1: the envelope is left as it was (a list,
  // a table cell, an indented paragraph).
  int justification_ = -1;
  // The letters of the line so far, for the tabs; whether the line holds anything.
  u32 column_ = 0;
  bool lineOpen_ = false;
  // Nothing written yet: a line end right after the opening tag is the markup's, not the text's.
  bool atStart_ = true;
  bool closed_ = false;
};
