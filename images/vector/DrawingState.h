#pragma once
// The drawing state and its frozen parts. A PsState is the pen, fill and font in force: readers keep
// one while they read drawing commands, every vector image holds one, and the PostScript export
// carries one along so that a setting is written only when it changes (the dirty bits). Attribute
// objects are copies of parts of the state that drawing objects embed and metafile readers keep as
// their selectable pens, brushes, fonts and palettes; applying one copies it back and marks what
// changed.
#include "images/Palette.h"
#include "images/rasters/Raster2D.h"
#include "utils/DynString.h"
#include "utils/typedfs.h"

struct RgbColour {
  u8 Red = 0;
  u8 Green = 0;
  u8 Blue = 0;
  bool operator==(const RgbColour&) const = default;
};

// What differs between the state and the PostScript written so far.
enum PsDirtyBits : u8 {
  PsDirtyPenColour = 1,
  PsDirtyLineStyle = 2,
  PsDirtyLineWidth = 4,
  PsDirtyFillColour = 8,
  PsDirtyLineCap = 0x10,
  PsDirtyLineJoin = 0x20,
};

class PsState {
 public:
  PsState() = default;
  PsState(const PsState& other);
  PsState& operator=(const PsState& other);
  ~PsState();

  // Hold the object by its usage count, releasing the one held before; null holds none.
  void AttachPalette(APalette* palette);
  void AttachBrushRaster(Raster2DBase* raster);

  int FontNumber = 0;
  float FontSize = 0.0f;
  float FontExtra = 0.0f;  // kept with the font for the readers
  float LineWidth = 0.0f;
  float HatchSpacing = 1.0f;  // spacing of the fill styles 94 to 99
  u16 FontWeight = 0;         // 500 and above is bold
  u16 FontValue = 0;          // carried to and from FontAttributes
  u8 Italic = 0;
  u8 Dirty = 0;      // PsDirtyBits
  u8 FillStyle = 0;  // a FillStyle code; bit 7 asks for an opaque background
  u8 ReaderMark = 255;
  u8 LineStyle = 0;  // 0 no line, 1 solid, 2 to 19 dashes
  u8 LineCap = 0;
  u8 LineJoin = 0;
  u8 EvenOdd = 0;  // fills by the even-odd rule: overlapping contours leave holes
  u8 Spare = 0;
  RgbColour FillForeground;
  RgbColour FillBackground{255, 255, 255};
  RgbColour PenColour;
  RgbColour TextColour;
  u8 InvertOnEqual = 0;  // the next fill whose colours are equal inverts its foreground
  u8 PathLevel = 0;      // 0 free object, 1 first object of a path, 2 the following ones
  u8 ReaderFlag = 0;
  u8 ReaderBytes[3] = {0, 0, 0};
  DynString FontName;
  APalette* Palette = nullptr;
  Raster2DBase* BrushRaster = nullptr;
};

// A usage-counted part of a drawing state.
class VectorAttribute {
 public:
  virtual ~VectorAttribute() = default;
  // Writes the attribute into the state; nothing for a null state.
  virtual void ApplyTo(PsState* state) const = 0;
  // 0 font or generic, 1 line, 2 fill, 3 palette or brush raster.
  virtual int TypeId() const = 0;

  int UsageCount = 1;
};

class LineAttributes : public VectorAttribute {
 public:
  LineAttributes() = default;
  explicit LineAttributes(const PsState& state) { SetFromState(state); }
  void SetFromState(const PsState& state);
  void ApplyTo(PsState* state) const override;
  int TypeId() const override { return 1; }

  RgbColour PenColour;
  u8 LineStyle = 1;
  u8 LineCap = 0;
  u8 LineJoin = 0;
  float Width = -1.0f;  // negative: not set, the state's width stays
};

class FillAttributes : public VectorAttribute {
 public:
  explicit FillAttributes(u8 fillStyle = 1) : FillStyle(fillStyle) {}
  explicit FillAttributes(const PsState& state) { SetFromState(state); }
  void SetFromState(const PsState& state);
  void ApplyTo(PsState* state) const override;
  int TypeId() const override { return 2; }
  // ORs in the prolog flag of the fill style's named pattern.
  virtual void PrologFeatures(u32& features) const;

  RgbColour Foreground;
  RgbColour Background;
  u8 FillStyle = 1;
  u8 EvenOdd = 0;  // the even-odd fill rule rather than the non-zero one
};

class FontAttributes : public VectorAttribute {
 public:
  FontAttributes() = default;
  explicit FontAttributes(const PsState& state);
  void ApplyTo(PsState* state) const override;
  int TypeId() const override { return 0; }

  int FontNumber = 0;
  RgbColour TextColour;
  float FontSize = 0.0f;
  float FontExtra = 0.0f;
  u16 FontWeight = 0;
  u16 FontValue = 0;
  u8 Italic = 0;
};

class PaletteAttribute : public VectorAttribute {
 public:
  explicit PaletteAttribute(APalette* palette);
  ~PaletteAttribute() override;
  PaletteAttribute(const PaletteAttribute&) = delete;
  PaletteAttribute& operator=(const PaletteAttribute&) = delete;
  void ApplyTo(PsState* state) const override;
  int TypeId() const override { return 3; }

  APalette* Palette = nullptr;
};

class BrushRasterAttribute : public VectorAttribute {
 public:
  BrushRasterAttribute(Raster2DBase* raster, APalette* palette);
  ~BrushRasterAttribute() override;
  BrushRasterAttribute(const BrushRasterAttribute&) = delete;
  BrushRasterAttribute& operator=(const BrushRasterAttribute&) = delete;
  // Attaches the raster as the state's brush; the palette is held, not applied.
  void ApplyTo(PsState* state) const override;
  int TypeId() const override { return 3; }

  APalette* Palette = nullptr;
  Raster2DBase* Raster = nullptr;
};

// The placement of an ellipse or pie: a turn about a point, a translation and a scale.
struct PsTransform {
  float CentreX = 0.0f;
  float CentreY = 0.0f;
  float Angle = 0.0f;  // degrees
  float TranslateX = 0.0f;
  float TranslateY = 0.0f;
  float ScaleX = 1.0f;
  float ScaleY = 1.0f;

  // Appends the opening of the placement; true when it wrote "\ngsave", which the caller closes.
  bool Write(DynString& out) const;
};

// Shared objects held by usage count: holding raises it, releasing lowers it and destroys the object
// at 0 or below.
template <class Shared>
void ReleaseShared(Shared*& object) {
  if (object != nullptr && --object->UsageCount <= 0) delete object;
  object = nullptr;
}

template <class Shared>
void HoldShared(Shared*& slot, Shared* object) {
  if (slot == object) return;
  ReleaseShared(slot);
  slot = object;
  if (object != nullptr) ++object->UsageCount;
}
