// The Macintosh groups that hold a text of their own - footnotes, endnotes, headers and footers - and
// the undo groups, whose undone text is stepped over.
#include <cstdio>

#include "core/AttributeHandlers.h"
#include "core/AttributeStack.h"
#include "core/FeatureHandlers.h"
#include "core/HeaderFooterText.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/NestedText.h"
#include "core/Notes.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/TableFile.h"
#include "core/TextHandlerSupport.h"
#include "core/TextHandlers.h"
#include "readers/wordperfect/WpMac3Groups.h"

namespace {

// A view counts from its own start; adding its origin gives the input positions that
// WalkWpMac3Text expects.
i64 CursorOf(const ByteView& part) { return static_cast<i64>(part.Origin() + part.Position()); }
i64 EndOf(const ByteView& part) { return static_cast<i64>(part.Origin() + part.Size()); }

// A note's text: hard returns and hard pages break the line inside the note, soft ones are blanks.
void ConvertNote(WpMac3Reader& r, WpObject& object, bool endnote) {
  const char* name = endnote ? "Endnote" : "Footnote";
  const i64 position = r.ObjectPosition;
  ByteView data = WpMac3GroupData(r, object);
  data.U8();
  if (!endnote) {
    data.Skip(24);
    // A footnote has a list of four-byte entries that an endnote lacks; both then have one of
    // six-byte entries. With a = 2 and b = 1 a footnote's text starts 1 + 24 + 2 + 8 + 2 + 6 = 43
    // bytes into the data.
    const u16 a = data.BE16();
    data.Skip(4 * u64{a});
  } else {
    data.Skip(26);
  }
  const u16 b = data.BE16();
  data.Skip(6 * u64{b});
  // One test after all the skips covers them together, and it comes before the note is opened, so
  // a corrupted group leaves no half-written note.
  if (data.Failed()) {
    ReportCorruptedWpMac3Group(r, position);
    return;
  }
  if (!NestingAllowed(r)) {
    r.Describe("!%s", name);
    return;
  }
  Note note(r, endnote ? NoteKind::Endnote : NoteKind::Footnote);
  const i64 end = EndOf(data);
  WalkWpMac3Text(r, CursorOf(data), end, [&r, end](u8 code) {
    // These branches leave ObjectPosition alone, so the walk takes each such code as one byte.
    if (code == 0x0A || code == 0x0C) {
      BreakNoteLine(r, "\\\\ ");
    } else if (code == 0x0B || code == 0x0D) {
      PutText(r, " ");
    } else {
      // The handler moves the position behind its object; the plain run that follows is bounded by
      // end so that it cannot run into the group's trailer.
      r.HandleWpMac3Object();
      r.CopyPlainText(end);
    }
    return true;
  });
  note.End();
  // The inner objects set descriptions of their own, so the group's name is set after the walk.
  r.Describe("%s", name);
}

// Header and footer occurrences by the low bits of their byte: never, all, odd, even pages.
constexpr int Occurrences[4] = {0, 4, 2, 1};

// Indexed by the type byte; WpMac3Undo checks that it is below 4 first.
const char* const UndoTypes[] = {"Invalid Start", "Invalid End", "Valid Start", "Valid End"};

// Takes values off the undo stack until value comes off; any other value taken means the groups do
// not nest.
void PopUndoUntil(WpMac3Reader& r, int value, int type) {
  // Taking -5 off a stack of -5, 7 reports the 7, drops it and then takes the -5. An empty stack
  // ends the loop without a message.
  while (!r.UndoStack.empty()) {
    const int top = r.UndoStack.back();
    r.UndoStack.pop_back();
    if (top == value) return;
    if (r.MessageOut != nullptr && ShowMessageOfKind(N_("Undo/Redo stack is corrupted")))
      PutMessage(r.MessageOut, _("\nError: Undo/Redo stack is corrupted, Type=%d!"), type);
  }
}

}  // namespace

void ReportCorruptedWpMac3Group(WpMac3Reader& reader, i64 position) {
  ReportInconsistentObject(reader, position);
  reader.Describe("Corrupted!!");
}

void WpMac3Footnote(WpMac3Reader& r, WpObject& object) { ConvertNote(r, object, false); }
void WpMac3Endnote(WpMac3Reader& r, WpObject& object) { ConvertNote(r, object, true); }

// The low two bits of the subcode choose the kind: 0 and 1 are headers, 2 and 3 footers.
void WpMac3HeaderFooter(WpMac3Reader& r, WpObject& object) {
  const int kind = r.ObjectSubcode;
  const char* name = (kind & 3) <= 1 ? "Header" : "Footer";
  const i64 position = r.ObjectPosition;
  ByteView data = WpMac3GroupData(r, object);
  // Data this short is named in the log but not treated as corrupted.
  if (data.Size() <= 18) {
    r.Describe("%s", name);
    return;
  }
  // With n = 4 the occurrence byte lies at 14 + 2 + 4 = 20 and the text starts at 27.
  data.Skip(1 + 13);
  const u16 n = data.BE16();
  data.Skip(n);
  const u8 occurrence = data.U8();
  data.Skip(6);
  if (data.Failed()) {
    ReportCorruptedWpMac3Group(r, position);
    return;
  }
  if (!NestingAllowed(r)) {
    r.Describe("!%s", name);
    return;
  }
  HeaderFooterText header(r, kind, Occurrences[occurrence & 3],
                          {.lines = HeaderLines::Uncounted,
                           .centredLineEnd = HeaderFooterText::CentredLineEnd::StructuralLine,
                           .script = HeaderFooterText::ScriptInside::Carried});
  // Unlike in a note, line and page codes get no special treatment here and go to their ordinary
  // handlers.
  WalkWpMac3Text(r, CursorOf(data), EndOf(data), [&r](u8) {
    r.HandleWpMac3Object();
    return true;
  });
  header.Close();
  r.Describe("%s", name);
}

void WpMac3Undo(WpMac3Reader& r, WpObject& object) {
  const i64 position = r.ObjectPosition;
  ByteView data = WpMac3GroupData(r, object);
  const u8 type = data.U8();
  // Little-endian, unlike the lengths of the large groups.
  const u16 number = data.LE16();
  if (data.Failed()) {
    ReportCorruptedWpMac3Group(r, position);
    return;
  }
  const bool undoing = Setting().UndoRedoFlag != 0;
  // Only an invalid start met with an empty stack begins the stepping over. Invalid edits are
  // stacked as negative numbers and valid ones as positive, so that an end matches a start of its
  // own kind.
  if (undoing && type == 0 && r.UndoStack.empty() && NestingAllowed(r) && object.end != WpObject::NoEnd) {
    // The text of an undone edit is stepped over up to the code that closes it.
    r.UndoStack.push_back(-number);
    if (r.LogStream != nullptr)
      std::fprintf(r.LogStream, "\n%*sIgnored from undo %d:", 2 * static_cast<i8>(r.NestingDepth), "", number);
    // In Scan mode no code acts, so the undone text is measured but not written.
    NestedText undone(r, NestedText::KeepAttributes, Nesting::Scan);
    // Stays at the end of the file if no closing group turns up; the rest of the text is then
    // stepped over.
    i64 end = r.InputEnd();
    WalkWpMac3Text(r, object.end, r.InputEnd(), [&](u8 code) {
      if (code == 0xCD) {
        // A separate view leaves the reader's own input behind the code, where HandleWpMac3Object
        // needs it.
        ByteView fields = r.Input.From(r.ObjectPosition + u64{1});
        const u8 otherType = fields.U8();
        const int otherNumber = fields.LE16();
        // Start 5 invalid, start 7 valid, end 7 valid, end 5 invalid gives -5; -5, 7; -5; empty,
        // and the walk stops there.
        switch (otherType) {
          case 0: r.UndoStack.push_back(-otherNumber); break;
          case 1: PopUndoUntil(r, -otherNumber, otherType); break;
          case 2: r.UndoStack.push_back(otherNumber); break;
          case 3: PopUndoUntil(r, otherNumber, otherType); break;
          default: break;
        }
        if (r.UndoStack.empty()) {
          // Steps over the closing group itself, so that the main walk resumes behind it.
          r.HandleWpMac3Object();
          end = r.ObjectPosition;
          return false;
        }
      }
      r.HandleWpMac3Object();
      return true;
    });
    undone.Leave();
    // AdvanceWpObject continues from this end; the maximum keeps it from falling before the
    // group's own end.
    object.end = std::max<i64>(end, object.end);
  }
  // Groups that did not start a skip are only described, with "!" when undo handling is off.
  if (type < 4)
    r.Describe("%sUndo (%s:%d)", undoing ? "" : "!", UndoTypes[type], number);
  else {
    if (r.MessageOut != nullptr && ShowMessageOfKind(N_("Strange Undo type")))
      PutMessage(r.MessageOut, _("\nWarning: Strange Undo type:%d!"), type);
    r.Describe("%sUndo (?%d:%d)", undoing ? "" : "!", type, number);
  }
}
