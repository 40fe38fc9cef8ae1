#pragma once
// The pass-1 handlers that convert document features rather than line layout: colours, fonts and
// font sizes, the date, page numbers and their position, headers and footers, note and page
// counters, endnote placement, table-of-contents marks, paragraph numbers, definition marks and
// languages, and the notes about features the program cannot convert yet. The attribute handlers
// live in AttributeHandlers.h.
//
// Like the text handlers, each works on a reader: it writes to the text file, fills the reader's
// ObjectDescription and raises the package flags the output needs. Handlers that read their own
// parameters take a format that says how the bytes are laid out: 3 WordPerfect for Macintosh 3.x
// (big-endian), 4 WordPerfect 4.x, 5 WordPerfect 5.x, 6 WordPerfect 6.x. A parameter the input
// cannot supply any more reads as 0.
#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// Sectioning commands by attribute code - 17 (AttrPartTitle); the last, the group, has none.
constexpr int SectionNameCount = 8;
extern const char* const SectionNames[SectionNameCount];

// A colour given by value rather than read from the input; only the low byte of each is used.
struct ColorRecord {
  u32 red;
  u32 green;
  u32 blue;
};

// With a record the format is not used; without one the three components are read.
void SetColor(DocumentReader& reader, int format, const ColorRecord* record = nullptr);
// Size in 1/50 point (0 or below: none); name may be null.
void SetFont(DocumentReader& reader, int size, const char* name);
void SetFontSize(DocumentReader& reader, int format);
void InsertDate(DocumentReader& reader);
void InsertPageNumber(DocumentReader& reader);
// Opens a header (kind 0-1) or footer (kind 2-3) for occurrence 0 never, 1 all pages, 2 odd, 4 even
// pages. The reader then writes the text and the closing "}".
void HeaderFooter(DocumentReader& reader, int kind, int occurrence);
void PageNumberPosition(DocumentReader& reader, int format);
void SuppressPageNumbering(DocumentReader& reader, int format);
void SetPageNumber(DocumentReader& reader, int format);
// Besides the four formats also 0xFC: one big-endian u16 that is the number itself.
void SetFootnoteNumber(DocumentReader& reader, int format);
void SetEndnoteNumber(DocumentReader& reader, int format);
void PlaceEndnotes(DocumentReader& reader);

// An argument of 0 or below is the level itself (its absolute value); a positive one is the format
// of the level byte in the input.
void StartTocMark(DocumentReader& reader, int levelOrFormat);
void EndTocMark(DocumentReader& reader, int levelOrFormat);
// An automatic number takes the level of the tab stop it stands at and prints, through the style
// package's \ParNum, the next number of that level; an explicit one shows a sectioning counter.
void ParagraphNumber(DocumentReader& reader);
void DefinitionMark(DocumentReader& reader, int format);
void PrintIndex(DocumentReader& reader);
// Formats 3, 5 and 6 read the language from the input; any other argument is the two-letter code
// itself, the first letter in the low byte.
void SetLanguage(DocumentReader& reader, int formatOrCode);

// Asks the user for the document of a feature not converted yet, once per run of the same feature.
// formatName names the kind of file ("WPG", "WMF"...). Returns 0 when nothing was written.
int UnimplementedNote(DocumentReader& reader, const char* feature, const char* formatName);
// Reports exhausted memory on the reader's message stream, or on standard error without a reader.
void OutOfMemoryNote(DocumentReader* reader);
