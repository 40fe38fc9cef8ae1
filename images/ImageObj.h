#pragma once
// One image of a picture, or the first of a chain for files that hold several. An image shares its
// raster, palette and vector image with other images through their usage counts: attaching raises
// the count, releasing lowers it and destroys the object at 0 or below.
#include <optional>

#include "images/ImageProperty.h"
#include "images/Palette.h"
#include "images/rasters/Raster2D.h"
#include "images/VectorImage.h"

class ImageObj {
 public:
  explicit ImageObj(Raster2DBase* raster = nullptr);
  // A deep copy of the chain that shares every raster, palette and vector image.
  ImageObj(const ImageObj& source);
  ImageObj(ImageObj&& source) noexcept;
  // Erases this image, then shares the source chain; this image's own properties stay and the
  // source's are added after them.
  ImageObj& operator=(const ImageObj& source);
  ~ImageObj();

  // This image as a copy of the source (and of its chain when withChain is set).
  void InitCopy(const ImageObj& source, bool withChain);
  // Releases raster, palette and vector image of this image and of its chain and deletes the chain;
  // this image keeps its placement and properties.
  void Erase();
  // A raster of that size; kindAndPlanes' low byte is the depth, 0x300 asks for RGB. A raster of
  // that shape held by this image alone stays as it is.
  Raster2DBase* CreateRaster(u32 width, u32 height, int kindAndPlanes);
  Raster2DBase* SetRaster(Raster2DBase* raster);
  void AttachRaster(Raster2DBase* raster);
  void AttachPalette(APalette* palette);
  void AttachVecImg(VectorImage* image);
  void AddProperty(ImageProperty* property) { Properties.Add(property); }
  void TakeProperties(PropertyList& other) { Properties.TakeFrom(other); }
  // True when there is neither a raster with samples and rows nor a vector image with objects.
  bool IsEmpty() const;

  Raster2DBase* Raster = nullptr;
  APalette* Palette = nullptr;
  ImageObj* Next = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  float Width = 0.0f;
  float Height = 0.0f;
  float Angle = 0.0f;
  VectorImage* VecImage = nullptr;
  PropertyList Properties;

 private:
  void ShareFrom(const ImageObj& source);
};

enum ImageKind : int {
  ImageNone = 0,
  ImageGray = 0x100,
  ImageIndexed = 0x200,
  ImageTrueColour = 0x300,
};

int ImageType(const ImageObj& image);
// The pixel at column x of row y packed as R | G << 8 | B << 16.
u32 GetPixelRGB(const ImageObj& image, u32 x, u32 y);
// Turns a true-colour image of fewer than maxColours colours into an indexed one (4 or 8 planes),
// and an indexed one that uses at most 16 entries into a 4-plane one with only those entries.
// Gives the number of distinct colours of a true-colour image, else 0.
u32 ReducePalette(ImageObj* image, u32 maxColours);

// A raster that was reduced to the figure cap (MaxFigurePixels): its size before, and the step,
// every step-th row and column having been kept.
struct RasterReduction {
  u32 Width = 0;
  u32 Height = 0;
  u32 Step = 1;
};
// Notes the reduction on the image (the property "Reduced"), for whoever writes it to report.
void NoteRasterReduction(ImageObj& image, const RasterReduction& reduction);
// The note of the image, or nothing when its raster is as it came.
std::optional<RasterReduction> FindRasterReduction(const ImageObj& image);
// A raster whose data ended before the rows its header claims: it keeps the rows the data held, the
// rows from First of the Claimed ones (in the order they are shown), and nothing is made up for the rest.
struct RasterDamage {
  u32 Claimed = 0;
  u32 First = 0;
  u32 Held = 0;
};
// Notes the damage on the image (the property "Damaged"), for whoever writes it to report.
void NoteRasterDamage(ImageObj& image, const RasterDamage& damage);
// The note of the image, or nothing when its raster is whole.
std::optional<RasterDamage> FindRasterDamage(const ImageObj& image);

// Reduces every raster of the chain that is above the cap, with its note; a raster that cannot be
// reduced for memory stays as it is.
void ReduceLargeRasters(ImageObj& chain);
