#pragma once
// The 6.x codes that carry a text of their own or govern the objects after them: comments,
// footnotes and endnotes, headers and footers (their text lies in a resource), overstrike, table
// definitions (the table's rows follow the definition) and undo groups (the text of an undone edit
// is skipped).
#include "readers/wordperfect/Wp6Reader.h"
#include "readers/wordperfect/WpFrame.h"

void Wp6CommentCode(Wp6Reader& reader, WpObject& object);
void Wp6Footnote(Wp6Reader& reader, WpObject& object);
void Wp6Endnote(Wp6Reader& reader, WpObject& object);
void Wp6HeaderFooter(Wp6Reader& reader, WpObject& object);
void Wp6Overstrike(Wp6Reader& reader, WpObject& object);
void Wp6Table(Wp6Reader& reader, WpObject& object);
void Wp6Undo(Wp6Reader& reader, WpObject& object);
