#include "images/eps/EpsWriter.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "images/VectorImage.h"
#include "images/eps/PsProlog.h"
#include "images/eps/PsRasterImage.h"
#include "images/vector/CoordFormat.h"
#include "images/vector/Geometry.h"
#include "images/vector/PsExport.h"

// x + 0.5 truncated toward zero, without the integer conversion that an edge out of range would
// overflow: negative whole numbers count as not near an integer.
bool IsNearInteger(double x) { return std::fabs(x - std::trunc(x + 0.5)) < 0.005; }

namespace {

// Millimetres to the file's points.
constexpr double kPointsPerMm = 71.0 / 25.4;

// An edge within 0.005 of a whole point is that point: the box is computed in double precision, but
// the sizes it comes from are single-precision millimetres.
double Snapped(double v) {
  const double r = std::round(v);
  return std::fabs(v - r) < 0.005 ? r : v;
}

u32 CollectFeatures(const ImageObj& image, FloatBBox& box) {
  u32 features = 0;
  box.MinX = box.MaxX = image.x + image.Width / 2.0;
  box.MinY = box.MaxY = image.y + image.Height / 2.0;
  for (const ImageObj* at = &image; at != nullptr; at = at->Next) {
    ExtendBoxByRect(box, at->Angle, at->x, at->y, at->Width, at->Height);
    if (at->Raster == nullptr && at->VecImage != nullptr) at->VecImage->PrologFeatures(features);
    if (at->Palette != nullptr) {
      const int kind = ImageType(*at);
      if (kind == ImageIndexed)
        features |= PrologRleCmapImage;
      else if (kind == ImageTrueColour)
        features |= PrologColorImage;
    }
    if (at->Raster != nullptr && (at->Raster->GetPlanes() == 24 || at->Raster->Channels() > 2))
      features |= PrologColorImage;
  }
  return features;
}

// A picture without placement fills the page with its longer side, keeping its shape.
void FitUnplaced(const ImageObj& image, FloatBBox& box) {
  const bool atOrigin = std::fabs(box.MaxX) <= 1e-6 || std::fabs(box.MaxY) <= 1e-6;
  const bool flat = std::fabs(box.MaxX - box.MinX) <= 1e-5 || std::fabs(box.MaxY - box.MinY) <= 1e-5;
  if (!atOrigin || !flat) return;
  // A drawing of one line has a box of no width or no height, not a missing placement: it keeps its
  // box, which GiveExtent widens.
  const bool drawn = std::fabs(box.MaxX - box.MinX) > 1e-5 || std::fabs(box.MaxY - box.MinY) > 1e-5;
  if (image.Raster == nullptr && drawn) return;
  double w = box.MaxX, h = box.MaxY;
  if (image.Raster != nullptr) {
    w = image.Raster->GetSize();
    h = image.Raster->RowCount();
  }
  if (h <= 1e-6) h = 1;
  const double s = w / h >= 17.0 / 22.0 ? 15544.8 / (71.0 * w) : 20116.8 / (71.0 * h);
  box.MinX = box.MinY = 0;
  box.MaxX = w * s;
  box.MaxY = h * s;
}

// The least width and height of a figure, in millimetres (one point). A drawing of one vertical or
// horizontal line has no extent across it, and LaTeX's graphics packages divide by the box's sides
// when they scale a figure: such a side is widened about its middle.
constexpr double kLeastExtentMm = 25.4 / 71.0;

void GiveExtent(double& low, double& high) {
  low = PsFinite(low), high = PsFinite(high);
  if (high - low >= kLeastExtentMm) return;
  const double middle = (low + high) / 2;
  low = middle - kLeastExtentMm / 2;
  high = middle + kLeastExtentMm / 2;
}

void WriteHeader(std::FILE* file, const char* fileName, const char* comments, const FloatBBox& mm) {
  const double edges[4] = {Snapped(mm.MinX * kPointsPerMm), Snapped(mm.MinY * kPointsPerMm),
                           Snapped(mm.MaxX * kPointsPerMm), Snapped(mm.MaxY * kPointsPerMm)};
  std::fprintf(file, "%%!PS-Adobe-2.0 EPSF-2.0\n%%%%Title: %s\n", fileName);
  std::fputs("%%Creator: Dezorur image library of varnelle, the word-processor to LaTeX converter\n", file);
  std::fputs(comments, file);
  std::fprintf(file, "%%%%BoundingBox: %2.0f %2.0f %2.0f %2.0f\n", std::floor(edges[0]), std::floor(edges[1]),
               std::ceil(edges[2]), std::ceil(edges[3]));
  bool whole = true;
  for (double e : edges) whole = whole && IsNearInteger(e);
  if (!whole)
    std::fprintf(file, "%%%%HiResBoundingBox: %2.2f %2.2f %2.2f %2.2f\n", edges[0], edges[1], edges[2], edges[3]);
  std::fputs("%%Pages: 1\n%%DocumentFonts:\n%%EndComments\n%%EndProlog\n\n%%Page: 1 1", file);
}

void WriteImage(std::FILE* file, const ImageObj& image, const FloatBBox& box) {
  std::fputs("\n% remember original state\n/origstate save def\n\n% build a temporary dictionary\n20 dict begin\n",
             file);
  if (image.VecImage != nullptr) {
    if (image.VecImage->ClipToBox) {
      const double x0 = PsFinite(image.x * kPointsPerMm), y0 = PsFinite(image.y * kPointsPerMm);
      const double x1 = PsFinite(x0 + image.Width * kPointsPerMm), y1 = PsFinite(y0 + image.Height * kPointsPerMm);
      std::fprintf(
          file, "newpath %.2f %.2f moveto %.2f %.2f lineto %.2f %.2f lineto %.2f %.2f lineto closepath clip newpath\n",
          x0, y0, x1, y0, x1, y1, x0, y1);
    }
    std::fputs("% ", file);
    PsState& state = image.VecImage->State;
    state.LineCap = 0;
    state.LineJoin = 0;
    image.VecImage->WriteToFile(file, &state);
    std::fputs("\n", file);
  }
  double cx, cy, hw, hh;
  if (std::fabs(image.Width) < 1e-6f || std::fabs(image.Height) < 1e-6f) {
    cx = (box.MinX + box.MaxX) / 2;
    cy = (box.MinY + box.MaxY) / 2;
    hw = (box.MaxX - box.MinX) / 2;
    hh = (box.MaxY - box.MinY) / 2;
  } else {
    cx = image.x + std::fabs(image.Width) / 2.0;
    cy = image.y + std::fabs(image.Height) / 2.0;
    hw = image.Width / 2.0;
    hh = image.Height / 2.0;
  }
  PsRasterImage(file, image.Raster, image.Palette, static_cast<float>(cx * kPointsPerMm),
                static_cast<float>(cy * kPointsPerMm), static_cast<float>(hw * kPointsPerMm),
                static_cast<float>(hh * kPointsPerMm), image.Angle, ImageType(image));
  std::fputs("% stop using temporary dictionary\nend\n\n% restore original state\norigstate restore\n", file);
}

}  // namespace

int WriteImageEPS(std::FILE* file, const char* title, const ImageObj& image, const char* comments) {
  if (image.IsEmpty()) return -5;
  if (file == nullptr) return -1;
  FloatBBox box;
  const u32 features = CollectFeatures(image, box);
  FitUnplaced(image, box);
  GiveExtent(box.MinX, box.MaxX);
  GiveExtent(box.MinY, box.MaxY);
  WriteHeader(file, title, comments, box);
  if (features != 0) {
    std::fputs("\n/$F2psDict 200 dict def\n$F2psDict begin\n$F2psDict /mtrx matrix put\n\n", file);
    for (const PsPrologPart& part : PsPrologTable)
      if (features & part.Flag) std::fputs(part.Text, file);
  }
  for (const ImageObj* at = &image; at != nullptr; at = at->Next) WriteImage(file, *at, box);
  if (features != 0) std::fputs("\nend  %finish global function dictionary", file);
  std::fputs("\nshowpage\n\n%%Trailer", file);
  return std::ferror(file) == 0 ? 0 : -1;
}

int WriteImageEPS(const char* fileName, const ImageObj& image) {
  if (image.IsEmpty()) return -5;
  if (fileName == nullptr) return -1;
  std::FILE* file = std::fopen(fileName, "w");
  if (file == nullptr) return -1;
  // A figure cut short by a full disk would be included as if it were whole.
  const bool written = WriteImageEPS(file, fileName, image) == 0;
  if (std::fclose(file) != 0 || !written) {
    // Only a file of our own goes: a device such as /dev/full stays.
    struct stat status {};
    if (stat(fileName, &status) == 0 && S_ISREG(status.st_mode)) std::remove(fileName);
    return -1;
  }
  return 0;
}
