#pragma once
// The 6.x layout groups: columns, line spacing, tab sets, hyphenation, line numbering, definition
// marks, fonts and the back tab.
#include "readers/wordperfect/Wp6Reader.h"
#include "readers/wordperfect/WpFrame.h"

void Wp6ColumnDef(Wp6Reader& reader, WpObject& object);
void Wp6LineSpacing(Wp6Reader& reader, WpObject& object);
void Wp6TabSet(Wp6Reader& reader, WpObject& object);
void Wp6Hyphenation(Wp6Reader& reader, WpObject& object);
void Wp6LineNumbering(Wp6Reader& reader, WpObject& object);
void Wp6DefinitionMark(Wp6Reader& reader, WpObject& object);
void Wp6Font(Wp6Reader& reader, WpObject& object);
void Wp6BackTab(Wp6Reader& reader, WpObject& object);
