#pragma once
// The 5.x handlers of page layout and marks: margins, line spacing, tab sets, fonts, column
// definitions, line numbering, advances, non-editable display groups, table-of-contents and
// user-list marks, index entries, labels and references, and the thin adapters that hand the
// remaining layout groups to the shared handlers with the 5.x format.
//
// Each row handler is called by the code table with the input standing behind the group's length.
// Every field a handler reads must lie inside the group's data, which ends four bytes before the
// group's end (a copy of the length, the subcode and the code); a group too short for its fields is
// reported as a corrupted object and left unconverted.
#include "readers/wordperfect/Wp5Reader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/typedfs.h"

// 0xD0/1: left and right margin.
void Wp5Margins(Wp5Reader& reader, WpObject& object);
// 0xD0/2: line spacing, written to the table file.
void Wp5LineSpacing(Wp5Reader& reader, WpObject& object);
// 0xD0/4: the tab stops, absolute or relative to the left margin.
void Wp5TabSet(Wp5Reader& reader, WpObject& object);
// 0xD1/1: font size and name (the name from the prefix's font packets).
void Wp5Font(Wp5Reader& reader, WpObject& object);
// 0xD2/1: the column count that the next columns-on code uses.
void Wp5ColumnDef(Wp5Reader& reader, WpObject& object);
// 0xD3/5: line numbering on or off.
void Wp5LineNumbering(Wp5Reader& reader, WpObject& object);
// 0xD3/6: vertical or horizontal advance.
void Wp5Advance(Wp5Reader& reader, WpObject& object);
// 0xD4/4: the codes inside the group are converted as if they stood in the text.
void Wp5NonEditableDisplay(Wp5Reader& reader, WpObject& object);
// 0xD7/0: start of a table-of-contents mark or of a user-list entry.
void Wp5MarkStart(Wp5Reader& reader, WpObject& object);
// 0xD7/3: index entry.
void Wp5Index(Wp5Reader& reader, WpObject& object);
// 0xD7/7: reference to a label (page or number).
void Wp5Reference(Wp5Reader& reader, WpObject& object);
// 0xD7/8: label.
void Wp5Label(Wp5Reader& reader, WpObject& object);

// Writes the text from ObjectPosition up to end (or a 0 byte) as a label key: plain characters and
// extended characters are escaped for a label name (as text for an index entry), other codes are
// converted as objects.
void Wp5LabelText(Wp5Reader& reader, i64 end, KeyText form = KeyText::Key);

// Adapters to the shared handlers, reading their data in the 5.x format.
void Wp5Justification(Wp5Reader& reader, WpObject& object);            // 0xD0/6
void Wp5SuppressPageNumbering(Wp5Reader& reader, WpObject& object);    // 0xD0/7
void Wp5PageNumberPosition(Wp5Reader& reader, WpObject& object);       // 0xD0/8
void Wp5Color(Wp5Reader& reader, WpObject& object);                    // 0xD1/0
void Wp5PaletteColor(Wp5Reader& reader, WpObject& object);             // 0xD1/2
void Wp5FootnoteNumber(Wp5Reader& reader, WpObject& object);           // 0xD3/2
void Wp5EndnoteNumber(Wp5Reader& reader, WpObject& object);            // 0xD3/3
void Wp5SetPageNumber(Wp5Reader& reader, WpObject& object);            // 0xD3/4
void Wp5Language(Wp5Reader& reader, WpObject& object);                 // 0xD3/0x11
void Wp5EndMark(Wp5Reader& reader, WpObject& object);                  // 0xD7/1
void Wp5DefinitionMark(Wp5Reader& reader, WpObject& object);           // 0xD7/2
void Wp5PlaceEndnotes(Wp5Reader& reader, WpObject& object);            // 0xD7/5
void Wp5Date(Wp5Reader& reader, WpObject& object);                     // 0xD8/0
void Wp5ParagraphNumber(Wp5Reader& reader, WpObject& object);          // 0xD8/1
void Wp5PageNumber(Wp5Reader& reader, WpObject& object);               // 0xD8/3
void Wp5HorizontalLine(Wp5Reader& reader, WpObject& object);           // 0xDA/5
