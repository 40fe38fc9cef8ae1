#include "pictures/ExternalImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "images/ImageFormats.h"
#include "pictures/InputSwap.h"
#include "pictures/wpg/WpgImage.h"
#include "utils/MappedInput.h"

BoxDescriptor WholeFileBox(u64 size) {
  BoxDescriptor box;
  InitBoxDescriptor(box);
  box.Placement = 0;
  box.SizeMode = BoxTextWidth;
  box.ContentKind = BoxHoldsPicture;
  box.BoxKind = BoxOther;
  box.Embedded = BoxDataWpg6;
  box.DataStart = 0;
  // The decoder reads no further than the input ends, whatever the box says.
  box.DataLength = size > std::numeric_limits<u32>::max() ? std::numeric_limits<u32>::max() : static_cast<u32>(size);
  return box;
}

namespace {

void LogOpening(const DocumentReader& reader, const char* fileName) {
  if (reader.LogStream != nullptr) std::fprintf(reader.LogStream, _("\nOpening external image %s "), fileName);
}

// The WPG picture of the file the reader is lent; empty otherwise. wpgEnded tells a WPG file that
// ended properly, holding nothing.
ImageObj ReadLentWpg(DocumentReader& reader, MappedInput file, const char* fileName, bool& wpgEnded) {
  const InputSwap lent(reader, std::move(file));
  BoxDescriptor box = WholeFileBox(reader.Input.Size());
  EmbeddedDataBlocks blocks;
  // The file is the user's own: it needs no extracted copy, and what the decoder leaves is named,
  // not cut out into more files.
  ImageObj picture = ReadWpgImage(reader, fileName, box, &blocks, WpgCopy::Never);
  wpgEnded = WpgEnded(reader);
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
    if (block->Length == 0 || reader.MessageOut == nullptr || Setting().Verbosity < 0) continue;
    reader.progress.ProgressEnd();
    PutMessage(reader.MessageOut, _("\nError: Embedded image on pos %Xh, size %u discarded!"), block->Offset,
               block->Length);
  }
  return picture;
}

}  // namespace

namespace {

// The file opened for reading and logged; false, with nothing logged, when it cannot be opened or
// is no regular file (warned: a device or a pipe would never end).
bool OpenPicture(DocumentReader& reader, const char* fileName, MappedInput& file) {
  if (fileName == nullptr) return false;
  if (!file.OpenRegular(fileName)) {
    if (errno == ENODEV && reader.MessageOut != nullptr && Setting().Verbosity >= 0) {
      reader.progress.ProgressEnd();
      PutMessage(reader.MessageOut, _("\nWarning: Picture %s is not a regular file and is not read."), fileName);
    }
    return false;
  }
  LogOpening(reader, fileName);
  return true;
}

// The picture of a file whose WordPerfect graphics gave none, through the image-format registry.
ImageObj ReadRegistered(DocumentReader& reader, const char* fileName, bool wpgEnded) {
  if (wpgEnded) {
    if (reader.MessageOut != nullptr) {
      reader.progress.ProgressEnd();
      PutMessageText(reader.MessageOut, _("\nWarning: Valid WPG file seems to be empty!"));
    }
    return ImageObj();
  }
  return LoadImage(fileName);
}

}  // namespace

bool WpgEnded(const DocumentReader& reader) { return std::strcmp(reader.ObjectDescription, "End WPG") == 0; }

ImageObj ReadExternalImage(DocumentReader& reader, const char* fileName) {
  MappedInput file;
  if (!OpenPicture(reader, fileName, file)) return ImageObj();
  bool wpgEnded = false;
  ImageObj picture = ReadLentWpg(reader, std::move(file), fileName, wpgEnded);
  if (!picture.IsEmpty()) return picture;
  return ReadRegistered(reader, fileName, wpgEnded);
}

ImageObj ReadRegisteredImage(DocumentReader& reader, const char* fileName, bool wpgEnded) {
  MappedInput file;
  if (!OpenPicture(reader, fileName, file)) return ImageObj();
  return ReadRegistered(reader, fileName, wpgEnded);
}

std::optional<ImageObj> ReadImageBytes(DocumentReader& reader, ByteView bytes, const char* name) {
  ByteView magic = bytes.Sub(0, 4);
  if (magic.LE32() == WpFileMagic) return std::nullopt;
  std::optional<ImageObj> picture = LoadImageBytes(bytes, ImageFileExtension(name));
  // A picture read from memory is logged as the file of it would have been; one that is not read
  // here is logged when its file is.
  if (picture) LogOpening(reader, name);
  return picture;
}
