#include "pictures/WpgReader.h"

#include <cstdio>

#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "images/ExifOrientation.h"
#include "images/ImageFormats.h"
#include "pictures/EpsFiles.h"
#include "pictures/ExternalImage.h"
#include "pictures/FigureCode.h"
#include "pictures/PictureChecks.h"
#include "pictures/Pictures.h"

namespace {

// A picture file read from standard input: the loaders read files by name, so they are given a
// private copy of the bytes, named with the format's extension.
ImageObj LoadInputCopy(const DocumentReader& reader) {
  const char* extension = ThisRun().DetectedFormat.extension;
  NestedCopy copy;
  FILE* file = copy.CreateUnique(TemporaryDirectory() + "stdin-",
                                 (DynString(".") + (extension != nullptr ? extension : "tmp")).Text());
  if (file == nullptr) return ImageObj();
  const ByteView bytes = reader.Input.Sub(0, reader.Input.Size());
  const bool written = std::fwrite(bytes.Bytes().data(), 1, bytes.Size(), file) == bytes.Size();
  if (std::fclose(file) != 0 || !written) return ImageObj();
  return LoadImage(copy.Name());
}

// A picture document read from standard input, or embedded in another document, cannot be read
// again by a name (the run's input is another file), and its figure has no name of its own:
// WordPerfect graphics are decoded from the input as always, any other picture is loaded from a copy
// of its bytes; one that does not load gets the placeholder.
void IncludeInputPicture(DocumentReader& reader, BoxDescriptor& box) {
  ByteView magic = reader.Input.Sub(0, 4);
  if (magic.LE32() != WpFileMagic && ThisRun().ImageStyle != ImageStyleNone) {
    ImageObj picture = LoadInputCopy(reader);
    if (!picture.IsEmpty()) {
      ApplyExifOrientation(picture);
      PutDocumentFigure(reader, picture);
      return;
    }
  }
  IncludeInputFile(reader, nullptr, box);
}

}  // namespace

bool PutDocumentFigure(DocumentReader& reader, ImageObj& picture) {
  const bool named = reader.NestingDepth == 0 && !Setting().InputName.IsEmpty() && !ReadsStandardInput();
  const DynString pictureName = named ? DynString(Setting().InputName) : NextEmbeddedImageName(".eps");
  const DynString base = EpsBaseName(reader, pictureName.Text());
  DynString name = ClaimPictureName(base, false);
  if (name.IsEmpty() || !WritePicture(reader, picture, name, base)) return false;
  const BoxDescriptor box = WholeFileBox(reader.Input.Size());
  bool rotationRefused = false;
  PutFigureCode(reader, FigureCode(box, ThisRun().ImageStyle, name.Text(), rotationRefused));
  ThisRun().ImageStyle |= 1;
  return true;
}

int FirstPassWpg(DocumentReader& reader) {
  reader.DocumentStart = static_cast<u32>(reader.Input.Position());
  reader.progress.ProgressStart(static_cast<int>(reader.Input.Position()), static_cast<int>(reader.Input.Size()),
                                _("First pass WPG:"));
  reader.ObjectPosition = 0;
  // The WPG data is the whole input, its file header included; a BMP or PNG input gives none, and
  // the picture is then loaded from the file by its name, or from its bytes where it has none.
  BoxDescriptor box = WholeFileBox(reader.Input.Size());
  if (ReadsStandardInput() || reader.NestingDepth > 0) {
    IncludeInputPicture(reader, box);
  } else {
    IncludeInputFile(reader, Setting().InputName.Text(), box);
  }
  reader.FinishFirstPass();
  return 1;
}

int WpgReader::ConvertFirstPass() { return FirstPassWpg(*this); }

std::unique_ptr<DocumentReader> CreateWpgReader(const FormatInfo&) { return std::make_unique<WpgReader>(); }

void RegisterWpgReaders() {
  // A graphics file is told by the WordPerfect header, whose check the WordPerfect readers bring; a
  // picture starts at the file's start, so a forced reader needs none.
  static ReaderRegistration wpg({"WPG", nullptr, CreateWpgReader});
  static ReaderRegistration bmp({"BMP", CheckBmp, CreateWpgReader, BmpOrder});
  static ReaderRegistration png({"PNG", CheckPngFile, CreateWpgReader, PngOrder});
  static ReaderRegistration postScript({"PS", CheckPostScript, nullptr, PostScriptOrder});
}
