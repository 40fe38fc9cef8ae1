#pragma once
// The pass-1 handlers that convert document features rather than line layout: colours, fonts and
// font sizes, the date, page numbers and their position, headers and footers, note and page
// counters, endnote placement, table-of-contents marks, paragraph numbers, definition marks and
// languages, and the notes about features the program cannot convert yet. The attribute handlers
// live in AttributeHandlers.h.
//
// Like the text handlers, each works on a reader: it writes to the text file, fills the reader's
// ObjectDescription and raises the package flags the output needs. They take values: the readers
// decode their documents' parameters themselves.
#include <optional>

#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// Sectioning commands by attribute code - 17 (AttrPartTitle); the last, the group, has none.
constexpr int SectionNameCount = 8;
extern const char* const SectionNames[SectionNameCount];

// A colour; only the low byte of each component is used.
struct ColorRecord {
  u32 red;
  u32 green;
  u32 blue;
};

// Switches the text colour, by name for the eight named ones; nothing but the description when
// colours are refused or LaTeX 2.09 is the target.
void ApplyColor(DocumentReader& reader, const ColorRecord& color);
// Size in 1/50 point (0 or below: none); name may be null.
void SetFont(DocumentReader& reader, int size, const char* name);
// A size change alone, in 1/50 point.
void ApplyFontSize(DocumentReader& reader, int size);
void InsertDate(DocumentReader& reader);
void InsertPageNumber(DocumentReader& reader);
// The kinds HeaderFooter takes: WordPerfect's two headers and two footers, each of which a page may
// show beside the other; a document with one of each uses the A ones.
enum HeaderFooterSlot : int { HeaderA = 0, HeaderB = 1, FooterA = 2, FooterB = 3 };
// The pages a header or footer stands on (the other pages keep theirs).
constexpr int OccurrenceNever = 0;
constexpr int OccurrenceAll = 1;
constexpr int OccurrenceOdd = 2;
constexpr int OccurrenceEven = 4;
constexpr int OccurrenceFirst = 8;
constexpr int OccurrenceLast = 16;
// Opens a header or footer of the slot (any other kind opens a plain group) for the occurrence.
// The reader then writes the text and the closing "}" (HeaderFooterText does both).
void HeaderFooter(DocumentReader& reader, int kind, int occurrence);
// Once the last line of the header or footer that HeaderFooter opened has ended (its opening line
// ended right after HeaderFooter), before its closing brace: its lines count for the room the page
// gives the tallest one.
void HeaderFooterEnded(DocumentReader& reader);
// Places the page number: 0 nowhere, 1-3 top left, centre, right, 4 top on the outer side, 5-7
// bottom left, centre, right, 8 bottom on the outer side, 9 and 10 top and bottom on the inner side;
// any other position places it nowhere. fontFlags: the number's size and appearance word (0: none).
void PlacePageNumber(DocumentReader& reader, int position, u16 fontFlags);
// The header, footer and page-number parts that the current page leaves out.
struct SuppressedParts {
  bool headerA = false;
  bool headerB = false;
  bool footerA = false;
  bool footerB = false;
  bool pageNumber = false;
};
// Only a page without all four headers and footers is converted: as a plain or an empty page.
void SuppressPageParts(DocumentReader& reader, const SuppressedParts& parts);
// The counters of pages and notes. The note counters hold the number of the last note, so that
// the next one gets the number after it.
void SetPageCounter(DocumentReader& reader, unsigned number);
void SetFootnoteCounter(DocumentReader& reader, unsigned number);
// The endnotes package becomes used unless refused; refused, only the description is written.
void SetEndnoteCounter(DocumentReader& reader, unsigned number);
void PlaceEndnotes(DocumentReader& reader);

// The start and the end of a table-of-contents mark of the given level: the text between becomes a
// sectioning command's title or a contents entry.
void OpenTocMark(DocumentReader& reader, int level);
void CloseTocMark(DocumentReader& reader, int level);
// Whether the text of a heading (a sectioning command's title or a contents entry) is open on the
// line. Its argument holds one paragraph: a line break in it is a blank, and whatever else ends the
// line (a paragraph, a list, a table, a listing) ends the heading first, through EndHeadingText; the
// heading's end mark then finds nothing to close. A heading with no text yet waits for its text.
bool HeadingTextOpen(const DocumentReader& reader);
void EndHeadingText(DocumentReader& reader);
// A heading with no text yet that a list or a centred, flush or indented block begins in holds that
// block's text: where its sectioning command cannot stand there, it becomes the text's
// table-of-contents entry.
void HeadingEntersBlock(DocumentReader& reader);
// The level whose marks become sections (1 for a format whose headings count from 1, as HTML's
// <h1>); until a reader says, the first mark of the document decides.
void CountHeadingsFrom(DocumentReader& reader, int sectionLevel);
// An automatic number (no level) takes the level of the tab stop it stands at and prints, through
// the style package's \ParNum, the next number of that level; an explicit one shows a sectioning
// counter.
void PlaceParagraphNumber(DocumentReader& reader, std::optional<int> explicitLevel);
// kind: the mark's signed kind byte (by kind / 16: 0 contents, 1 index, 2 user list (kind & 15) + 1,
// 3 table of authorities); listLevel: the level of a user list's entries, counted from 0.
void PlaceDefinitionMark(DocumentReader& reader, int kind, int listLevel);
void PrintIndex(DocumentReader& reader);
// The language of a two-letter WordPerfect code, the first letter in the low byte. A code whose
// letters are not both printable only names itself (emptily) in the description.
void SelectLanguage(DocumentReader& reader, u16 code);
// Whether SelectLanguage writes a selection for the code: a language of the table not excluded.
bool LanguageSelectable(u16 code);
// The code of two letters as SelectLanguage takes it: LanguageCode("US").
constexpr u16 LanguageCode(const char (&letters)[3]) {
  return static_cast<u16>(static_cast<u8>(letters[0]) | static_cast<u8>(letters[1]) << 8);
}

// Asks the user for the document of a feature not converted yet, once per run of the same feature.
// formatName names the kind of file ("WPG", "WMF"...). Returns 0 when nothing was written.
int UnimplementedNote(DocumentReader& reader, const char* feature, const char* formatName);
// Reports exhausted memory on the reader's message stream, or on standard error without a reader.
void OutOfMemoryNote(DocumentReader* reader);
