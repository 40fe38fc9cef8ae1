// One picture per input: byte 0 picks an extension of the image registry (or none, so that only
// the probing pass reads it; the registry's extensions are listed in alphabetical order whether
// they have a loader yet or not, so that a saved input keeps its extension as loaders are added),
// LoadImage reads the rest, and the images loaded go through the
// palette reduction, the transposition, the flips and row copies into every depth. Any input must
// end in an image or an empty one - never a crash, a sanitizer report, a leak or a hang.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "images/ImageFormats.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"

namespace {

// "" (no extension), then the registry's extensions, each once, in alphabetical order.
std::vector<std::string> RegistryExtensions() {
  std::vector<std::string> extensions;
  for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older)
    extensions.push_back(node->Extension);
  std::sort(extensions.begin(), extensions.end());
  extensions.erase(std::unique(extensions.begin(), extensions.end()), extensions.end());
  extensions.insert(extensions.begin(), "");
  return extensions;
}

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
    extensions_ = RegistryExtensions();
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

  // Writes the picture under a name with the chosen extension and gives that name.
  const std::string& Write(std::uint8_t choice, const std::uint8_t* data, std::size_t size) {
    if (!path_.empty()) std::remove(path_.c_str());
    path_ = dir_ + "/picture" + extensions_[choice % extensions_.size()];
    FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0) {
      std::perror("image fuzzer: cannot write the picture");
      std::abort();
    }
    return path_;
  }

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

// The whole-picture operations take time in proportion to the pixels: on a small input that a
// run-length format blows up to the raster limit they would make a slow unit out of what is only a
// large picture. Such pictures still load and have their rows copied.
constexpr u64 WholePictureLimit = u64{1} << 22;

void Exercise(ImageObj& image) {
  Raster2DBase* raster = image.Raster;
  if (raster == nullptr || raster->RowCount() == 0) return;
  const u32 width = raster->GetSize();
  const u32 height = raster->RowCount();
  if (u64{width} * height <= WholePictureLimit) {
    ReducePalette(&image, 256);
    raster = image.Raster;
    if (raster == nullptr || raster->RowCount() == 0) return;
    std::unique_ptr<Raster2DBase> turned(RotateRaster90(raster));
    FlipRowsVertical(raster);
    MirrorRows(raster);
  }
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

// With VARNELLE_LIST_EXTENSIONS set, the fuzzer prints the byte that picks each extension
// ("1 .AAI" ...) and ends: tools/fuzz names its seeds with it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (std::getenv("VARNELLE_LIST_EXTENSIONS") == nullptr) return 0;
  const std::vector<std::string> extensions = RegistryExtensions();
  for (std::size_t i = 1; i < extensions.size(); ++i) std::printf("%zu %s\n", i, extensions[i].c_str());
  std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  if (size == 0) return 0;
  ImageObj image = LoadImage(workspace.Write(data[0], data + 1, size - 1).c_str());
  for (ImageObj* at = &image; at != nullptr; at = at->Next) Exercise(*at);
  return 0;
}
