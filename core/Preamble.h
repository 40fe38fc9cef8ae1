#pragma once

#include "core/RunState.h"
// The start and the end of the LaTeX document. The preamble is decided only after pass 1, from
// what pass 1 found: the packages that the readers, handlers and the character conversion raised,
// the languages used, the column mode, two-sided pages, an index, user lists, counters and
// pictures. It is written for LaTeX 2.09 (one "\documentstyle" line with every style as an option)
// or for LaTeX 2e and later (a "\documentclass" line and one "\usepackage" per package). The
// program's own style package "varnelle" is always loaded: it defines the macros that the
// converted text uses beyond standard LaTeX.

struct SecondPassState;

// Writes the preamble, ending with "\begin{document}", and sets the state's LanguageCount to the
// number of babel languages declared.
void WritePreamble(SecondPassState& state);
// Writes "\usepackage{name}". Named apart from UsePackage(Package) of Settings.h, which only marks
// a package as needed.
void WriteUsePackage(SecondPassState& state, const char* name);
// Writes the endnotes that no one placed, then "\end{document}".
void WriteDocumentEnd(SecondPassState& state);
