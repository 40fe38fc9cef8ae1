#include "pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/DocumentReader.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "core/Settings.h"
#include "core/TextHandlerSupport.h"
#include "images/ImageObj.h"
#include "images/vector/CoordTransform.h"
#include "images/vector/Geometry.h"
#include "core/Messages.h"

namespace {

constexpr char NameDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
// The characters of the generated name that count.
constexpr int CountingPlaces = 3;
// The largest dimension TeX takes, in points (71 to the inch, as the pictures count them).
constexpr double LargestPicturePoints = 16322.0;

double MillimetresToPoints(double mm) { return std::ceil(mm * 71.0 / 25.4); }

// Moves one place on; true when it wrapped and carries into the next place. A character that is no
// digit (the "_" of the first name) counts as the one before "0".
bool Advance(char& place) {
  constexpr int DigitCount = sizeof NameDigits - 1;
  const char* at = place != '\0' ? std::strchr(NameDigits, place) : nullptr;
  int next = at != nullptr ? static_cast<int>(at - NameDigits) + 1 : 0;
  place = NameDigits[next % DigitCount];
  return next == DigitCount;
}

}  // namespace

DynString NextEmbeddedImageName(const char* extension) {
  for (int i = 0; i < CountingPlaces && Advance(ThisRun().EmbeddedImageName[i]); ++i) {
  }
  DynString name(ThisRun().EmbeddedImageName.data());
  const char* img = std::strstr(name.Text(), "img");
  if (img == nullptr) return name;
  DynString result = SubString(name, 0, static_cast<int>(img - name.Text()) + 3);
  result += extension;
  return result;
}

void IncludeImage(DocumentReader& reader, const char* fileName, const BoxDescriptor& box) {
  DynString name = (fileName == nullptr || *fileName == '\0' || std::strncmp(fileName, "*OLE*", 5) == 0)
                       ? NextEmbeddedImageName(".wpg")
                       : DynString(fileName);
  if (LineHoldsText(reader) && box.Placement != BoxInline) NewLine(reader);
  u8 floated = BeginFloatBox(reader, box);
  if (floated) NewLine(reader);
  std::fprintf(reader.TextStream, "%% Picture %s not converted", name.Text());
  NewLine(reader);
  if (floated && box.CaptionLength != 0 && box.CaptionPosition != 0) {
    reader.Input.Seek(box.CaptionPosition);
    reader.WriteCaption(box.CaptionLength);
    // A label in the caption is left out of it; it goes behind the caption, where it names the float.
    reader.WriteCaptionLabel(box);
  }
  EndFloatBox(reader, box);
  NewLine(reader);
  ++ThisRun().IgnoredObjectCount;
}

void LimitImageSize(ImageObj& chain) {
  FloatBBox box;
  for (const ImageObj* image = &chain; image != nullptr; image = image->Next) {
    if (!image->IsEmpty()) ExtendBoxByRect(box, image->Angle, image->x, image->y, image->Width, image->Height);
  }
  if (box.IsEmpty()) return;
  const double xPoints = MillimetresToPoints(std::fabs(box.MaxX));
  const double yPoints = MillimetresToPoints(std::fabs(box.MaxY));
  if (xPoints <= LargestPicturePoints && yPoints <= LargestPicturePoints) return;
  if (Setting().ShrinkImages == 0) {
    std::fprintf(stderr, _("\nWarning image is oversized %d %d, will produce error in LaTeX processing."),
                 static_cast<int>(MillimetresToPoints(box.MaxX)), static_cast<int>(MillimetresToPoints(box.MaxY)));
    return;
  }
  const float factor = static_cast<float>(LargestPicturePoints / std::max(xPoints, yPoints));
  ScaleTransform scale(factor);
  for (ImageObj* image = &chain; image != nullptr; image = image->Next) {
    if (image->VecImage != nullptr) image->VecImage->Transform(scale);
    image->x *= factor;
    image->y *= factor;
    image->Width *= factor;
    image->Height *= factor;
  }
}
