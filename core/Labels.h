#pragma once
// Labels, the references to them and index entries: LaTeX keys each by a name, which the reader
// writes (through EscapeLabel, core/FileUtils.h) between the opening and the closing action. And the
// names that the output makes up for user lists.
#include <string>
#include <string_view>

#include "utils/DynString.h"
#include "utils/typedfs.h"

class DocumentReader;

// A label: a blank before it when the line holds text; on an empty line it marks the line as
// written without giving it text.
void BeginLabel(DocumentReader& reader);
void EndLabel(DocumentReader& reader);

// What a reference shows: the page of its label, or the label's number (section, note, counter).
enum class ReferenceKind : u8 { Page, Number };
void BeginReference(DocumentReader& reader, ReferenceKind kind);
void EndReference(DocumentReader& reader);

// An index entry; the document then gets its index package. What the reader writes between the
// two, its converted text, is held until the entry ends and written as IndexEntrySpelling gives it.
void BeginIndexEntry(DocumentReader& reader);
void EndIndexEntry(DocumentReader& reader);

// The converted text of an index entry as "\index{...}" holds it. The argument is read with the
// backslash made an ordinary character, so "\{" would leave a brace open: a brace of the text is
// "\textbraceleft{}" or "\textbraceright{}", and the text's own groups are balanced. makeindex then
// reads "@", "!", "|" and '"' as its own marks (sort key, level, page format, quote): each is quoted
// with '"' and comes out as itself.
std::string IndexEntrySpelling(std::string_view text);

// The n-th label (from 0) in letters starting at first ('a' or 'A'): a ... z, aa ... az, ba ...
// They stay valid in LaTeX however many a document holds: after "z" comes "aa", "ab", ...
DynString LetterLabel(int n, char first);
