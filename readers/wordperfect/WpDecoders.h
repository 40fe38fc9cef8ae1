#pragma once
// The parameters of the shared pass-1 handlers as each WordPerfect generation lays them out. A
// decoder reads one object's fields from a view standing at them and gives values; a field that the
// view no longer holds reads as 0. The entry points under the handlers' own names decode the input
// at the reader's input position for the format given (FormatMac3, FormatWp4, FormatWp5, FormatWp6)
// and hand the values to the core's actions; the readers of every generation call these.
#include <optional>

#include "utils/ByteView.h"
#include "core/AttributeHandlers.h"
#include "core/FeatureHandlers.h"
#include "core/TextHandlers.h"
#include "utils/typedfs.h"

class DocumentReader;

// The generations whose layouts the entry points' format argument names.
constexpr int FormatMac3 = 3;  // WordPerfect for Macintosh 3.x (big-endian numbers)
constexpr int FormatWp4 = 4;
constexpr int FormatWp5 = 5;
constexpr int FormatWp6 = 6;

// Where a page number stands (as PlacePageNumber takes it) and, in 6.x, the font flags it is set with.
struct PageNumberPlace {
  u8 position = 0;
  u16 fontFlags = 0;
};

// A definition mark: its signed kind byte and, for a user list, the level of its entries.
struct DefinitionMarkFields {
  int kind = 0;
  int listLevel = 0;
};

// A note counter's number in WordPerfect 4.x's own footnote-number code: one big-endian word.
constexpr int FormatFootnoteWord = 0xFC;

// ---------------------------------------------------------------- Macintosh 3.x (big-endian)
u16 Mac3DecodePageNumber(ByteView& fields);
u16 Mac3DecodeNoteNumber(ByteView& fields);
PageNumberPlace Mac3DecodePageNumberPosition(ByteView& fields);
SuppressedParts Mac3DecodeSuppress(ByteView& fields);
ColorRecord Mac3DecodeColor(ByteView& fields);
// The two-letter code (first letter in the low byte) of the language number; 0 for a number that
// the language table does not know.
u16 Mac3DecodeLanguage(ByteView& fields);
// Justification codes in the order of the other generations.
int Mac3DecodeJustification(ByteView& fields);
// A Macintosh tab carries its alignment but no position.
TabTarget Mac3DecodeTab(ByteView& fields);

// ---------------------------------------------------------------- 4.x
u16 Wp4DecodePageNumber(ByteView& fields);
u16 Wp4DecodeNoteNumber(ByteView& fields);
u16 Wp4DecodeFootnoteWord(ByteView& fields);
PageNumberPlace Wp4DecodePageNumberPosition(ByteView& fields);
// 4.x has footer B on the bit of header B.
SuppressedParts Wp4DecodeSuppress(ByteView& fields);
// In 1/50 point, like every font size the handlers take: the new pitch taken as the size.
int Wp4DecodeFontSize(ByteView& fields);
i32 Wp4DecodeIndent(ByteView& fields);
int Wp4DecodeJustification(ByteView& fields);
// 4.x (and Macintosh 3.x) marks carry no list level.
DefinitionMarkFields Wp4DecodeDefinitionMark(ByteView& fields);

// ---------------------------------------------------------------- 5.x
u16 Wp5DecodePageNumber(ByteView& fields);
// The number of the last note before the next one (the document names the next one's).
u16 Wp5DecodeNoteNumber(ByteView& fields);
PageNumberPlace Wp5DecodePageNumberPosition(ByteView& fields);
SuppressedParts Wp5DecodeSuppress(ByteView& fields);
// The colour layout of 5.x, which the other generations but Macintosh 3.x share.
ColorRecord Wp5DecodeColor(ByteView& fields);
int Wp5DecodeFontSize(ByteView& fields);
u16 Wp5DecodeLanguage(ByteView& fields);
i32 Wp5DecodeIndent(ByteView& fields);
int Wp5DecodeJustification(ByteView& fields);
// The alignment comes from the flag byte before the group (the reader keeps it as the subcode).
TabTarget Wp5DecodeTab(ByteView& fields, u8 flag);
HorizontalRule Wp5DecodeHorizontalLine(ByteView& fields);
// The level byte of a contents mark, as 3.x and 4.x have it too.
int Wp5DecodeTocLevel(ByteView& fields);
// None for an automatic number, else the explicit level.
std::optional<int> Wp5DecodeParagraphNumber(ByteView& fields);
DefinitionMarkFields Wp5DecodeDefinitionMark(ByteView& fields);
// The attribute code; -1 when the input holds none (which makes the strange attribute 127).
int Wp5DecodeAttribute(ByteView& fields);

// ---------------------------------------------------------------- 6.x
u16 Wp6DecodePageNumber(ByteView& fields);
// As in 5.x, the number of the last note before the next one.
u16 Wp6DecodeNoteNumber(ByteView& fields);
// The position byte lies inside the block before the font flags: the decoder goes back to it.
PageNumberPlace Wp6DecodePageNumberPosition(ByteView& fields);
SuppressedParts Wp6DecodeSuppress(ByteView& fields);
int Wp6DecodeFontSize(ByteView& fields);
u16 Wp6DecodeLanguage(ByteView& fields);
i32 Wp6DecodeIndent(ByteView& fields);
int Wp6DecodeJustification(ByteView& fields);
TabTarget Wp6DecodeTab(ByteView& fields, u8 subcode);
// None for a vertical line.
std::optional<HorizontalRule> Wp6DecodeHorizontalLine(ByteView& fields);
// Widow and orphan control share one flag.
int Wp6DecodeWidowOrphan(ByteView& fields);
int Wp6DecodeTocLevel(ByteView& fields);

// ---------------------------------------------------------------- entry points
// The entry points decode the object's fields that the reader hands them: a view of the input that
// stands where the layout starts and ends with the object's data, so that no field of a short
// object is taken from the bytes behind it. The input itself does not move: the frame moves it.

// Format 3 has a layout of its own; every other format takes that of 5.x.
void SetColor(DocumentReader& reader, ByteView fields, int format);
// A format without the code sets no size.
void SetFontSize(DocumentReader& reader, ByteView fields, int format);
// Format 0 indents to the first tab stop; 20 reads the index of the tab stop to indent to.
void StartIndent(DocumentReader& reader, ByteView fields, int format);
// A format with bit 7 set carries the justification code in its low two bits; format 1 numbers the
// codes as Macintosh 3.x does.
void SetJustification(DocumentReader& reader, ByteView fields, int format);
// Formats 5 and 6 take the alignment from the object's sub-code; formats other than 3, 5 and 6
// place no tab.
void TabChar(DocumentReader& reader, ByteView fields, int format, u8 subcode);
// Format 5 or 6 reads the rule (5.x: from the group's data start, which becomes ObjectPosition);
// any other value is minus the thickness of a rule across the text width (0: the default thickness).
void HorizontalLine(DocumentReader& reader, ByteView fields, int format);
// value bit 0 widow control, bit 1 orphan control; 6 reads the 6.x flag.
void WidowOrphan(DocumentReader& reader, ByteView fields, int value);
// An argument of 0 or below is the level itself (its absolute value); a positive one is the format
// of the level byte in the input.
void StartTocMark(DocumentReader& reader, ByteView fields, int levelOrFormat);
void EndTocMark(DocumentReader& reader, ByteView fields, int levelOrFormat);
void ParagraphNumber(DocumentReader& reader, ByteView fields);
// Formats above 4 read the level of a user list.
void DefinitionMark(DocumentReader& reader, ByteView fields, int format);
// Code 0xFF: the code byte is read from the input.
void AttributeOn(DocumentReader& reader, ByteView fields, int code);
void AttributeOff(DocumentReader& reader, ByteView fields, int code);
// Formats 3, 5 and 6 read the language; any other argument is the two-letter code itself, the
// first letter in the low byte.
void SetLanguage(DocumentReader& reader, ByteView fields, int formatOrCode);
// Any other format takes the position byte at the input position, formats up to 5 without going
// beyond 8.
void PageNumberPosition(DocumentReader& reader, ByteView fields, int format);
// Formats 3, 4, 5 and 6; any other does nothing.
void SuppressPageNumbering(DocumentReader& reader, ByteView fields, int format);
// A format without the code writes "\setcounter{page}{0}".
void SetPageNumber(DocumentReader& reader, ByteView fields, int format);
// Formats 3, 4, 5, 6 and FormatFootnoteWord; any other does nothing.
void SetFootnoteNumber(DocumentReader& reader, ByteView fields, int format);
// Formats 3, 5 and 6; any other does nothing.
void SetEndnoteNumber(DocumentReader& reader, ByteView fields, int format);
