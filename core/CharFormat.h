#pragma once
// One character format as a value, and the one call that makes the output follow it. Readers whose
// documents keep a whole character format in force at each character (RTF's group state, Word's
// character properties, the markup tags open at a point) fill a CharFormat and hand it over whenever
// it may have changed; ApplyCharFormat compares it with what the output has open and changes only
// the difference, so that a reader never pairs attribute openings and closings itself.
//
// The units are the ones the documents give, so that a reader fills the value without conversions:
// sizes in half points (RTF's \fs, Word's hps), colours as 0xRRGGBB, languages as the two-letter
// codes of SelectLanguage.
#include "utils/typedfs.h"

class CharsetConverter;
class DocumentReader;

// Word underline (RTF's \ulw: the words underlined, the spaces between them not) is written as a
// single underline: ulem has no words-only form, and a line under the whole phrase shows the same
// emphasis on the page. A reader maps the other line styles of its documents (dotted, dashed, thick,
// wavy) to Single, and a hidden underline to None.
enum class Underline : u8 { None, Single, Double, Word };

enum class ScriptPosition : u8 { Baseline, Superscript, Subscript };

// The size that RTF assumes when a document sets none (12 pt), in half points.
constexpr u16 DefaultNormalSize = 24;

// A default value is plain text: no attribute, the normal size, black, the reader's own code page,
// the language left as it is.
struct CharFormat {
  bool bold = false;                       // AttrBold
  bool italic = false;                     // AttrItalic
  Underline underline = Underline::None;   // AttrUnderline; Double: AttrDoubleUnderline
  bool strikeout = false;                  // AttrStrikeout
  bool smallCaps = false;                  // AttrSmallCaps
  bool outline = false;                    // AttrOutline; LaTeX 2.09 has no outline font and shows none
  bool shadow = false;                     // AttrShadow
  ScriptPosition position = ScriptPosition::Baseline;  // AttrSuperscript, AttrSubscript
  // Half points; 0 is the normal size. Sizes become the size attributes (AttrFine, AttrSmall,
  // AttrLarge, AttrVeryLarge, AttrExtraLarge) by their ratio to the normal size: the nearest of
  // \footnotesize, \small, \large, \Large and \LARGE of the 11 pt class the preamble declares, or
  // none when \normalsize is nearest.
  u16 size = 0;
  u32 color = 0;  // 0xRRGGBB, through ApplyColor
  // The converter of the font's code page, which becomes the reader's FontCharset: the reader
  // converts its characters through it when it is set, else through InputCharset.
  CharsetConverter* fontCharset = nullptr;
  u16 language = 0;     // the two-letter code of SelectLanguage, first letter in the low byte; 0: none
  bool hidden = false;  // AttrHidden

  bool operator==(const CharFormat&) const = default;
};

// What ApplyCharFormat needs of a reader beyond its attribute stack: the size that the document
// calls normal, and the colour and language last written. Colour and language are switches, not
// groups: they are written outside every attribute group, once per change. A nested text, a TeX
// group of its own, puts back the written ones when it ends (NestedText), as TeX does.
struct CharFormatContext {
  u16 normalSize = DefaultNormalSize;  // half points; the reader sets its document's own
  u32 color = 0;
  u16 language = 0;
};

// Makes the reader's character-format attributes those of the format. Attributes it no longer has
// are closed into the text file at once (with those above them, which reopen); new ones open before
// the next text, so a format that changes back before any text leaves no trace. The attributes the
// reader has open for other reasons (sectioning marks, scripts, line numbering, typewriter, redline)
// stay as they are. A colour or language that differs from the one written is written after closing
// the open groups, which reopen before the next text.
void ApplyCharFormat(DocumentReader& reader, const CharFormat& format);
