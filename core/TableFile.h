#pragma once
// The two intermediate files between the passes. Line k of the text file (".STR") and record k of
// the table file (".TBL") belong together: whatever ends a text line writes its newline and its
// record in the same step. The table file is a sequence of records, each opened by a one-byte tag;
// numbers are little-endian. Pass 2 is its only reader.
#include <cstdio>

#include "core/AttributeStack.h"
#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// Record tags. The envelope and line-end letters double as tags.
enum TableTag : u8 {
  TagAttributes = 0xF0,  // n, then n attribute codes: the attributes open at this point
  TagTabStops = 'S',     // n, then n u16 stops in WordPerfect units
  TagColumns = 'M',      // the column count from this line on
  TagSpacing = 'l',      // u16 line spacing in 1/128 of a line
  TagCommentEnd = '%',   // a structural line, ending in a comment or carrying no text of its own
  TagLineEnd = 0xFF,     // end of the line's record
};

// Fields that follow a tag, for savestruct and loadstruct alike.
constexpr const char* IndentFields = "wb";  // indent, indent nesting
constexpr const char* SpacingFields = "w";
constexpr const char* TabStopField = "w";

// One line of pass 2 with what its record said.
struct PassTwoLine {
  DynString Text;
  u8 TabsSet = 0;
  i32 TabCount = 0;
  char Envelope = ' ';
  char LineEnd = 's';
  u8 Columns = 1;
  i8 NoText = 1;
  u8 CommentEnd = 0;
  AttributeStack Attributes;
  u8 ParBreakDone = 0;
  i32 Indent = 0;
  u8 IndentNesting = 0;
  u16 TabStops[40] = {};
  u16 Spacing = 0;  // the line spacing, in 1/128 of a line, that begins with this line; 0: unchanged
};

void WriteAttrRecord(DocumentReader& reader);
void WriteTabRecord(DocumentReader& reader);
void WriteLineRecord(DocumentReader& reader);
// The records after the newline of a line end: line record, line state reset, line counted,
// attribute record. The envelope stays as it is.
void FinishLineRecords(DocumentReader& reader);
// Ends the current line: newline, line record, attribute record.
void NewLine(DocumentReader& reader);
// Ends the current line ("\n" only with the flag) and adds n - 1 further line ends.
void NewLines(DocumentReader& reader, int n, bool newline);

// What ReadLineRecord needs beyond the line: the streams, and the spacing in force, so that a record
// that repeats it changes nothing.
struct TableReadState {
  FILE* table;
  FILE* output;
  FILE* messages;
  i32 spacing = 0;
};

// Reads one line record into line; a damaged record is reported and read as far as it goes.
void ReadLineRecord(TableReadState& state, PassTwoLine& line);
