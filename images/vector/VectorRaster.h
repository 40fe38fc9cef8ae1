#pragma once
// A raster placed among the drawing objects: its centre and the midpoints of its right and top
// edges carry position, size and rotation, so that any coordinate transform moves it whole.
#include "images/Palette.h"
#include "images/rasters/Raster2D.h"
#include "images/vector/VectorObject.h"

class VectorRaster : public VectorObject {
 public:
  // The raster turned by angle radians and fitted into the axis-parallel box of that size.
  VectorRaster(Raster2DBase* raster, float centreX, float centreY, float width, float height, float angle);
  // A placement without raster; angle in radians.
  VectorRaster(float centreX, float centreY, float width, float height, float angle);
  VectorRaster(const VectorRaster& other);
  ~VectorRaster() override;

  // The unrotated placement filling the bounds.
  void InitRect(float bottomY, float topY, float rightX, float leftX);
  void AttachRaster(Raster2DBase* raster);
  void AttachPalette(APalette* palette);
  // An ImageKind: nothing, gray, indexed or true colour.
  int ImageType() const;

  // The raster writes itself to the file; its text export is empty.
  DynString Export(PsState* state) const override;
  void WriteToFile(std::FILE* file, PsState* state) const override;
  void CalcBBox(FloatBBox& box) const override;
  void Transform(CoordTransform& transform) override;
  void PrologFeatures(u32& features) const override;
  VectorObject* Clone() const override;

  float CentreX = 0.0f;
  float CentreY = 0.0f;
  float RightX = 0.0f;
  float RightY = 0.0f;
  float TopX = 0.0f;
  float TopY = 0.0f;
  Raster2DBase* Raster = nullptr;
  APalette* Palette = nullptr;
};
