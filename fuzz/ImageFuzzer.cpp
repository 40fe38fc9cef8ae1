// One picture per input: byte 0 picks an extension of the image registry (or none, so that only
// the probing pass reads it), or the input starts with an extension of its own (".jpg", then a
// NUL), which the seeds use to name their format whatever the registry holds. LoadImage reads the
// rest, and the images loaded are turned upright by their Exif blocks and go through the
// palette reduction, the transposition, the flips and row copies into every depth. Any input must
// end in an image or an empty one - never a crash, a sanitizer report, a leak or a hang.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"

namespace {

// The scratch file the loaders read, in a private directory made at the first input.
class Workspace {
 public:
  Workspace() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/varnelle-image-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("image fuzzer: cannot make its directory");
      std::abort();
    }
    dir_ = pattern;
    extensions_.push_back("");
    for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older)
      if (node->Loader != nullptr) extensions_.push_back(node->Extension);
    // Pictures of up to 64 MiB: large enough for every real picture of a fuzzing input, small
    // enough that a header claiming a huge one is refused quickly.
    SetRasterByteLimit(u64{64} << 20);
  }
  ~Workspace() {
    if (!path_.empty()) std::remove(path_.c_str());
    rmdir(dir_.c_str());
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // Writes the picture under a name with the extension given and gives that name.
  const std::string& Write(const std::string& extension, const std::uint8_t* data, std::size_t size) {
    if (!path_.empty()) std::remove(path_.c_str());
    path_ = dir_ + "/picture" + extension;
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
      std::perror("image fuzzer: cannot write the picture");
      std::abort();
    }
    return path_;
  }
  const std::string& Extension(std::uint8_t choice) const { return extensions_[choice % extensions_.size()]; }

 private:
  std::string dir_;
  std::string path_;
  std::vector<std::string> extensions_;
};

// Rows of every depth, gray and colour.
std::vector<std::unique_ptr<Raster1DAbstract>> RowsOfEveryDepth(u32 width) {
  std::vector<std::unique_ptr<Raster1DAbstract>> rows;
  for (int planes : {1, 2, 4, 8, 16, 24, 32, 64, -32, -64}) rows.emplace_back(MakeRaster1D(width, planes));
  for (int bits : {5, 8, 16, 32, -32}) rows.emplace_back(MakeRgbRaster1D(width, bits));
  for (int bits : {8, 16, 32, -32}) rows.emplace_back(MakeRgbaRaster1D(width, bits));
  return rows;
}

void Exercise(ImageObj& image) {
  ReducePalette(&image, 256);
  Raster2DBase* raster = image.Raster;
  if (raster == nullptr || raster->RowCount() == 0) return;
  std::unique_ptr<Raster2DBase> turned(RotateRaster90(raster));
  FlipRowsVertical(raster);
  MirrorRows(raster);
  const u32 width = raster->GetSize();
  const u32 height = raster->RowCount();
  // A few rows suffice: the copies do the same to every row.
  const u32 rows = height < 8 ? height : 8;
  for (auto& row : RowsOfEveryDepth(width)) {
    if (row == nullptr) continue;
    for (u32 y = 0; y < rows; ++y) {
      raster->CopyRowTo(y, *row);
      raster->CopyRowFrom(y, *row);
    }
  }
  volatile u32 sink = 0;
  for (u32 y = 0; y < rows; ++y) sink = sink + GetPixelRGB(image, width - 1, y) + GetPixelRGB(image, 0, height - 1 - y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  if (size == 0) return 0;
  std::string extension = workspace.Extension(data[0]);
  std::size_t skip = 1;
  if (data[0] == '.') {
    // An extension of up to 8 characters, ended by a NUL.
    std::size_t end = 1;
    while (end < size && end <= 8 && std::isalnum(data[end])) ++end;
    if (end < size && data[end] == 0) {
      extension.assign(reinterpret_cast<const char*>(data), end);
      skip = end + 1;
    }
  }
  ImageObj image = LoadImage(workspace.Write(extension, data + skip, size - skip).c_str());
  ApplyExifOrientation(image);
  for (ImageObj* at = &image; at != nullptr; at = at->Next) Exercise(*at);
  return 0;
}
