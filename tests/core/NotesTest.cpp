#include "core/Notes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/AttributeStack.h"
#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"
#include "tests/support/BoundReader.h"
#include "tests/support/FreshRun.h"
#include "tests/support/PackageStates.h"

namespace {

using NotesTest = FreshRunTest;

// A bold word, a note with an italic word in it, and the word after: the bold group closes before
// the note, the italic one before its brace, and bold comes back after it.
TEST_F(NotesTest, KindAndPackageStateGiveTheCommandAndTheStateAfter) {
  struct Case {
    NoteKind kind;
    PackageState before;
    const char* command;
    PackageState after;
  } cases[] = {
      {NoteKind::Footnote, Refused, "\\footnote{", Refused},
      {NoteKind::Footnote, WhenNeeded, "\\footnote{", WhenNeeded},
      {NoteKind::Footnote, Used, "\\footnote{", Used},
      {NoteKind::Endnote, Refused, "\\endnote{", RefusedButNeeded},
      {NoteKind::Endnote, RefusedButNeeded, "\\endnote{", RefusedButNeeded},
      {NoteKind::Endnote, WhenNeeded, "\\endnote{", Used},
      {NoteKind::Endnote, Used, "\\endnote{", Used},
      {NoteKind::Endnote, Placed, "\\endnote{", Placed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + std::to_string(static_cast<int>(c.before)));
    ThisRun().PackageFlags[PackageEndnotes] = c.before;
    BoundReader bound;
    DocumentReader& r = bound.reader;
    AttrPush(r.Attributes, AttrBold);
    CharacterStr(r, "a");
    {
      Note note(r, c.kind);
      EXPECT_EQ(r.NestingMode, Nesting::Text);
      EXPECT_EQ(r.NestingDepth, 1);
      EXPECT_EQ(r.Attributes.count, 0) << "the note's text starts without the bold of the text around it";
      AttrPush(r.Attributes, AttrItalic);
      CharacterStr(r, "n");
    }
    CharacterStr(r, "b");
    EXPECT_EQ(bound.Text(), std::string("{\\bfseries a}") + c.command + "{\\itshape n\\/}}{\\bfseries b");
    EXPECT_EQ(ThisRun().PackageFlags[PackageEndnotes], c.after);
    EXPECT_EQ(r.NestingMode, Nesting::Main);
    EXPECT_EQ(r.NestingDepth, 0);
  }
}

// A footnote inside a tabular or a tabbing line is lost on the page: there its mark stands in the
// line and its text waits for the end of the construct. A longtable sets footnotes itself, and an
// endnote is written out whatever surrounds it, unless the package is refused.
TEST_F(NotesTest, InsideATabularOrATabbingLineTheTextWaits) {
  struct Case {
    const char* name;
    Envelope envelope;
    bool longTable;
    NoteKind kind;
    PackageState endnotes;
    const char* written;
  } cases[] = {
      {"tabular", Envelope::TableRow, false, NoteKind::Footnote, WhenNeeded, "\\footnotemark\\FootnoteAfter{n}"},
      {"tabbing", Envelope::TabLine, false, NoteKind::Footnote, WhenNeeded, "\\footnotemark\\FootnoteAfter{n}"},
      {"longtable", Envelope::TableRow, true, NoteKind::Footnote, WhenNeeded, "\\footnote{n}"},
      {"endnote", Envelope::TableRow, false, NoteKind::Endnote, WhenNeeded, "\\endnote{n}"},
      {"endnote refused", Envelope::TableRow, false, NoteKind::Endnote, Refused, "\\footnotemark\\FootnoteAfter{n}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshRunTest::SetUp();
    ThisRun().PackageFlags[PackageEndnotes] = c.endnotes;
    if (!c.longTable) ThisRun().PackageFlags[PackageLongtable] = Refused;
    BoundReader bound;
    DocumentReader& r = bound.reader;
    std::optional<Table> table;
    if (c.envelope == Envelope::TableRow) table.emplace(r, TableFormat{.columns = {TableColumn{}}});
    r.LineEnvelope = c.envelope;
    const std::size_t start = bound.Text().size();
    {
      Note note(r, c.kind);
      CharacterStr(r, "n");
    }
    EXPECT_EQ(bound.Text().substr(start), c.written);
  }
}

// A line end inside the note would let pass 2 close the line's environment inside the note's
// argument: the note stays on its line, whatever envelope the line has.
TEST_F(NotesTest, StaysOnItsLineInEveryEnvelope) {
  for (Envelope envelope : {Envelope::Plain, Envelope::Centred, Envelope::FlushLeft, Envelope::FlushRight,
                            Envelope::Indented, Envelope::TableRow, Envelope::TabLine}) {
    SCOPED_TRACE(static_cast<char>(envelope));
    BoundReader bound;
    DocumentReader& r = bound.reader;
    r.LineEnvelope = envelope;
    Note note(r, NoteKind::Footnote);
    CharacterStr(r, "n");
    note.End();
    EXPECT_NE(bound.Text().find("{n}"), std::string::npos) << bound.Text();
    EXPECT_EQ(bound.Records(), "") << "no line ended";
    EXPECT_EQ(r.LineEnvelope, envelope);
    EXPECT_EQ(r.LineState, LineStatus::HasText);
  }
}

// A note's text holds no note that LaTeX makes of its kind: LaTeX stops at an endnote in an
// endnote's text and loses a footnote's in a footnote's.
TEST_F(NotesTest, ANoteInANoteOfItsKindIsAFootnoteOrItsText) {
  struct Case {
    NoteKind outer;
    NoteKind inner;
    PackageState endnotes;
    const char* written;
  } cases[] = {
      {NoteKind::Endnote, NoteKind::Endnote, WhenNeeded, "\\endnote{o\\footnote{i}t}"},
      {NoteKind::Footnote, NoteKind::Footnote, WhenNeeded, "\\footnote{o (i)t}"},
      {NoteKind::Endnote, NoteKind::Endnote, Refused, "\\endnote{o (i)t}"},
      {NoteKind::Footnote, NoteKind::Endnote, WhenNeeded, "\\footnote{o\\endnote{i}t}"},
      {NoteKind::Endnote, NoteKind::Footnote, WhenNeeded, "\\endnote{o\\footnote{i}t}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ThisRun().PackageFlags[PackageEndnotes] = c.endnotes;
    BoundReader bound;
    DocumentReader& r = bound.reader;
    {
      Note outer(r, c.outer);
      CharacterStr(r, "o");
      {
        Note inner(r, c.inner);
        CharacterStr(r, "i");
      }
      CharacterStr(r, "t");
    }
    EXPECT_EQ(bound.Text(), c.written);
    EXPECT_EQ(r.FootnotesOpen + r.EndnotesOpen, 0);
  }
}

// A reader whose note closes when a group of its input ends keeps the note with the group.
TEST_F(NotesTest, OpensInOneCallAndClosesInALaterOne) {
  BoundReader bound;
  DocumentReader& r = bound.reader;
  std::optional<Note> open;
  open.emplace(r, NoteKind::Endnote);
  EXPECT_EQ(r.LineState, LineStatus::HasText) << "an empty note still stands on the line";
  open->End();
  open->End();
  open.reset();
  EXPECT_EQ(bound.Text(), "\\endnote{}");
  EXPECT_EQ(r.NestingDepth, 0);
}

TEST_F(NotesTest, EndnoteCounterExistsOnlyWithThePackage) {
  struct Case {
    PackageState before;
    bool exists;
    PackageState after;
  } cases[] = {
      {Refused, false, Refused},  {RefusedButNeeded, false, RefusedButNeeded}, {WhenNeeded, true, Used},
      {Used, true, Used},         {Placed, true, Placed},
  };
  for (const Case& c : cases) {
    ThisRun().PackageFlags[PackageEndnotes] = c.before;
    EXPECT_EQ(UseEndnoteCounter(), c.exists) << static_cast<int>(c.before);
    EXPECT_EQ(ThisRun().PackageFlags[PackageEndnotes], c.after);
  }
}

}  // namespace
