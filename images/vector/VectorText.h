#pragma once
#include <string_view>
// Text in drawings: raw PostScript blocks, and positioned, optionally turned runs of text in their
// fonts, sizes and colours.
#include "images/vector/VectorObject.h"

class PsTextBlock : public VectorObject {
 public:
  // Takes over a zero-terminated text allocated with new[].
  explicit PsTextBlock(char* text) : Text(text) {}
  ~PsTextBlock() override { delete[] Text; }
  DynString Export(PsState* state) const override;
  void PrologFeatures(u32& features) const override;
  VectorObject* Clone() const override;

  char* Text = nullptr;
};

struct TextRun {
  DynString FontName;
  DynString Text;
  float Size = 0.0f;
  RgbColour Colour;
};

class TextContainer : public VectorObject {
 public:
  TextContainer() = default;
  ~TextContainer() override;

  DynString Export(PsState* state) const override;
  // The estimated extent of the runs, turned with the text.
  void CalcBBox(FloatBBox& box) const override;
  void Transform(CoordTransform& transform) override;
  void PrologFeatures(u32& features) const override;
  VectorObject* Clone() const override;

  // Adds the text with "(" and ")" escaped, to the last run when font, size and colour match.
  void AddText(const char* text, const char* fontName, const PsState& state);
  // AddText in the Times face of the state's weight and slant.
  void AddTimesText(const char* text, const PsState& state);
  bool IsEmpty() const;

  float x = 0.0f;
  float y = 0.0f;
  float Angle = 0.0f;    // degrees
  float CentreX = 0.0f;  // rotation centre, relative to x, y
  float CentreY = 0.0f;
  u8 Alignment = 0;       // bits 1-2: 2 right, 6 centred
  u8 BackgroundMode = 0;  // 2 paints the fill background behind the text
  TextRun** Runs = nullptr;
  int RunCount = 0;
  int RunCapacity = 0;  // the runs the array holds room for
};

// The width of a glyph in ems: the widest Times face's (or the Symbol font's) metric, half an em for
// a code the font has no glyph at.
float GlyphWidth(u8 code, bool symbol);
// The width and height of the container's text in units of its sizes.
void EstimateTextExtent(const TextContainer& container, float& width, float& height);
// 1 plus the line feeds in the text.
int CountLines(const char* text);
// The text without the separators that split a shown string around accent compositions.
DynString StripShowSeparators(const DynString& text);
// The run text with its accent commands turned into accentshow compositions, and the letters it
// gives as "\latin1{\ooo}" (octal ISO Latin-1 codes the standard encoding lacks) into latin1show.
DynString ConvertAccents(const DynString& text);
// Whether the text behind a backslash begins an accent command that ConvertAccents composes.
bool ComposedAccentAt(std::string_view text);
