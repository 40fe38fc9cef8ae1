#pragma once
// A nested text - a note, a comment, a header or footer, a caption, the text of a box, an index
// entry, a label - is converted in the middle of the text around it, in a mode of its own and one
// nesting level deeper. The scope saves what the nested text changes and puts it back when the text
// ends (at Leave, or whatever way the scope is left), and it is the one place that enforces the
// depth limit (a crafted file nests groups inside groups as deep as their lengths allow) and the
// run's budget of nested text (a crafted file names one text from many places). A colour or
// language that ApplyCharFormat writes inside ends with the nested text, a TeX group: the scope puts
// back the ones written before it. A nested text aligns none of its own lines unless it is a note's
// (Notes.h): one inside a note's text leaves the note's alignment to the note.
#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "utils/ByteView.h"

// Nested texts inside nested texts are converted up to this depth; deeper ones are left out.
constexpr int MaxNestedDepth = 24;

// What the nested texts of a run may write together, against the size of the document that began
// them: many times what a document's notes, comments and headers give, as no nested text is
// converted twice unless the document names one text from many places. A note holding two notes
// that name the next text, level after level, would otherwise double the output at each level (2 KB
// writing hundreds of megabytes). A small document has the floor's room.
constexpr u64 NestedTextOutputRatio = 64;
constexpr u64 MinNestedTextBudget = 64u << 10;

// Whether the reader is within MaxNestedDepth.
inline bool WithinNestedDepth(const DocumentReader& reader) { return reader.NestingDepth < MaxNestedDepth; }
// Whether what the run's nested texts wrote has spent their budget: further nested texts are then
// left out, and the user hears of it once.
bool NestedTextBudgetSpent(DocumentReader& reader);
// Whether a nested text may begin here: within the depth and the run's budget.
inline bool NestingAllowed(DocumentReader& reader) { return WithinNestedDepth(reader) && !NestedTextBudgetSpent(reader); }

class NestedText {
 public:
  // What the scope keeps besides the nesting mode and depth. The order in which a nested text
  // touches these differs from one kind to the next; a caller that must close or remove attributes
  // into the text first does so before entering.
  enum Keeps : unsigned {
    KeepAttributes = 1,   // the attribute stack comes back as it was on entry
    EmptyAttributes = 3,  // ... and the nested text starts with an empty one
    KeepEnvelope = 4,     // the line envelope comes back
    KeepScript = 8,       // the script in force comes back
    // A block on lines of its own (a list, a table): the heading whose text it meets ends before it,
    // as a heading's title holds one paragraph, and the text after the block is the heading's no more.
    // The groups of the character formats open in the text close before it too: an underline or a
    // superscript cannot hold a list or a table. They stay on the stack, to open again at the text
    // inside the block (each cell, each item) and after it.
    Block = 16,
  };

  // One level deeper; the nesting mode stays until the caller sets the text's own. Callers check
  // NestingAllowed first.
  NestedText(DocumentReader& reader, unsigned keeps);
  // One level deeper, in the text's own mode from the start.
  NestedText(DocumentReader& reader, unsigned keeps, Nesting mode);
  ~NestedText() { Leave(); }
  NestedText(const NestedText&) = delete;
  NestedText& operator=(const NestedText&) = delete;

  // Puts back what the scope keeps and the level; later calls do nothing.
  void Leave();

  // What stood on entry, for texts that write in the surrounding text's terms.
  const AttributeStack& OuterAttributes() const { return attributes_; }
  Envelope OuterEnvelope() const { return envelope_; }
  Nesting OuterMode() const { return mode_; }

  // The bytes written to the text stream since the scope began, when it counts them: the outermost
  // nested text open on its stream does (one inside counts as part of it).
  u64 WrittenSoFar() const;
  const NestedText* Outer() const { return outer_; }

 private:
  DocumentReader& reader_;
  NestedText* outer_;
  FILE* stream_;
  long start_ = -1;
  unsigned keeps_;
  bool left_ = false;
  Nesting mode_;
  AttributeStack attributes_;
  Envelope envelope_;
  u8 script_;
  CharFormatContext format_;
  Envelope noteAlignment_;
  long noteLineStart_;
  long noteBreakAt_;
  CentreFill centreFill_;
};

// Text that is only stepped over (Nesting::Scan): a look ahead that learns what a block holds
// before it is converted (a table's columns from its first row), or text left out whole. The
// handlers write nothing meanwhile. Leaving the scope, however the walk ends, puts the mode back
// and, for a look ahead, the cursor where the scan began, so that the block is then converted from
// its start.
class ScannedText {
 public:
  explicit ScannedText(DocumentReader& reader);
  // A look ahead on the cursor the reader reads its text with.
  ScannedText(DocumentReader& reader, ByteView& cursor);
  ~ScannedText() { Leave(); }
  ScannedText(const ScannedText&) = delete;
  ScannedText& operator=(const ScannedText&) = delete;

  // Later calls do nothing.
  void Leave();

 private:
  DocumentReader& reader_;
  Nesting mode_;
  ByteView* cursor_ = nullptr;
  u64 start_ = 0;
  bool left_ = false;
};

// The nesting mode switched for a stretch of the text: one code handled in another mode than the
// text around it (a tab in a caption taken only as keys, a label converted out of a caption's
// scanned text), or a walk over fields in modes of its own. Leaving the scope, however the stretch
// ends, puts back the mode that stood before. Inline: the walks switch it per code.
class ModeSwitch {
 public:
  ModeSwitch(DocumentReader& reader, Nesting mode) : reader_(reader), mode_(reader.NestingMode) {
    reader.NestingMode = mode;
  }
  ~ModeSwitch() { reader_.NestingMode = mode_; }
  ModeSwitch(const ModeSwitch&) = delete;
  ModeSwitch& operator=(const ModeSwitch&) = delete;

 private:
  DocumentReader& reader_;
  Nesting mode_;
};
