/*
 * Copies drawing settings between a PsState and the attribute objects cut from it, and writes the
 * placement of an ellipse or pie as PostScript. SetFromState and the constructors freeze parts of
 * a state; ApplyTo puts them back, and for pen settings and the fill colour it sets a dirty bit
 * only where the value differs. Palettes and rasters are shared by usage count, so each holder
 * takes its own hold and releases it when destroyed.
 */
#include "images/vector/DrawingState.h"

#include <cmath>

#include "images/vector/CoordFormat.h"
#include "images/vector/PsExport.h"

// The members have their defaults by now, so the assignment finds null pointers and releases
// nothing by mistake.
PsState::PsState(const PsState& other) { *this = other; }

PsState& PsState::operator=(const PsState& other) {
  if (&other == this) return *this;
  FontNumber = other.FontNumber;
  FontSize = other.FontSize;
  FontExtra = other.FontExtra;
  LineWidth = other.LineWidth;
  HatchSpacing = other.HatchSpacing;
  FontWeight = other.FontWeight;
  FontValue = other.FontValue;
  Italic = other.Italic;
  // The dirty bits go along with the settings, so the copy still owes the same PostScript as its
  // source.
  Dirty = other.Dirty;
  FillStyle = other.FillStyle;
  ReaderMark = other.ReaderMark;
  LineStyle = other.LineStyle;
  LineCap = other.LineCap;
  LineJoin = other.LineJoin;
  EvenOdd = other.EvenOdd;
  Spare = other.Spare;
  FillForeground = other.FillForeground;
  FillBackground = other.FillBackground;
  PenColour = other.PenColour;
  TextColour = other.TextColour;
  InvertOnEqual = other.InvertOnEqual;
  PathLevel = other.PathLevel;
  ReaderFlag = other.ReaderFlag;
  for (int i = 0; i < 3; ++i) ReaderBytes[i] = other.ReaderBytes[i];
  FontName = other.FontName;
  // The palette and raster are shared, not duplicated: attaching releases the one held before and
  // counts this state as a further holder. A plain pointer copy would let the destructor release a
  // hold that was never taken.
  AttachPalette(other.Palette);
  AttachBrushRaster(other.BrushRaster);
  return *this;
}

PsState::~PsState() {
  ReleaseShared(Palette);
  ReleaseShared(BrushRaster);
}

void PsState::AttachPalette(APalette* palette) { HoldShared(Palette, palette); }
void PsState::AttachBrushRaster(Raster2DBase* raster) { HoldShared(BrushRaster, raster); }

void LineAttributes::SetFromState(const PsState& state) {
  PenColour = state.PenColour;
  LineStyle = state.LineStyle;
  LineCap = state.LineCap;
  LineJoin = state.LineJoin;
  Width = state.LineWidth;
}

void LineAttributes::ApplyTo(PsState* state) const {
  if (state == nullptr) return;
  if (!(PenColour == state->PenColour)) {
    state->PenColour = PenColour;
    state->Dirty |= PsDirtyPenColour;
  }
  if (LineStyle != state->LineStyle) {
    state->LineStyle = LineStyle;
    state->Dirty |= PsDirtyLineStyle;
  }
  if (LineCap != state->LineCap) {
    state->LineCap = LineCap;
    state->Dirty |= PsDirtyLineCap;
  }
  if (LineJoin != state->LineJoin) {
    state->LineJoin = LineJoin;
    state->Dirty |= PsDirtyLineJoin;
  }
  // A negative width means none was set, so the state keeps its own and no bit is raised.
  if (Width >= 0.0f && Width != state->LineWidth) {
    state->LineWidth = Width;
    state->Dirty |= PsDirtyLineWidth;
  }
}

void FillAttributes::SetFromState(const PsState& state) {
  FillStyle = state.FillStyle;
  Foreground = state.FillForeground;
  Background = state.FillBackground;
  EvenOdd = state.EvenOdd;
}

void FillAttributes::ApplyTo(PsState* state) const {
  if (state == nullptr) return;
  if (!(Foreground == state->FillForeground)) {
    state->FillForeground = Foreground;
    state->Dirty |= PsDirtyFillColour;
  }
  // Only the foreground has a dirty bit; style, background and fill rule are copied without a
  // mark.
  state->FillStyle = FillStyle;
  state->FillBackground = Background;
  state->EvenOdd = EvenOdd;
}

void FillAttributes::PrologFeatures(u32& features) const { features |= FillStylePrologFlag(FillStyle); }

FontAttributes::FontAttributes(const PsState& state)
    : FontNumber(state.FontNumber),
      TextColour(state.TextColour),
      FontSize(state.FontSize),
      FontExtra(state.FontExtra),
      FontWeight(state.FontWeight),
      FontValue(state.FontValue),
      Italic(state.Italic) {}

void FontAttributes::ApplyTo(PsState* state) const {
  if (state == nullptr) return;
  state->FontNumber = FontNumber;
  state->FontSize = FontSize;
  state->FontWeight = FontWeight;
  state->Italic = Italic;
  state->FontValue = FontValue;
}

PaletteAttribute::PaletteAttribute(APalette* palette) { HoldShared(Palette, palette); }
PaletteAttribute::~PaletteAttribute() { ReleaseShared(Palette); }
void PaletteAttribute::ApplyTo(PsState* state) const {
  // The state takes a hold of its own, so it can outlive this attribute.
  if (state != nullptr) state->AttachPalette(Palette);
}

BrushRasterAttribute::BrushRasterAttribute(Raster2DBase* raster, APalette* palette) {
  HoldShared(Raster, raster);
  HoldShared(Palette, palette);
}
BrushRasterAttribute::~BrushRasterAttribute() {
  ReleaseShared(Raster);
  ReleaseShared(Palette);
}
void BrushRasterAttribute::ApplyTo(PsState* state) const {
  if (state != nullptr) state->AttachBrushRaster(Raster);
}

bool PsTransform::Write(DynString& out) const {
  bool saved = false;
  // PostScript applies the operator written last to the points first, so this moves the centre to
  // the origin, turns, and moves back. With centre (10, 20) and angle 90 it writes "10.00 20.00
  // translate", "90.00 rotate", "-10.00 -20.00 translate", and the centre stays where it is.
  if (std::fabs(Angle) > 1e-10) {
    AppendFixed2(out, "\ngsave\n", {CentreX, CentreY}, " translate");
    AppendFixed2(out, "\n", {Angle}, " rotate");
    AppendFixed2(out, "\n", {-CentreX, -CentreY}, " translate");
    saved = true;
  }
  if (std::fabs(TranslateX) > 1e-10 || std::fabs(TranslateY) > 1e-10) {
    // At most one gsave is written, by whichever part comes first, so the caller has a single one
    // to close.
    if (!saved) out += "\ngsave";
    saved = true;
    AppendFixed2(out, "\n", {TranslateX, TranslateY}, " translate");
  }
  // Written last, the scale acts on the points before the translation and the turn. Factors within
  // about a thousandth of 1 are left out: 1.0005 writes nothing.
  if (std::fabs(1.0f - ScaleX) >= 0.001f || std::fabs(1.0f - ScaleY) > 0.001f) {
    if (!saved) out += "\ngsave";
    saved = true;
    AppendFixed2(out, "\n", {ScaleX, ScaleY}, " scale");
  }
  return saved;
}
