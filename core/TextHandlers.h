#pragma once
// The pass-1 handlers for text and layout that every reader calls: converted text, line and
// paragraph ends, page breaks, indentation, centring, flush right, justification, tabs, table cells
// and rows, columns, horizontal rules and hyphenation. Each writes LaTeX to the reader's text file,
// keeps the table file in step with it, updates the line state and names the object in
// ObjectDescription for the log (a leading '!' marks an object recognised but not converted).
//
// A handler that reads its parameters from the input takes a format: 3 WordPerfect for Macintosh
// 3.x (big-endian numbers), 4 WordPerfect 4.x, 5 WordPerfect 5.x, 6 WordPerfect 6.x. A truncated
// input gives 0 for every field that could not be read.
#include "utils/typedfs.h"

class DocumentReader;

// The only way converted characters reach the text file: switches the script when the text needs
// another one, opens the pending attributes, and inside a math group turns text accents into their
// math forms. A null or empty text writes nothing.
void CharacterStr(DocumentReader& reader, const char* text);
// Ends the current line with the given line end ('s', 'h', 'p' or 'P').
void EndParagraph(DocumentReader& reader, char lineEnd);
void HardReturn(DocumentReader& reader);
void SoftReturn(DocumentReader& reader);
void InvisibleSoftReturn(DocumentReader& reader);
void HardPage(DocumentReader& reader);
void CenterPage(DocumentReader& reader);
void CenterLine(DocumentReader& reader);
// dotLeader 1 fills the gap with dots.
void FlushRight(DocumentReader& reader, int dotLeader);
// Format 0 indents to the first tab stop; 20 reads the index of the tab stop to indent to.
void StartIndent(DocumentReader& reader, int format);
void EndIndent(DocumentReader& reader);
// A format with bit 7 set carries the justification code in its low two bits.
void SetJustification(DocumentReader& reader, int format);
void TabChar(DocumentReader& reader, int format);
void TableCell(DocumentReader& reader);
// kind 0 plain, 1-6 a single rule below the row, 7-8 a double rule.
void TableRow(DocumentReader& reader, int kind);
void EndTable(DocumentReader& reader);
// count below 2 goes back to one column.
void SetColumns(DocumentReader& reader, i8 count);
// format 5 or 6 reads the rule from the input; any other value is minus the thickness of a rule
// across the text width (0: the default thickness).
void HorizontalLine(DocumentReader& reader, int format);
// flag 1 on, 0 off.
void SetHyphenation(DocumentReader& reader, int flag);
void CancelHyphenation(DocumentReader& reader);
void HyphenChar(DocumentReader& reader);
void SoftHyphen(DocumentReader& reader);
// value bit 0 widow control, bit 1 orphan control; 6 reads the WordPerfect 6.x flag from the input.
void WidowOrphan(DocumentReader& reader, int value);
