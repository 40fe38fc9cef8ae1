/*
 * Collects text as runs of one font, size and colour, and estimates the room they take. AddText
 * escapes parentheses on the way in; the estimate reads escapes, octal codes and accent commands
 * back, so that it counts what is shown and not what is written. Export, bounding box and
 * transform share the position, centre offset and run sizes, so they must agree on units and line
 * spacing. Ready-made PostScript blocks pass through unchanged.
 */
#include "images/vector/VectorText.h"

#include <cmath>
#include <cstring>
#include <new>

#include "images/vector/FontWidths.h"
#include "images/vector/PsExport.h"

namespace {

char* CopyText(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

}  // namespace

DynString PsTextBlock::Export(PsState*) const { return DynString(Text != nullptr ? Text : ""); }

void PsTextBlock::PrologFeatures(u32& features) const {
  if (Text == nullptr) return;
  // The block is opaque, so its needs are found by name. The search minds case, which keeps
  // accentshow and ACCENTSHOW apart.
  if (std::strstr(Text, "DrawEllipse") != nullptr) features |= PrologDrawEllipse;
  if (std::strstr(Text, "accentshow") != nullptr) features |= PrologAccentShow;
  if (std::strstr(Text, "ACCENTSHOW") != nullptr) features |= PrologAccentShowUpper;
  if (std::strstr(Text, "latin1show") != nullptr) features |= PrologLatin1Show;
}

VectorObject* PsTextBlock::Clone() const { return new PsTextBlock(CopyText(Text)); }

TextContainer::~TextContainer() {
  for (int i = 0; i < RunCount; ++i) delete Runs[i];
  delete[] Runs;
}

void TextContainer::AddText(const char* text, const char* fontName, const PsState& state) {
  DynString escaped;
  for (const char* at = text != nullptr ? text : ""; *at != '\0'; ++at) {
    // A bare parenthesis would upset the PostScript string the run is written in: f(x) is stored
    // as f\(x\). Backslashes pass unchanged, so accent commands and octal codes keep their
    // meaning.
    if (*at == '(' || *at == ')') escaped += '\\';
    escaped += *at;
  }
  if (RunCount > 0 && Runs[RunCount - 1] != nullptr) {
    TextRun& last = *Runs[RunCount - 1];
    if (SafeStrCmp(last.FontName.Text(), fontName) == 0 && std::fabs(last.Size - state.FontSize) < 0.0001f &&
        last.Colour == state.TextColour) {
      last.Text += escaped;
      return;
    }
  }
  // The array doubles: a text whose every character changes the font makes a run a character.
  if (RunCount == RunCapacity) {
    const int capacity = RunCapacity == 0 ? 4 : 2 * RunCapacity;
    auto** grown = new (std::nothrow) TextRun*[static_cast<std::size_t>(capacity)];
    // On failure the new text is dropped and the runs so far remain, since the old array is freed
    // after the copy.
    if (grown == nullptr) return;
    for (int i = 0; i < RunCount; ++i) grown[i] = Runs[i];
    delete[] Runs;
    Runs = grown;
    RunCapacity = capacity;
  }
  auto* run = new (std::nothrow) TextRun;
  if (run == nullptr) return;
  run->FontName = fontName != nullptr ? fontName : "";
  run->Text = escaped;
  run->Size = state.FontSize;
  run->Colour = state.TextColour;
  Runs[RunCount++] = run;
}

void TextContainer::AddTimesText(const char* text, const PsState& state) {
  const bool bold = state.FontWeight >= 500;
  const char* font =
      state.Italic ? (bold ? "Times-BoldItalic" : "Times-Italic") : (bold ? "Times-Bold" : "Times-Roman");
  AddText(text, font, state);
}

bool TextContainer::IsEmpty() const {
  for (int i = 0; i < RunCount; ++i)
    if (Runs[i] != nullptr && !Runs[i]->Text.IsEmpty()) return false;
  return true;
}

int CountLines(const char* text) {
  int lines = 1;
  for (const char* at = text != nullptr ? text : ""; *at != '\0'; ++at)
    if (*at == '\n') ++lines;
  return lines;
}

float GlyphWidth(u8 code, bool symbol) {
  const u16 width = symbol ? SymbolGlyphWidths[code] : TimesGlyphWidths[code];
  // Widths are in thousandths of the size, so 250 gives 0.25. An entry of 0 is taken as half the
  // size.
  return width != 0 ? width / 1000.0f : 0.5f;
}

void EstimateTextExtent(const TextContainer& container, float& width, float& height) {
  width = height = 0;
  // The width carries on from run to run, as one line can change font midway; a newline alone
  // resets it.
  float line = 0;
  float lastSize = 0;
  bool visited = false;
  for (int i = 0; i < container.RunCount; ++i) {
    const TextRun* run = container.Runs[i];
    if (run == nullptr) continue;
    const float s = run->Size;
    const bool symbol = SafeStrCmp(run->FontName.Text(), "Symbol") == 0;
    lastSize = s;
    visited = true;
    const char* at = run->Text.Text();
    while (*at != '\0') {
      if (*at == '\\') {
        ++at;
        // "\(", "\)" and "\\" show their character, "\ddd" the glyph of that octal code.
        if (*at == '(' || *at == ')' || *at == '\\') {
          line += GlyphWidth(static_cast<u8>(*at++), symbol) * s;
          continue;
        }
        if (*at >= '0' && *at <= '7') {
          unsigned code = 0;
          // At most three digits belong to the code: \1012 is 65, the letter A, followed by a
          // plain 2.
          for (int digits = 0; digits < 3 && *at >= '0' && *at <= '7'; ++digits) code = code * 8 + (*at++ - '0');
          line += GlyphWidth(static_cast<u8>(code), symbol) * s;
          continue;
        }
        // A command shows nothing: it ends at a space (dropped with it) or at "{", whose contents show.
        while (*at != '\0' && *at != ' ' && *at != '{') ++at;
        // An unfinished command or a lone backslash ends at the terminating zero, which must not
        // be stepped over.
        if (*at != '\0') ++at;
        continue;
      }
      const char c = *at++;
      if (c == '}') continue;
      if (c == '\n') {
        if (line > width) width = line;
        line = 0;
        // A newline adds the size of the run it stands in, and the last line gets its height after
        // the loop: two lines at size 10 are 20 high.
        height += s;
        continue;
      }
      line += GlyphWidth(static_cast<u8>(c), symbol) * s;
    }
  }
  if (line > width) width = line;
  if (visited) height += lastSize;
}

void TextContainer::CalcBBox(FloatBBox& box) const {
  if (RunCount == 0 || IsEmpty()) return;
  float width = 0, height = 0;
  EstimateTextExtent(*this, width, height);
  const TextRun* first = nullptr;
  for (int i = 0; i < RunCount && first == nullptr; ++i) first = Runs[i];
  // Sizes are written as 2.66 units a point; the first line stands on y, the others below it.
  const double unit = 2.66;
  const double ascent = first != nullptr ? first->Size * unit : 0.0;
  const double w = width * unit;
  const double h = height * unit * 1.01;
  double left = x;
  if ((Alignment & 6) == 2)
    left -= w;
  else if ((Alignment & 6) == 6)
    left -= w / 2;
  // For two lines at size 10 the ascent is 26.6 and h is 53.732, with the 1.01 that Export also
  // puts between lines; the box then reaches from y - 33.782 to y + 26.6.
  const double bottom = y + ascent - h - 0.25 * ascent;  // room for descenders
  const double top = y + ascent;
  const double a = NormalizeAngle(Angle);
  const double cx = x + CentreX, cy = y + CentreY;
  const double turn = std::fabs(a) > 0.01 ? a * M_PI / 180.0 : 0.0;
  const double c = std::cos(turn), s = std::sin(turn);
  const double corners[4][2] = {{left, bottom}, {left + w, bottom}, {left + w, top}, {left, top}};
  for (const auto& p : corners) {
    const double dx = p[0] - cx, dy = p[1] - cy;
    ExtendBoxByPoint(box, cx + dx * c - dy * s, cy + dx * s + dy * c);
  }
}

void TextContainer::Transform(CoordTransform& transform) {
  // The centre is stored as an offset from x and y, so its absolute place must be taken before
  // they move; the new offset is formed at the end.
  float cx = x + CentreX;
  float cy = y + CentreY;
  // The probe measures the scale: when a plain scaling doubles lengths, the 0.1 between probe and
  // centre becomes 0.2 and the run sizes are multiplied by 2.
  float probeX = cx + 0.1f;
  float probeY = cy + 0.1f;
  transform.TransformPoint(probeX, probeY);
  transform.TransformPoint(cx, cy);
  transform.TransformPoint(x, y);
  const float factor = std::fabs(cx - probeX) / 0.1f;
  for (int i = 0; i < RunCount; ++i)
    if (Runs[i] != nullptr) Runs[i]->Size *= factor;
  CentreX = cx - x;
  CentreY = cy - y;
}

void TextContainer::PrologFeatures(u32& features) const {
  // Accent commands turn into their show procedures during the export, so the raw runs would not
  // reveal them. Without a state, this trial export leaves no drawing state changed.
  const DynString text = Export(nullptr);
  if (std::strstr(text.Text(), "accentshow") != nullptr) features |= PrologAccentShow;
  if (std::strstr(text.Text(), "ACCENTSHOW") != nullptr) features |= PrologAccentShowUpper;
  if (std::strstr(text.Text(), "latin1show") != nullptr) features |= PrologLatin1Show;
}

VectorObject* TextContainer::Clone() const {
  auto* copy = new TextContainer;
  copy->x = x;
  copy->y = y;
  copy->Angle = Angle;
  copy->CentreX = CentreX;
  copy->CentreY = CentreY;
  copy->Alignment = Alignment;
  copy->BackgroundMode = BackgroundMode;
  if (RunCount > 0) {
    copy->Runs = new TextRun*[static_cast<std::size_t>(RunCount)];
    for (int i = 0; i < RunCount; ++i) copy->Runs[i] = Runs[i] != nullptr ? new TextRun(*Runs[i]) : nullptr;
    // The copied array is exactly full, so the next new run makes it grow.
    copy->RunCount = copy->RunCapacity = RunCount;
  }
  return copy;
}
