#pragma once
// The 6.x codes that write a LaTeX command for a number, a counter, a label, an index entry, a
// reference or the file name, and skip the text the word processor displays for them.
#include "readers/wordperfect/Wp6Reader.h"
#include "readers/wordperfect/WpFrame.h"
#include "utils/DynString.h"

void Wp6PageNumber(Wp6Reader& reader, WpObject& object);
void Wp6FootnoteNumber(Wp6Reader& reader, WpObject& object);
void Wp6EndnoteNumber(Wp6Reader& reader, WpObject& object);
void Wp6ParagraphNumberDisplay(Wp6Reader& reader, WpObject& object);
// 0xDB and 0xDC with subcodes 2, 7 and 8: the page, footnote and endnote counters.
void Wp6IncrementNumber(Wp6Reader& reader, WpObject& object);
void Wp6DecrementNumber(Wp6Reader& reader, WpObject& object);
void Wp6SetCounter(Wp6Reader& reader, WpObject& object);
void Wp6CounterDisplay(Wp6Reader& reader, WpObject& object);
void Wp6IncrementCounter(Wp6Reader& reader, WpObject& object);
void Wp6DecrementCounter(Wp6Reader& reader, WpObject& object);
void Wp6Index(Wp6Reader& reader, WpObject& object);
void Wp6Label(Wp6Reader& reader, WpObject& object);
void Wp6Reference(Wp6Reader& reader, WpObject& object);
void Wp6Filename(Wp6Reader& reader, WpObject& object);

// A name that \newcounter and \the... take: letters only, every other character spelled out.
DynString SafeCounterName(const DynString& name);
