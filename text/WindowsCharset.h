#pragma once
// The character sets that Windows fonts declare (a metafile font's lfCharSet, RTF's \fcharset), and
// the converters of their code pages.
class CharsetConverter;

// The converter of the set: symbol (2), Macintosh Roman (77), Greek (161), Turkish (162), Hebrew
// (177), Arabic (178), Cyrillic (204) and Central European (238). Null for every other set: the
// default and ANSI sets (0, 1), whose code page the caller knows, and the sets without a table.
CharsetConverter* WindowsCharsetConverter(int charset);
