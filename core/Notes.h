#pragma once
// Footnotes and endnotes. A note stands where its mark is in the text and holds a text of its own:
// the attributes open around it are closed first (inside an underline \footnote stops LaTeX) and
// come back after it, the note's text starts without attributes, and its own are closed
// before the closing brace. The note stays on the line it stands in, whatever envelope that line
// has: a line end inside it would let pass 2 close the line's environment inside the note.
//
// TeX loses a footnote inside a tabular or a tabbing line. There the note is a "\footnotemark", its
// text "\FootnoteAfter{...}": the style package keeps it and sets it as "\footnotetext" once the
// outermost tabular or tabbing has ended. A longtable sets its footnotes itself.
//
// Endnotes need their package. One the user refused still converts: the package's state becomes
// "refused but needed", and the preamble then makes every \endnote a \footnote.
//
// A note's text holds no note that LaTeX would make of the same kind: an endnote's text written to
// the endnotes' file stops LaTeX at an endnote in it, and a footnote in a footnote's text loses its
// own. An endnote in an endnote is a footnote of the endnotes' page; a footnote in a footnote (or
// such an endnote in a footnote's text) is set in the text around it, in parentheses.
#include "core/DocumentReader.h"
#include "core/NestedText.h"
#include "utils/typedfs.h"

enum class NoteKind : u8 { Footnote, Endnote };

// One note from its opening to its closing brace. A reader that converts the note's text in one
// call keeps it on the stack; one whose note closes later, when a group of its input ends, keeps it
// with that group (std::optional<Note>) and ends it there. Callers check NestingAllowed first.
class Note {
 public:
  // Writes "\footnote{", "\endnote{" or "\footnotemark\FootnoteAfter{" and enters the note's text: an empty attribute stack, nesting
  // mode Text, one level deeper. The line holds text from here on.
  Note(DocumentReader& reader, NoteKind kind);
  ~Note() { End(); }
  Note(const Note&) = delete;
  Note& operator=(const Note&) = delete;

  // Closes the note's attributes, writes "}" and restores the text around it; later calls do
  // nothing.
  void End();

 private:
  // What the note is set as.
  enum class Form : u8 { Footnote, Endnote, InText };

  DocumentReader& reader_;
  NestedText text_;
  Form form_ = Form::Footnote;
  bool ended_ = false;
};

// A note's text aligns lines of its own, as a paragraph of their own inside the note: "{\centering "
// or "{\raggedleft " up to "\par}". The group closes at the next alignment, at the note's end, and
// for a centred line at the line's end, so that an alignment never outlives the note (an
// environment opened inside the note would close behind its brace, in the text around it). An
// alignment after text on the line starts a paragraph; one just after a line break ends the
// paragraph in the break's place, where a "\\" before the "\par" would add an empty line.

// A line break in a note's text, as the reader writes it ("\\ ", " \newline "): after a centred
// line the line's group ends instead. Outside a note's text the break is only written.
void BreakNoteLine(DocumentReader& reader, const char* lineBreak);
// An alignment in a note's text: Centred, CentredLine (up to the line's end) and FlushRight open
// their group; any other closes the one open, the note's lines set as LaTeX sets a note. False
// outside a note's text, where nothing is written.
bool AlignNoteText(DocumentReader& reader, Envelope alignment);
// Closes the note's alignment group, if one is open.
void CloseNoteAlignment(DocumentReader& reader);

// The document refers to the endnote counter: the endnotes package becomes used, unless the user
// refused it or the document placed its endnotes already. True when the counter exists.
bool UseEndnoteCounter();
