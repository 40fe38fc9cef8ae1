#pragma once
// The 4.x and 1.x groups that hold a text of their own or run to the next copy of their code: notes,
// the old footnotes, comments, headers and footers, index entries, printer commands, overstrike,
// table-of-authorities entries and definition marks. Each converts its text object by object with
// HandleWp4Object under a nesting mode of its own, one level deeper (up to the nesting limit), leaves
// the surrounding line as it found it, stops at the end of the file, and sets the object end behind
// the closing copy of its code.
#include <algorithm>

#include "readers/wordperfect/Wp4Reader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/ByteView.h"

// The data of a group of fixed length: from the input position up to the closing copy of the code,
// never beyond the file; empty for a group without a known end.
inline ByteView Wp4GroupData(const Wp4Reader& reader, const WpObject& object) {
  const i64 start = WpInputPosition(reader);
  const i64 end = object.end == WpObject::NoEnd ? start : std::min(object.end - 1, reader.InputEnd());
  return reader.Input.Sub(static_cast<u64>(start), static_cast<u64>(std::max<i64>(0, end - start)));
}

// Reports the group at position as one whose fields do not fit ("Corrupted!!").
void ReportCorruptedWp4Group(Wp4Reader& reader, i64 position);

void Wp4Comment(Wp4Reader& reader, WpObject& object);             // 0xF2 "Comment"
void Wp4Note(Wp4Reader& reader, WpObject& object);                // 0xE2 "Footnote" or "Endnote"
void Wp4Footnote(Wp4Reader& reader, WpObject& object);            // 0xD2 "Footnote"
void Wp4HeaderFooter(Wp4Reader& reader, WpObject& object);        // 0xD1 "Header" or "Footer"
void Wp4Index(Wp4Reader& reader, WpObject& object);               // 0xEA "Index"
void Wp4Overstrike(Wp4Reader& reader, WpObject& object);          // 0x99 "Overstrike"
void Wp4PrinterCommand(Wp4Reader& reader, WpObject& object);      // 0xDF "Ptr Cmnd": kept, hidden
void Wp4TableOfAuthorities(Wp4Reader& reader, WpObject& object);  // 0xED "!ToA:<short form>"
void Wp4DefinitionMark(Wp4Reader& reader, WpObject& object);      // 0xE9
void Wp1Note(Wp4Reader& reader, WpObject& object);                // 1.x 0xE2 "Footnote" or "Endnote"
