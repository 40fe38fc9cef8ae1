/*
 * Carries what pass 2 must know about each text line from the reader of pass 1 through the table
 * stream. On the writing side a line end runs through NewLines and FinishLineRecords, which close
 * the record with the envelope, the line-end letter and TagLineEnd, then put the open attributes
 * at the head of the next one. On the reading side ReadLineRecord takes one record a call, tag by
 * tag, into a PassTwoLine. Both sides must agree on the bytes behind each tag, since a record
 * carries no length of its own.
 */
#include "core/TableFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "utils/BinaryIO.h"
#include "core/DocumentReader.h"
#include "core/FeatureHandlers.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Tables.h"
#include "core/TextHandlers.h"

// The table stream is the run's own, as its text stream is: its few bytes a record go straight into
// the buffer and come straight out of it, without a lock taken for each.

void WriteAttrRecord(DocumentReader& reader) {
  const AttributeStack& stack = reader.Attributes;
  int n = std::clamp(stack.opened, 0, AttributeStackSize);
  putc_unlocked(TagAttributes, reader.TableStream);
  putc_unlocked(n, reader.TableStream);
  for (int i = 0; i < n; ++i) putc_unlocked(stack.codes[i], reader.TableStream);
}

void WriteTabRecord(DocumentReader& reader) {
  int n = std::clamp(reader.TabCount, 0, TabStopCapacity);
  putc_unlocked(TagTabStops, reader.TableStream);
  putc_unlocked(n, reader.TableStream);
  for (int i = 0; i < n; ++i) savestruct(reader.TableStream, TabStopField, reader.TabStops[i]);
}

// LineEndCode must be set before the call. A plain line stores no envelope, as the reader starts
// from a blank one: ended with 's', its closing bytes are just 's' and 0xFF.
void WriteLineRecord(DocumentReader& reader) {
  FILE* table = reader.TableStream;
  switch (reader.LineEnvelope) {
    case Envelope::TableRow:
      // The rows of a table that breaks over pages are 'b', those of one that stays a block 'B'.
      if (reader.OpenTable != nullptr && reader.OpenTable->BreaksOverPages()) {
        putc_unlocked('b', table);
        UsePackage(PackageLongtable);
      } else {
        putc_unlocked('B', table);
      }
      break;
    case Envelope::Centred:
    case Envelope::CentredLine: putc_unlocked('C', table); break;
    case Envelope::Indented:
    case Envelope::IndentedAlt:
      putc_unlocked(static_cast<char>(reader.LineEnvelope), table);
      savestruct(table, IndentFields, reader.Indent, reader.IndentNesting);
      break;
    case Envelope::FlushLeft:
    case Envelope::FlushRight:
    case Envelope::TabLine:
    case Envelope::NestedLine:
    case Envelope::NestedEnd: putc_unlocked(static_cast<char>(reader.LineEnvelope), table); break;
    default:
      break;
  }
  putc_unlocked(reader.LineEndCode, table);
  putc_unlocked(TagLineEnd, table);
}

// The line record goes first, while the state still describes the ended line. The attribute record
// follows TagLineEnd and so belongs to the next line.
void FinishLineRecords(DocumentReader& reader) {
  WriteLineRecord(reader);
  // A line ended without its fill does not hand it to the next.
  reader.PendingCentreFill = CentreFill::None;
  reader.LineState = LineStatus::Empty;
  reader.FlushRightInTabs = 0;
  ++reader.LineCount;
  WriteAttrRecord(reader);
  // TabTo counts stops from here: a 3 left over would turn the next line's tab to stop 2 into a
  // blank.
  reader.LastTabIndex = 0;
}

void NewLine(DocumentReader& reader) { NewLines(reader, 1, true); }

// Without the flag the first line end writes only its records: n = 3 then gives two newlines but
// three records. An n below 1 counts as 1.
void NewLines(DocumentReader& reader, int n, bool newline) {
  if (newline) {
    EndHeadingText(reader);
    CloseHiddenText(reader);
  }
  for (int i = 0; i < std::max(n, 1); ++i) {
    if (newline || i > 0) {
      // The fill is part of the ending line, so it must come before the newline.
      EndCentreFill(reader);
      putc_unlocked('\n', reader.TextStream);
      reader.TextRun = {};
    }
    reader.LineEndCode = 's';
    FinishLineRecords(reader);
  }
}

namespace {
__attribute__((format(printf, 2, 3))) void Complain(const TableReadState& state, const char* format, ...) {
  if (state.messages == nullptr) return;
  va_list args;
  va_start(args, format);
  PutMessageV(state.messages, format, args);
  va_end(args);
}

void ReadTabStops(TableReadState& state, PassTwoLine& line) {
  line.TabsSet = 1;
  int n = getc_unlocked(state.table);
  if (n == EOF) return;
  // A record holds at most as many stops as a reader keeps.
  if (n > TabStopCapacity)
    Complain(state, _("\nError: tabent_num_of_tabs %d >= TABPOS_COUNT %d!"), n, TabStopCapacity);
  line.TabCount = 0;
  // Stops beyond the capacity are read too but dropped; left in the stream, their bytes would be
  // taken for tags.
  for (int i = 0; i < n; ++i) {
    u16 stop = 0;
    if (loadstruct(state.table, TabStopField, &stop) != 2) return;
    if (i < TabStopCapacity) line.TabStops[line.TabCount++] = stop;
  }
}

void ReadAttributes(TableReadState& state, PassTwoLine& line) {
  int n = getc_unlocked(state.table);
  if (n == EOF) return;
  // A second attribute record in the same line replaces the first instead of adding to it.
  AttrStackInit(line.Attributes);
  if (n > AttributeStackSize)
    Complain(state, _("\nError: attribute record of %d codes in table file, %d kept!"), n, AttributeStackSize);
  for (int i = 0; i < n; ++i) {
    int code = getc_unlocked(state.table);
    if (code == EOF) break;
    if (code >= AttributeCodeCount) {
      Complain(state, _("\nWarning: Strange attribute %d!"), code);
    } else if (line.Attributes.count < AttributeStackSize) {
      line.Attributes.codes[line.Attributes.count++] = static_cast<u8>(code);
    }
  }
  AttrSetOpened(line.Attributes, line.Attributes.count);
}

// The change stays with its line: records are read ahead of the line that is written, and the
// spacing must begin where the document changed it.
void ReadSpacing(TableReadState& state, PassTwoLine& line) {
  u16 value = 0;
  if (loadstruct(state.table, SpacingFields, &value) != 2 || value == 0 || value == state.spacing) return;
  line.Spacing = value;
  state.spacing = value;
}
}  // namespace

// Columns, line end, tab stops and indent are not reset: without a tag for them, the line keeps
// the values it came with.
void ReadLineRecord(TableReadState& state, PassTwoLine& line) {
  line.Envelope = ' ';
  line.CommentEnd = 0;
  line.TabsSet = 0;
  line.Spacing = 0;
  AttrStackInit(line.Attributes);
  for (int c = getc_unlocked(state.table); c != EOF && c != TagLineEnd; c = getc_unlocked(state.table)) {
    switch (c) {
      case '\n':
      case '\r':
        break;
      case '!':
      case 'B':
      case 'b':
      case 'C':
      case 'L':
      case 'Q':
      case 'R':
      case 'T':
      case '^':
      case 'q':
        line.Envelope = static_cast<char>(c);
        break;
      case 'I':
      case 'i': {
        line.Envelope = static_cast<char>(c);
        u16 indent = 0;
        u8 nesting = 0;
        // Both fields must be consumed here: an indent of 0x0142 starts with the byte 0x42, which
        // the loop would read as the envelope 'B'.
        loadstruct(state.table, IndentFields, &indent, &nesting);
        line.Indent = indent;
        line.IndentNesting = nesting;
        break;
      }
      case TagColumns: {
        int count = getc_unlocked(state.table);
        if (count != EOF) line.Columns = static_cast<u8>(count);
        break;
      }
      case 'P':
      case 'h':
      case 'p':
      case 's':
        line.LineEnd = static_cast<char>(c);
        break;
      case TagCommentEnd:
        line.CommentEnd = 1;
        break;
      case TagTabStops:
        ReadTabStops(state, line);
        break;
      case TagSpacing:
        ReadSpacing(state, line);
        break;
      case TagAttributes:
        ReadAttributes(state, line);
        break;
      // Just the one byte is skipped, so whatever follows it is tried as a tag in turn.
      default:
        Complain(state, _("\nError: Bad command '%c' in table file!"), c);
        break;
    }
  }
}
