// One picture per input: byte 0 picks an extension of the image registry (or none, so that only
// the probing pass reads it; the registry's extensions are listed in alphabetical order whether
// they have a loader yet or not, so that a saved input keeps its extension as loaders are added),
// LoadImage reads the rest, and the images loaded (a reduced copy of a raster past a few megapixels,
// as the program reduces the rasters it writes) go through the palette reduction, the
// transposition, the flips and row copies into every depth, are turned upright by their Exif blocks
// and are written as an EPS figure. Any input must end in an image or an empty one - never a crash, a
// sanitizer report, a leak or a hang.
//
// Byte 0 = 0xFE selects the WordPerfect graphics decoder: the rest is a WPG file (with its
// WordPerfect header, or bare level-1 records when it has none), read through a reader bound to the
// bytes as a document's picture is.
// Bytes 0xFC and 0xFD select the Windows metafile loaders (WMF, EMF) for the rest, 0xFB the SVG
// loader; they read through the picture readers and stay out of the registry here, so that the
// bytes of saved inputs keep naming the same extensions.
//
// Byte 0 = 0xFF selects the second mode: the rest describes a vector drawing (object kinds,
// points, attributes, texts, placed rasters; see BuildDrawing), which is exported, measured,
// cloned, transformed and written as an EPS figure.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/DocumentReader.h"
#include "core/Floats.h"
#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"
#include "images/VectorImage.h"
#include "images/eps/EpsWriter.h"
#include "images/rasters/RasterGeometry.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/PolyLines.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorRaster.h"
#include "images/vector/VectorText.h"
#include "pictures/metafile/EmfReader.h"
#include "pictures/metafile/WmfReader.h"
#include "pictures/svg/SvgReader.h"
#include "pictures/wpg/WpgImage.h"
#include "readers/ReaderList.h"
#include "utils/ByteView.h"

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
    std::remove(FigurePath().c_str());
    rmdir(dir_.c_str());
  }
  // Where the figures go; each input's figure replaces the previous one.
  std::string FigurePath() const { return dir_ + "/figure.eps"; }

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

// The harness's own work on a picture takes time in proportion to its pixels and its row width: the
// whole-picture operations, the row copies into every depth (nineteen rows of each width) and the
// EPS figure. A small input that claims a large raster would make a slow unit of what costs the
// program little, since it reduces large rasters before it writes them. So a raster past a few
// megapixels, or with rows past a few thousand columns, is exercised as a reduced copy (every n-th
// row and column), as the program exercises its figures.
constexpr u64 WholePictureLimit = u64{1} << 18;
constexpr u32 RowWidthLimit = u32{1} << 10;

// The smallest step that brings the raster within both limits.
u32 ExerciseStep(u32 width, u32 height) {
  u32 step = 1;
  while (ReducedCount(width, step) > RowWidthLimit ||
         u64{ReducedCount(width, step)} * ReducedCount(height, step) > WholePictureLimit)
    step = step < (u32{1} << 31) ? step * 2 : 0xFFFFFFFFu;
  return step;
}

void Exercise(ImageObj& image) {
  Raster2DBase* raster = image.Raster;
  if (raster == nullptr || raster->RowCount() == 0) return;
  if (const u32 step = ExerciseStep(raster->GetSize(), raster->RowCount()); step > 1) {
    Raster2DBase* reduced = ReducedRaster(raster, step);
    // A copy that cannot be made leaves a picture the harness does not work on.
    image.AttachRaster(reduced);
    raster = image.Raster;
    if (raster == nullptr || raster->RowCount() == 0) return;
  }
  ReducePalette(&image, 256);
  raster = image.Raster;
  if (raster == nullptr || raster->RowCount() == 0) return;
  {
    std::unique_ptr<Raster2DBase> turned(RotateRaster90(raster));
  }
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

// A coordinate from two bytes: -4096 .. 4095.875 in steps of 1/8, so that degenerate and huge
// shapes both come up.
float Coordinate(ByteView& in) { return static_cast<i16>(in.LE16()) / 8.0f; }

RgbColour Colour(ByteView& in) { return {in.U8(), in.U8(), in.U8()}; }

void ReadState(ByteView& in, PsState& state) {
  state.LineStyle = in.U8() % 22;
  state.FillStyle = in.U8();
  state.LineWidth = in.U8() / 4.0f;
  state.LineCap = in.U8() % 3;
  state.LineJoin = in.U8() % 3;
  state.HatchSpacing = 0.5f + in.U8() / 16.0f;
  state.FontSize = in.U8() / 4.0f;
  state.FontWeight = static_cast<u16>(in.U8() * 4);
  state.Italic = in.U8() & 1;
  state.InvertOnEqual = in.U8() & 1;
  state.PenColour = Colour(in);
  state.FillForeground = Colour(in);
  state.FillBackground = Colour(in);
  state.TextColour = Colour(in);
}

template <class Shape>
Shape* WithPoints(ByteView& in, const PsState& state) {
  const int n = in.U8() % 40;
  auto* shape = new Shape(n);
  for (int i = 0; i < shape->PointCount; ++i) shape->Points[i] = {Coordinate(in), Coordinate(in)};
  shape->Closed = in.U8() & 1;
  shape->Line.SetFromState(state);
  return shape;
}

// A small raster of any kind from the bytes, or none.
Raster2DBase* SmallRaster(ByteView& in, APalette*& palette) {
  const u32 width = in.U8() % 17, height = in.U8() % 17;
  const u8 kind = in.U8();
  static const int kGray[] = {1, 2, 4, 8, 16, 24, 32, 64, -32, -64};
  Raster2DBase* raster = nullptr;
  if (kind % 3 == 0)
    raster = MakeRgbRaster2D(width, height, 8);
  else
    raster = MakeRaster2D(width, height, kGray[kind % 10]);
  if (raster == nullptr) return nullptr;
  for (u32 y = 0; y < raster->RowCount(); ++y)
    for (u32 x = 0; x < width && in.Remaining() > 0; ++x) raster->SetValue2D(x, y, in.U8() * 0x01010101u);
  if (kind % 3 == 1) {
    palette = BuildPalette(1u + in.U8(), (kind & 8) != 0 ? 16 : 8);
    if (palette != nullptr)
      for (u32 i = 0; i < palette->GetSize() && in.Remaining() > 0; ++i)
        palette->SetRGB(i, {in.U8(), in.U8(), in.U8(), 0});
  }
  return raster;
}

VectorObject* ReadObject(ByteView& in, PsState& state, int depth) {
  switch (in.U8() % 13) {
    case 0: ReadState(in, state); return nullptr;
    case 1: {
      auto* r = new VectorRectangle(Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in));
      r->SetAttributesFromState(state);
      return r;
    }
    case 2: {
      auto* r = new VectorRoundRect(Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in),
                                    Coordinate(in));
      r->SetAttributesFromState(state);
      return r;
    }
    case 3:
    case 4: {
      VectorEllipse* e = in.Peek() & 1
                             ? new VectorPie(Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in))
                             : new VectorEllipse(Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in));
      e->StartAngle = static_cast<i16>(in.LE16());
      e->EndAngle = static_cast<i16>(in.LE16());
      e->SetAttributesFromState(state);
      if (in.U8() & 1)
        e->Placement = new PsTransform{Coordinate(in), Coordinate(in),      Coordinate(in),     Coordinate(in),
                                       Coordinate(in), Coordinate(in) / 64, Coordinate(in) / 64};
      return e;
    }
    case 5: return WithPoints<VectorPolyLine>(in, state);
    case 6: {
      auto* p = WithPoints<VectorPolygon>(in, state);
      p->Fill.SetFromState(state);
      return p;
    }
    case 7: {
      auto* c = WithPoints<VectorCurve>(in, state);
      if (in.U8() & 1) c->Fill.SetFromState(state);
      return c;
    }
    case 8: {
      if (depth >= 4) return nullptr;
      auto* path = new VectorPath;
      path->SetAttributesFromState(state);
      path->Closed = in.U8() & 1;
      for (int n = in.U8() % 8; n > 0 && in.Remaining() > 0; --n) path->AddObject(ReadObject(in, state, depth + 1));
      return path;
    }
    case 9:
    case 10: {
      auto* text = new TextContainer;
      text->x = Coordinate(in);
      text->y = Coordinate(in);
      text->Angle = Coordinate(in);
      text->Alignment = in.U8();
      text->BackgroundMode = in.U8() % 3;
      for (int runs = in.U8() % 4; runs > 0; --runs) {
        std::string run;
        for (int n = in.U8() % 32; n > 0 && in.Remaining() > 0; --n) run += static_cast<char>(in.U8() | 1);
        if (in.U8() & 1)
          text->AddTimesText(run.c_str(), state);
        else
          text->AddText(run.c_str(), "Helvetica", state);
        state.FontSize = in.U8() / 4.0f;
      }
      return text;
    }
    case 11: {
      std::string block;
      for (int n = in.U8() % 16; n > 0 && in.Remaining() > 0; --n) block += static_cast<char>(in.U8() | 1);
      // Raw PostScript passes through unchecked: only well-formed texts are given.
      const char* const kBlocks[] = {"\n0 0 moveto 1 1 lineto stroke", "\n5 5 2 2 0 360 DrawEllipse stroke"};
      char* text = new char[std::strlen(kBlocks[block.size() % 2]) + 1];
      std::strcpy(text, kBlocks[block.size() % 2]);
      return new PsTextBlock(text);
    }
    default: {
      APalette* palette = nullptr;
      Raster2DBase* raster = SmallRaster(in, palette);
      auto* placed =
          new VectorRaster(raster, Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in), Coordinate(in) / 64);
      placed->AttachPalette(palette);
      if (raster != nullptr && raster->UsageCount == 0) delete raster;
      if (palette != nullptr && palette->UsageCount == 0) delete palette;
      return placed;
    }
  }
}

// The drawing the bytes describe: up to 256 objects.
VectorImage* BuildDrawing(ByteView in) {
  auto* image = new VectorImage;
  PsState state;
  ReadState(in, state);
  for (int n = 0; n < 256 && in.Remaining() > 0; ++n) image->AddObject(ReadObject(in, state, 0));
  image->State = state;
  return image;
}

void ExerciseDrawing(const Workspace& workspace, ByteView in) {
  const float factor = Coordinate(in) / 16;
  ImageObj image;
  image.AttachVecImg(BuildDrawing(in));
  VectorImage& drawing = *image.VecImage;
  PsState state;
  volatile std::size_t sink = drawing.Export(&state).Length();
  FloatBBox box;
  drawing.CalcBBox(box);
  u32 features = 0;
  drawing.PrologFeatures(features);
  for (VectorObject* object = drawing.First; object != nullptr; object = object->Next)
    sink =
        sink + static_cast<std::size_t>(object->IsInside(static_cast<float>(box.MinX), static_cast<float>(box.MaxY)));
  std::unique_ptr<VectorObject> copy(drawing.Clone());
  sink = sink + copy->Export(nullptr).Length();
  ScaleTransform scale(factor);
  FlipYTransform flip(factor);
  AffineTransform affine;
  affine.C = factor;
  MatrixTransform matrix;
  *matrix.Matrix.Element(1, 0) = factor;
  for (CoordTransform* transform : std::initializer_list<CoordTransform*>{&scale, &flip, &affine, &matrix})
    copy->Transform(*transform);
  if (drawing.First != nullptr) drawing.Replace(drawing.First, nullptr);
  image.Width = box.IsEmpty() ? 0.0f : static_cast<float>(box.MaxX - box.MinX);
  image.Height = box.IsEmpty() ? 0.0f : static_cast<float>(box.MaxY - box.MinY);
  WriteImageEPS(workspace.FigurePath().c_str(), image);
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

namespace {

class PictureReader : public DocumentReader {
 public:
  int ConvertFirstPass() override { return 0; }
};

void ExerciseWpg(Workspace& workspace, ByteView bytes) {
  // The nested readers of picture text are looked up by name; their records go to a scratch file.
  static const bool registered = (RegisterAllReaders(), true);
  static FILE* scratch = std::tmpfile();
  (void)registered;
  PictureReader reader;
  reader.BindFiles(MappedInput(), 0, scratch, scratch, nullptr, nullptr);
  reader.Input = bytes;
  BoxDescriptor box;
  const bool headed = bytes.Size() >= 4 && bytes.Bytes()[0] == 0xFF && bytes.Bytes()[1] == 'W';
  box.Embedded = headed ? BoxDataWpg6 : BoxDataWpg5;
  box.DataLength = static_cast<u32>(bytes.Size());
  EmbeddedDataBlocks blocks;
  ImageObj image = ReadWpgImage(reader, "fuzz.wpg", box, &blocks);
  if (!image.IsEmpty()) WriteImageEPS(workspace.FigurePath().c_str(), image);
  if (scratch != nullptr) std::rewind(scratch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Workspace workspace;
  if (size == 0) return 0;
  if (data[0] == 0xFE) {
    ExerciseWpg(workspace, ByteView(data + 1, size - 1));
    return 0;
  }
  if (data[0] == 0xFF) {
    ExerciseDrawing(workspace, ByteView(data + 1, size - 1));
    return 0;
  }
  const char* picture = workspace.Write(data[0], data + 1, size - 1).c_str();
  ImageObj image = data[0] == 0xFC   ? LoadWmfImage(picture)
                   : data[0] == 0xFD ? LoadEmfImage(picture)
                   : data[0] == 0xFB ? LoadSvgImage(picture)
                                     : LoadImage(picture);
  // The rasters are brought within the harness's limits first: turning a large one upright costs as
  // much as any other whole-picture operation.
  for (ImageObj* at = &image; at != nullptr; at = at->Next) Exercise(*at);
  ApplyExifOrientation(image);
  if (!image.IsEmpty()) WriteImageEPS(workspace.FigurePath().c_str(), image);
  return 0;
}
