#include "pictures/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <strings.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/DocumentReader.h"
#include "core/FileUtils.h"
#include "core/FormatDetection.h"
#include "core/LineActions.h"
#include "core/NestedConversion.h"
#include "core/RunFiles.h"
#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"
#include "images/rasters/RasterSize.h"
#include "images/vector/Shapes.h"
#include "images/vector/VectorText.h"
#include "pictures/EpsFiles.h"
#include "pictures/ExternalImage.h"
#include "pictures/FigureBudget.h"
#include "pictures/FigureCode.h"
#include "pictures/PictureBuilder.h"
#include "pictures/ObjectCodeReader.h"
#include "core/RunState.h"
#include "core/TableFile.h"
#include "core/Settings.h"
#include "core/TextHandlerSupport.h"
#include "images/ImageObj.h"
#include "images/vector/CoordTransform.h"
#include "images/vector/Geometry.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "utils/MappedInput.h"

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

namespace {

// The placeholder's page, in points (71 to the inch), and its text size.
constexpr float PlaceholderWidth = 5370.0f;
constexpr float PlaceholderHeight = 2790.0f;
constexpr float PlaceholderFontSize = 140.0f;

void Report(DocumentReader& reader, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Report(DocumentReader& reader, const char* format, ...) {
  if (reader.MessageOut == nullptr) return;
  reader.progress.ProgressEnd();
  va_list args;
  va_start(args, format);
  PutMessageV(reader.MessageOut, format, args);
  va_end(args);
}

bool TakesGeneratedName(const char* name) {
  return name == nullptr || *name == '\0' || std::strncmp(name, "*OLE*", 5) == 0;
}

bool IsPostScriptName(const char* name) {
  const char* dot = FindExtension(name);
  if (dot == nullptr || *dot != '.') return false;
  return strcasecmp(dot + 1, "PS") == 0 || strcasecmp(dot + 1, "EPS") == 0;
}

// Where a picture named by the document may lie: a relative name in each directory of the image
// search path in turn; an absolute one as it stands and then, as documents written on another
// system name their pictures, by its file name in the search path. Documents from DOS separate with
// '\', which is a character of a file name here.
std::vector<DynString> CandidatePaths(const char* name) {
  DynString own(name);
  for (int i = 0; i < own.Length(); ++i)
    if (own[i] == '\\') own[i] = '/';
  std::vector<DynString> paths;
  const bool absolute = IsAbsolutePath(name) == 1;
  if (absolute) paths.push_back(own);
  const DynString relative = absolute ? DynString(FileNamePart(own.Text())) : own;
  const TextList& dirs = Setting().ImageSearchPath;
  for (int i = 0; i < dirs.Count(); ++i) paths.push_back(MergePaths(DynString(dirs[i]), relative, false));
  return paths;
}

// The name under which the picture can be written: the claimed one, or, when a file that the run
// may not replace stands there, the next free one.
DynString WritableName(DocumentReader& reader, const DynString& name, const DynString& base) {
  if (MayReplace(EpsPath(name).Text())) return name;
  DynString other = ClaimPictureName(base, true);
  if (!other.IsEmpty())
    Report(reader, _("\nWarning: %s is not replaced, the picture is written to %s."), EpsPath(name).Text(),
           EpsPath(other).Text());
  return other;
}

}  // namespace

void ReduceLargePicture(DocumentReader& reader, ImageObj& picture, const char* shown) {
  ReduceLargeRasters(picture);
  if (reader.LogStream == nullptr) return;
  for (const ImageObj* image = &picture; image != nullptr; image = image->Next) {
    const std::optional<RasterReduction> reduced = FindRasterReduction(*image);
    if (!reduced) continue;
    std::fprintf(reader.LogStream,
                 _("\nNote: picture %s of %u x %u pixels is reduced to %u x %u (one row and column in %u kept)."), shown,
                 reduced->Width, reduced->Height, ReducedCount(reduced->Width, reduced->Step),
                 ReducedCount(reduced->Height, reduced->Step), reduced->Step);
  }
}

bool WritePicture(DocumentReader& reader, ImageObj& picture, DynString& name, const DynString& base) {
  ReduceLargePicture(reader, picture, name.Text());
  ReportDamagedRasters(reader, picture, name.Text());
  if (!TakeFigureBudget(reader, picture, name.Text())) MakePlaceholderImage(name.Text(), picture);
  for (ImageObj* image = &picture; image != nullptr; image = image->Next) ReducePalette(image, 256);
  if (Setting().ShrinkImages >= 0) LimitImageSize(picture);
  const DynString target = WritableName(reader, name, base);
  if (!target.IsEmpty()) name = target;
  if (target.IsEmpty() || SaveEps(EpsPath(name).Text(), picture) < 0) {
    Report(reader, _("\nError: Cannot save file: \"%s\"!"), ShownName(EpsPath(name).Text()).Text());
    return false;
  }
  return true;
}

void PutFigureCode(DocumentReader& reader, const DynString& code) {
  for (const char* line = code.Text(); line != nullptr && *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - line) : std::strlen(line);
    std::fwrite(line, 1, length, reader.TextStream);
    NewLine(reader);
    line = end != nullptr ? end + 1 : line + length;
  }
}

namespace {

// A PostScript picture named by the document is copied as it is. True when the figure holds it.
bool CopyPostScript(DocumentReader& reader, const char* source, DynString& name, const DynString& base) {
  const DynString target = EpsPath(name);
  if (!NameExists(source)) return false;
  // The picture is its own copy, or an earlier copy is in place: nothing to write.
  if (IsSameFile(source, target.Text())) return true;
  if (!MayReplace(target.Text()) && SameContents(source, target.Text())) return true;
  const DynString free = WritableName(reader, name, base);
  if (free.IsEmpty()) return false;
  name = free;
  return CopyToFigure(source, EpsPath(name).Text()) == 0;
}

// A nested reader that builds the picture of a block; true when it gave one and it was written.
bool ConvertBlockByReader(DocumentReader& reader, const FormatInfo& record, const ByteView& bytes, DynString& name,
                          const DynString& base) {
  const DynString shown = EpsPath(name);
  std::unique_ptr<ImageObj> picture;
  const NestedOutcome outcome =
      ConvertNested(reader, bytes,
                    {.shownName = shown.Text(),
                     .record = &record,
                     // A reader that cannot build a picture alone would write its text into the figure.
                     .prepare =
                         [](DocumentReader& nested) {
                           auto* builder = dynamic_cast<PictureBuilder*>(&nested);
                           return builder != nullptr && builder->BuildPictureOnly();
                         },
                     .finish =
                         [&picture](DocumentReader& nested) {
                           ImageObj* built = nullptr;
                           if (auto* builder = dynamic_cast<PictureBuilder*>(&nested)) builder->HandOverPicture(built);
                           picture.reset(built);
                         }})
          .outcome;
  if (outcome == NestedOutcome::NoReader)
    Report(reader, _("\nError: Conversion module \"%s\" is not available for file %s!"), record.readerName,
           shown.Text());
  return picture != nullptr && !picture->IsEmpty() && WritePicture(reader, *picture, name, base);
}

// The block's bytes in the reader's input; empty when the block lies outside it.
ByteView BlockBytes(const DocumentReader& reader, const EmbeddedDataBlock& block) {
  if (block.Offset <= 8 || block.Length == 0) return ByteView();
  ByteView bytes = reader.Input.Sub(block.Offset, block.Length);
  return bytes.Failed() ? ByteView() : bytes;
}

// Keeps a block that no picture shows as a file of its own, under its format's extension.
void KeepLostBlock(const ByteView& bytes) {
  BlockCopy copy;
  if (!copy.Write(bytes.Bytes().data(), bytes.Size())) return;
  FormatInfo record;
  ByteView detect = bytes;
  const bool known = RunFormatChecks(detect, &record) == DetectionResult::Detected && record.extension != nullptr;
  copy.Keep(known ? record.extension : "tmp");
}

}  // namespace

bool ConvertEmbeddedBlocks(DocumentReader& reader, EmbeddedDataBlocks& blocks, DynString& name, const DynString& base) {
  bool converted = false;
  for (auto block = blocks.rbegin(); block != blocks.rend() && !converted; ++block) {
    const ByteView bytes = BlockBytes(reader, *block);
    block->Length = 0;
    if (bytes.Size() == 0) continue;
    BlockCopy copy;
    if (!copy.Write(bytes.Bytes().data(), bytes.Size())) {
      Report(reader, _("\nError: Cannot save file: \"%s\"!"), copy.Name());
      continue;
    }
    FormatInfo record;
    ByteView detect = bytes;
    const bool detected = RunFormatChecks(detect, &record) == DetectionResult::Detected;
    if (detected && (std::strcmp(record.readerName, "EPS") == 0 || std::strcmp(record.readerName, "PS") == 0)) {
      // The data is the PostScript itself.
      const DynString free = WritableName(reader, name, base);
      if (!free.IsEmpty() && copy.Replace(EpsPath(free).Text())) {
        name = free;
        converted = true;
      }
    } else if (!detected) {
      Report(reader, _("\nError: Cannot detect fileformat of file %s!"), EpsPath(name).Text());
    } else {
      converted = ConvertBlockByReader(reader, record, bytes, name, base);
    }
    if (!converted && Setting().ExtractImages >= 0)
      copy.Keep(detected && record.extension != nullptr ? record.extension : "tmp");
  }
  for (EmbeddedDataBlock& block : blocks) {
    const ByteView bytes = BlockBytes(reader, block);
    if (bytes.Size() == 0) continue;
    PutMessageText(ThisRun().ConsoleStream,
                   _("\nResource 'embedded image' is lost, no support of multiple scenes, please fix."));
    if (Setting().ExtractImages >= 0) KeepLostBlock(bytes);
  }
  blocks.clear();
  return converted;
}

namespace {

// Where the picture of a name comes from when the input holds none for it.
using PictureSource = std::function<ImageObj(const DynString& pictureName)>;

// The picture of the first file along the search path that gives one.
ImageObj FindExternalImage(DocumentReader& reader, const DynString& pictureName) {
  ImageObj picture;
  for (const DynString& source : CandidatePaths(pictureName.Text())) {
    picture = ReadExternalImage(reader, source.Text());
    if (!picture.IsEmpty()) break;
  }
  return picture;
}

// Marks the box as a picture's; false, with the box made inline, when pictures are switched off: the
// caption stays, as the text the reader writes for a box without a float.
bool ShowsPicture(BoxDescriptor& box) {
  box.ContentKind = BoxHoldsPicture;
  if (ThisRun().ImageStyle != ImageStyleNone) return true;
  box.Placement = BoxInline;
  return false;
}

// The file's name, or the next generated one where the document gives none.
DynString PictureNameOf(const char* fileName) {
  return TakesGeneratedName(fileName) ? NextEmbeddedImageName(".wpg") : DynString(fileName);
}

// Places the figure of the name (a note in its place when none was written) as the box says.
void PlaceFigure(DocumentReader& reader, BoxDescriptor& box, const DynString& name, bool written);

// Places the picture of the name, given what the WPG data of the box in the input gave (picture,
// blocks), with external asked when that is nothing. The figure written, or empty.
DynString PlaceDecodedPicture(DocumentReader& reader, const DynString& pictureName, BoxDescriptor& box,
                              ImageObj picture, EmbeddedDataBlocks& blocks, const PictureSource& external) {
  const DynString base = EpsBaseName(reader, pictureName.Text());
  DynString name = ClaimPictureName(base, false);
  if (SafeStrCmp(name.Text(), base.Text()) != 0)
    Report(reader, _("\nWarning: An earlier picture has the name %s; this one is written to %s."), EpsPath(base).Text(),
           EpsPath(name).Text());

  bool converted = false;
  bool written = false;  // a file of the figure directory shows the picture
  if (IsPostScriptName(pictureName.Text()))
    for (const DynString& source : CandidatePaths(pictureName.Text()))
      if ((written = converted = CopyPostScript(reader, source.Text(), name, base))) break;
  if (!converted && !picture.IsEmpty()) {
    ApplyExifOrientation(picture);
    written = WritePicture(reader, picture, name, base);
    converted = true;
  }
  if (!converted && !blocks.empty()) written = converted = ConvertEmbeddedBlocks(reader, blocks, name, base);
  if (!converted) {
    picture = external(pictureName);
    if (!picture.IsEmpty()) {
      ApplyExifOrientation(picture);
      written = WritePicture(reader, picture, name, base);
      converted = true;
    }
  }
  if (!converted) {
    ++ThisRun().IgnoredObjectCount;
    // A foreign EPS file in place shows the picture.
    written = IsForeignEps(EpsPath(name).Text());
    if (!written) {
      MakePlaceholderImage(pictureName.Text(), picture);
      written = WritePicture(reader, picture, name, base);
      if (written && ShowMessageOfKind(N_("picture placeholder")))
        Report(reader, _("\nWarning: Picture %s cannot be converted, %s holds a placeholder."),
               ShownName(pictureName.Text()).Text(), ShownName(EpsPath(name).Text()).Text());
    }
  }
  if (!written && ShowMessageOfKind(N_("figure not written")))
    Report(reader, _("\nWarning: No figure of picture %s could be written; the document shows a note in its place."),
           ShownName(pictureName.Text()).Text());
  if (!blocks.empty()) ConvertEmbeddedBlocks(reader, blocks, name, base);
  PlaceFigure(reader, box, name, written);
  return written ? name : DynString();
}

void PlaceFigure(DocumentReader& reader, BoxDescriptor& box, const DynString& name, bool written) {
  if (reader.LineState == LineStatus::AfterCentring) {
    PutText(reader, "%");
    NewLine(reader);
  }
  if (LineHoldsText(reader) && box.Placement != BoxInline) NewLine(reader);
  if (reader.NestingMode == Nesting::Text || reader.LineEnvelope == Envelope::TableRow) box.Placement = BoxInline;
  ThisRun().ImageStyle |= 1;

  bool floated = false;
  if (box.Placement != BoxInline) {
    // A box that takes no caption keeps it all the same: its reader writes it as a paragraph.
    floated = BeginFloatBox(reader, box) != 0;
    NewLine(reader);
  }
  bool rotationRefused = false;
  const DynString code =
      written ? FigureCode(box, ThisRun().ImageStyle, name.Text(), rotationRefused) : MissingFigureNote(box, name.Text());
  if (rotationRefused && Setting().Verbosity >= 0)
    Report(reader, "%s",
           _("\nError: InputPS.sty does not support box rotation. Use graphics.sty, graphicx.sty or epsfig.sty "
             "instead."));
  PutFigureCode(reader, code);
  if (box.Placement != BoxInline) {
    if (floated && box.CaptionLength != 0 && box.CaptionPosition != 0) {
      reader.Input.Seek(box.CaptionPosition);
      // Only the WordPerfect readers keep captions in their input.
      if (auto* objects = dynamic_cast<ObjectCodeReader*>(&reader)) {
        objects->WriteCaption(box.CaptionLength);
        // A label in the caption is left out of it; it goes behind the caption, where it names the float.
        objects->WriteCaptionLabel(box);
      }
    }
    EndFloatBox(reader, box);
    NewLine(reader);
  }
  if (box.Placement == BoxInline) MarkLineHoldsObject(reader);
}

// Places the picture of the file: the WPG data the box describes in the input, else what external
// gives for the name. The figure written, or empty.
DynString PlacePicture(DocumentReader& reader, const char* fileName, BoxDescriptor& box, WpgCopy copies,
                       const PictureSource& external) {
  if (!ShowsPicture(box)) return DynString();
  const DynString pictureName = PictureNameOf(fileName);
  EmbeddedDataBlocks blocks;
  ImageObj picture = ReadWpgImage(reader, pictureName.Text(), box, &blocks, copies);
  return PlaceDecodedPicture(reader, pictureName, box, std::move(picture), blocks, external);
}

// Tries a few names: a file of someone else may stand under one.
constexpr int NameAttempts = 8;

// The file the picture's bytes take at the attempt: the next generated name, or the document's
// name with "_2", "_3" ... after the first.
DynString CandidateFile(const PictureBytes& picture, int attempt) {
  if (picture.name.empty()) return FigureDirectory() + NextEmbeddedImageName(picture.extension);
  DynString path = FigureDirectory() + DynString(std::string(picture.name).c_str());
  if (attempt > 0) path.AppendPrintf("_%d", attempt + 1);
  return path + picture.extension;
}

// The picture's file by its whole path: a relative name would be looked for along the image search
// path, not where it was made.
DynString WholePath(const DynString& file, bool asMade) {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(file.Text(), error);
  if (error) return file;
  return DynString((asMade ? path : path.lexically_normal()).c_str());
}

// With -extract-images the bytes stay as a file of their own beside the figure: under the
// document's name where one is free, else under the next generated name. Empty when it cannot be
// made.
DynString KeepPictureFile(const PictureBytes& picture) {
  BlockCopy copy;
  if (!copy.Write(picture.bytes.Bytes().data(), picture.bytes.Size())) return DynString();
  if (!picture.name.empty()) {
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
      const DynString path = CandidateFile(picture, attempt);
      if (copy.MoveTo(path.Text())) return path;
    }
  }
  return copy.Keep(picture.extension + 1);
}

// Writes the bytes into a file of the run under the name, which goes with the copy; false when it
// cannot be made or written.
bool WriteRunFile(NestedCopy& copy, const DynString& name, const ByteView& bytes) {
  FILE* stream = copy.Create(name);
  if (stream == nullptr) return false;
  const bool written = std::fwrite(bytes.Bytes().data(), 1, bytes.Size(), stream) == bytes.Size();
  return std::fclose(stream) == 0 && written;
}

// The picture of its bytes, named as the file of them: from memory where the loaders can read it,
// else from that file, written for the while.
ImageObj ReadPictureBytes(DocumentReader& reader, const PictureBytes& picture, const DynString& file,
                          const DynString& pictureName) {
  if (std::optional<ImageObj> read = ReadImageBytes(reader, picture.bytes, pictureName.Text())) return *std::move(read);
  NestedCopy copy;
  if (!WriteRunFile(copy, file, picture.bytes)) return ImageObj();
  return FindExternalImage(reader, pictureName);
}

// A picture used again in the run: the figure that its first use wrote shows it, placed as the box
// says. True when it was placed so; false for a picture not met before, whose figure is to be made.
bool PlaceRepeatedPicture(DocumentReader& reader, const std::string& key, BoxDescriptor& box) {
  if (key.empty()) return false;
  const DynString name = FigureOfPicture(key);
  if (name.IsEmpty() || !ShowsPicture(box)) return false;
  PlaceFigure(reader, box, name, true);
  return true;
}

// The key of the file a document names, read where the search for it looks first; empty when the
// box holds the picture's WordPerfect graphics in the input or when a PostScript file is copied as it
// is, or when the picture has no name of its own. A name that no file answers is keyed by the name
// itself, so that its placeholder is made once however often the document names it (a key of bytes
// holds no "m").
std::string NamedFileKey(const char* fileName, const BoxDescriptor& box) {
  if (TakesGeneratedName(fileName) || IsPostScriptName(fileName)) return std::string();
  if ((box.Embedded == BoxDataWpg5 || box.Embedded == BoxDataWpg6) && box.DataLength != 0) return std::string();
  for (const DynString& source : CandidatePaths(fileName)) {
    MappedInput file;
    if (file.OpenRegular(source.Text())) return PictureKey(file.View());
  }
  return std::string("missing:") + fileName;
}

// Places the picture of the file, looked for along the search path, and notes the figure written
// for the key (none when it is empty).
void PlaceNamedFile(DocumentReader& reader, const char* fileName, BoxDescriptor& box, WpgCopy copies,
                    const std::string& key) {
  // A generated name is no file of the document's: one of that name beside it is someone else's.
  const bool named = !TakesGeneratedName(fileName);
  const DynString written = PlacePicture(reader, fileName, box, copies, [&reader, named](const DynString& pictureName) {
    return named ? FindExternalImage(reader, pictureName) : ImageObj();
  });
  if (!key.empty() && !written.IsEmpty()) RememberFigure(key, written);
}

}  // namespace

void IncludeImage(DocumentReader& reader, const char* fileName, BoxDescriptor& box, WpgCopy copies) {
  const std::string key = NamedFileKey(fileName, box);
  if (!PlaceRepeatedPicture(reader, key, box)) PlaceNamedFile(reader, fileName, box, copies, key);
}

void IncludeInputFile(DocumentReader& reader, const char* fileName, BoxDescriptor& box) {
  if (!ShowsPicture(box)) return;
  const DynString pictureName = PictureNameOf(fileName);
  EmbeddedDataBlocks blocks;
  ImageObj picture = ReadWpgImage(reader, pictureName.Text(), box, &blocks, WpgCopy::Never);
  const bool wpgEnded = WpgEnded(reader);
  const bool named = !TakesGeneratedName(fileName);
  PlaceDecodedPicture(reader, pictureName, box, std::move(picture), blocks, [&reader, wpgEnded, named](const DynString& name) {
    // An input read from standard input has no file to read again: a file under its generated name
    // is someone else's.
    if (!named) return ImageObj();
    // The file was opened from the working directory, the first place of the search path.
    const std::vector<DynString> paths = CandidatePaths(name.Text());
    return paths.empty() ? ImageObj() : ReadRegisteredImage(reader, paths.front().Text(), wpgEnded);
  });
}

namespace {

// The picture as its bytes say it is: a document may label a GIF file a PNG one (RTF's \pngblip), and
// the loaders of the label would refuse it.
PictureBytes AsItsBytesSay(const PictureBytes& picture) {
  PictureBytes said = picture;
  if (const char* extension = ImageExtensionOfBytes(picture.bytes, picture.extension)) said.extension = extension;
  return said;
}

}  // namespace

bool IncludePicture(DocumentReader& reader, const PictureBytes& labelled, BoxDescriptor& box) {
  const PictureBytes picture = AsItsBytesSay(labelled);
  // The same bytes again (one data URI used twice) are shown by the figure they gave the first time.
  const std::string key = PictureKey(picture.bytes);
  if (PlaceRepeatedPicture(reader, key, box)) return true;
  if (Setting().ExtractImages > 0) {
    const DynString kept = KeepPictureFile(picture);
    if (!kept.IsEmpty()) {
      PlaceNamedFile(reader, WholePath(kept, picture.pathAsMade).Text(), box, WpgCopy::AsAsked, key);
      return true;
    }
  }
  DynString first;
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    const DynString file = CandidateFile(picture, attempt);
    if (attempt == 0) first = file;
    if (NameExists(file.Text())) continue;
    const DynString pictureName = WholePath(file, picture.pathAsMade);
    const DynString written = PlacePicture(reader, pictureName.Text(), box, WpgCopy::AsAsked, [&](const DynString& name) {
      return ReadPictureBytes(reader, picture, file, name);
    });
    if (!written.IsEmpty()) RememberFigure(key, written);
    return true;
  }
  Report(reader, _("\nError: Cannot save file: \"%s\"!"), ShownName(first.Text()).Text());
  return false;
}

ImageObj ReadPicture(DocumentReader& reader, const PictureBytes& labelled, DynString& shown) {
  const PictureBytes picture = AsItsBytesSay(labelled);
  if (Setting().ExtractImages > 0) {
    shown = KeepPictureFile(picture);
    if (!shown.IsEmpty()) return LoadImage(shown.Text());
  }
  shown = CandidateFile(picture, 0);
  if (std::optional<ImageObj> read = LoadImageBytes(picture.bytes, ImageFileExtension(shown.Text())))
    return *std::move(read);
  NestedCopy copy;
  if (WriteRunFile(copy, shown, picture.bytes)) return LoadImage(shown.Text());
  Report(reader, _("\nError: Cannot create image file: \"%s\"."), shown.Text());
  shown.Erase();
  return ImageObj();
}

namespace {

// Text sizes become 2.66 drawing units a point, and lines follow each other at 1.01 times that.
constexpr float UnitsPerSize = 2.66f;
constexpr float LineStep = 1.01f * UnitsPerSize;
// Where the name may stand: the frame less a margin on either side, and the band between the
// descenders of the line above (baseline 2150) and the capitals of the line below (baseline 955).
constexpr float NameLeft = 190.0f;
constexpr float NameRight = PlaceholderWidth - NameLeft;
constexpr float NameBandTop = 2150.0f - 0.25f * PlaceholderFontSize * UnitsPerSize;
constexpr float NameBandBottom = 955.0f + 0.7f * PlaceholderFontSize * UnitsPerSize;

// The width of the name's characters in drawing units at the size, by the Times glyph widths.
float NameWidth(std::string_view text, float size) {
  float width = 0;
  for (const char c : text) width += GlyphWidth(static_cast<u8>(c), false);
  return width * size * UnitsPerSize;
}

// Where a name may be broken: after a separator of its path or its words.
bool BreaksAfter(char c) { return c != '\0' && std::strchr("\\/:-_. ", c) != nullptr; }

// The offsets at which the lines of the name start when it is broken to lines as wide as the room at
// the size: after the last separator that leaves the line short enough, else in the middle of a run
// that has none. Every line holds at least one character.
std::vector<std::size_t> BreakName(std::string_view name, float size) {
  std::vector<std::size_t> starts{0};
  float line = 0;
  std::size_t afterSeparator = 0;  // where the current line could break, 0 for nowhere
  float widthThere = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const float width = GlyphWidth(static_cast<u8>(name[i]), false) * size * UnitsPerSize;
    if (line + width > NameRight - NameLeft && i > starts.back()) {
      if (afterSeparator > starts.back()) {
        starts.push_back(afterSeparator);
        line -= widthThere;
      } else {
        starts.push_back(i);
        line = 0;
      }
      afterSeparator = 0;
    }
    line += width;
    if (BreaksAfter(name[i])) {
      afterSeparator = i + 1;
      widthThere = line;
    }
  }
  return starts;
}

// Adds a line of the name, its backslashes doubled for the PostScript string.
void AddNameLine(VectorImage& drawing, std::string_view text, float x, float y, u8 alignment, const PsState& state) {
  DynString shown;
  for (const char c : text) {
    if (c == '\\') shown += '\\';
    shown += c;
  }
  auto* line = new TextContainer;
  line->x = x;
  line->y = y;
  line->Alignment = alignment;
  line->AddTimesText(shown.Text(), state);
  drawing.AddObject(line);
}

// The picture's name within the frame. A name that fits on its line stands where it always has, at
// the size of the other lines; a longer one is broken at its separators into lines centred in the
// band, as large as lets them fit (never larger than the other lines).
void AddPlaceholderName(VectorImage& drawing, std::string_view name, PsState& state) {
  const float fullWidth = NameWidth(name, PlaceholderFontSize);
  const float x = std::max(0.0f, 2685.0f - 140.0f * static_cast<float>(name.size()));
  if (x + fullWidth <= NameRight) {
    AddNameLine(drawing, name, x, 1525, 0, state);
    return;
  }
  // n lines of size s fill about n * s * LineStep of the band and hold s / PlaceholderFontSize of
  // the full width each: the size at which the name's area fills the band is the first guess,
  // lowered until the lines the breaks give fit the band.
  const float band = NameBandTop - NameBandBottom;
  float size = std::min(PlaceholderFontSize, std::sqrt(PlaceholderFontSize * band * (NameRight - NameLeft) /
                                                        (fullWidth * LineStep)));
  std::vector<std::size_t> starts = BreakName(name, size);
  while (static_cast<float>(starts.size()) * size * LineStep > band && size > 1.0f) {
    size *= 0.95f;
    starts = BreakName(name, size);
  }
  state.FontSize = size;
  // The block of lines is centred in the band: its capitals above the first baseline, its
  // descenders below the last.
  const float unit = size * UnitsPerSize;
  const float drop = static_cast<float>(starts.size() - 1) * size * LineStep;
  float y = (NameBandTop + NameBandBottom) / 2 + drop / 2 - (0.7f - 0.25f) / 2 * unit;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : name.size();
    AddNameLine(drawing, name.substr(starts[i], end - starts[i]), PlaceholderWidth / 2, y, 6, state);
    y -= size * LineStep;
  }
  state.FontSize = PlaceholderFontSize;
}

}  // namespace

void MakePlaceholderImage(const char* name, ImageObj& image) {
  auto* drawing = new VectorImage;
  PsState& state = drawing->State;
  state.FontSize = PlaceholderFontSize;
  // Black on the page: the text says what to do with the picture.
  state.PenColour = RgbColour{0, 0, 0};
  state.TextColour = RgbColour{0, 0, 0};
  state.LineStyle = 1;
  auto* frame = new VectorRectangle(0, PlaceholderHeight, 0, PlaceholderWidth);
  frame->SetAttributesFromState(state);
  frame->Fill.FillStyle = 0;
  drawing->AddObject(frame);
  struct Line {
    const char* text;
    float x, y;
  };
  const Line lines[] = {
      {"Please convert an image", 1095, 2150}, {"to the PostScript", 1615, 955}, {"manually!", 2020, 415}};
  for (const Line& line : lines) {
    auto* text = new TextContainer;
    text->x = line.x;
    text->y = line.y;
    text->AddTimesText(line.text, state);
    drawing->AddObject(text);
  }
  AddPlaceholderName(*drawing, name != nullptr ? name : "", state);
  image.Erase();
  image.AttachVecImg(drawing);
  image.x = 0;
  image.y = 0;
  image.Width = PlaceholderWidth * 25.4f / 71.0f;
  image.Height = PlaceholderHeight * 25.4f / 71.0f;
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
    PutMessage(stderr, _("\nWarning image is oversized %d %d, will produce error in LaTeX processing."),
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
