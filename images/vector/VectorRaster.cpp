/*
 * Keeps a raster's placement as three points and works out its half sides and angle from them when
 * it is drawn or measured. The right point gives the direction and half width; the top point gives
 * the half height by its distance alone. Raster and palette are taken and let go through shared
 * holds, and together they decide the image type that both the drawing and the prolog features
 * follow.
 */
#include "images/vector/VectorRaster.h"

#include <cmath>
#include <initializer_list>

#include "images/ImageObj.h"
#include "images/eps/PsRasterImage.h"
#include "images/vector/PsExport.h"

VectorRaster::VectorRaster(Raster2DBase* raster, float centreX, float centreY, float width, float height, float angle)
    : CentreX(centreX), CentreY(centreY) {
  const double c = std::cos(angle), s = std::sin(angle);
  const double w = std::fabs(width) / 2, h = std::fabs(height) / 2;
  const double k = 2 * c * c - 1;
  double f, g;
  // The half sides f and g solve w = f|c| + g|s| and h = f|s| + g|c|, with k = c*c - s*s as the
  // determinant. At 30 degrees, w = 2.232 and h = 1.866 give k = 0.5, f = 2 and g = 1. Near 45
  // degrees k vanishes and the equations no longer tell f from g.
  if (std::fabs(k) >= 0.001) {
    f = std::fabs((w * std::fabs(c) - h * std::fabs(s)) / k);
    g = std::fabs((h * std::fabs(c) - w * std::fabs(s)) / k);
  } else if (raster != nullptr && raster->GetSize() != 0 && raster->RowCount() != 0) {
    // At 45 degrees the box fixes only the sum of the sides: the raster's own shape divides it.
    const double m = static_cast<double>(raster->GetSize()) / raster->RowCount();
    f = w * std::sqrt(0.5) / (m + 1);
    g = w * std::sqrt(0.5) * m / (m + 1);
  } else {
    f = w;
    g = h;
  }
  RightX = static_cast<float>(centreX + f * c);
  RightY = static_cast<float>(centreY + f * s);
  TopX = static_cast<float>(centreX + g * s);
  TopY = static_cast<float>(centreY + g * c);
  AttachRaster(raster);
}

VectorRaster::VectorRaster(float centreX, float centreY, float width, float height, float angle)
    : CentreX(centreX), CentreY(centreY) {
  // Here width and height are the raster's own sides, not those of a box around it, so half of
  // each is used as it stands.
  RightX = centreX + std::cos(angle) * width / 2;
  RightY = centreY + std::sin(angle) * width / 2;
  TopX = centreX + std::sin(angle) * height / 2;
  TopY = centreY + std::cos(angle) * height / 2;
}

VectorRaster::VectorRaster(const VectorRaster& other)
    : VectorObject(),
      CentreX(other.CentreX),
      CentreY(other.CentreY),
      RightX(other.RightX),
      RightY(other.RightY),
      TopX(other.TopX),
      TopY(other.TopY) {
  // Going through the attach methods gives the copy holds of its own, to match the releases in its
  // destructor.
  AttachRaster(other.Raster);
  AttachPalette(other.Palette);
}

VectorRaster::~VectorRaster() {
  ReleaseShared(Raster);
  ReleaseShared(Palette);
}

void VectorRaster::InitRect(float bottomY, float topY, float rightX, float leftX) {
  CentreX = (rightX + leftX) / 2;
  CentreY = (bottomY + topY) / 2;
  RightX = rightX;
  RightY = CentreY;
  TopX = CentreX;
  TopY = topY;
  // The old image goes with the old placement, so a raster and palette must be attached after this
  // call.
  ReleaseShared(Raster);
  ReleaseShared(Palette);
}

void VectorRaster::AttachRaster(Raster2DBase* raster) { HoldShared(Raster, raster); }
void VectorRaster::AttachPalette(APalette* palette) { HoldShared(Palette, palette); }

int VectorRaster::ImageType() const {
  if (Raster == nullptr || Raster->GetSize() == 0 || Raster->RowCount() == 0) return ImageNone;
  if (Raster->Channels() > 2) return ImageTrueColour;
  const int planes = Raster->GetPlanes();
  // A gray palette makes the image gray, another one indexed unless there are 24 planes; without a
  // palette, 8 planes are gray.
  if (Palette != nullptr) {
    if (IsGrayPalette(Palette, planes)) return ImageGray;
    return planes == 24 ? ImageTrueColour : ImageIndexed;
  }
  return planes == 24 ? ImageTrueColour : ImageGray;
}

DynString VectorRaster::Export(PsState*) const { return DynString(); }

void VectorRaster::WriteToFile(std::FILE* file, PsState*) const {
  float angle = 0;
  if (std::fabs(RightX - CentreX) >= 1e-6f || std::fabs(RightY - CentreY) >= 1e-6f)
    angle = std::atan2(RightY - CentreY, RightX - CentreX) * 180.0f / 3.1415927f;
  const float halfWidth = std::hypot(RightX - CentreX, RightY - CentreY);
  const float halfHeight = std::hypot(TopX - CentreX, TopY - CentreY);
  PsRasterImage(file, Raster, Palette, CentreX, CentreY, halfWidth, halfHeight, angle, ImageType());
}

void VectorRaster::CalcBBox(FloatBBox& box) const {
  // The four corners as the raster is drawn: turned to the direction of the right point, the half
  // height at right angles to it. The right and top points alone miss the corners of a turned one.
  const double rx = RightX - CentreX, ry = RightY - CentreY;
  const double halfWidth = std::hypot(rx, ry);
  const double halfHeight = std::hypot(TopX - CentreX, TopY - CentreY);
  double ux = 1, uy = 0;
  if (halfWidth >= 1e-6) {
    ux = rx / halfWidth;
    uy = ry / halfWidth;
  }
  // Turned by 90 degrees with half sides 10 and 5, u is (0, 1), and i = j = 1 gives the corner at
  // (-5, 10) from the centre.
  for (int i : {-1, 1})
    for (int j : {-1, 1})
      ExtendBoxByPoint(box, CentreX + i * halfWidth * ux - j * halfHeight * uy,
                       CentreY + i * halfWidth * uy + j * halfHeight * ux);
}

void VectorRaster::Transform(CoordTransform& transform) {
  transform.TransformPoint(RightX, RightY);
  transform.TransformPoint(TopX, TopY);
  transform.TransformPoint(CentreX, CentreY);
}

void VectorRaster::PrologFeatures(u32& features) const {
  const int kind = ImageType();
  // An indexed image asks for its procedure when the palette has at most 8 bits a channel, so 24
  // for three channels; a gray image asks for none.
  if (kind == ImageIndexed && Palette != nullptr && Palette->GetPlanes() <= 8 * Palette->Channels())
    features |= PrologRleCmapImage;
  else if (kind == ImageTrueColour)
    features |= PrologColorImage;
}

VectorObject* VectorRaster::Clone() const { return new VectorRaster(*this); }
