#include "pictures/ExternalImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "core/DocumentReader.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "images/ImageFormats.h"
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

ExtractionPaused::ExtractionPaused() : saved_(Setting().ExtractImages) {
  if (saved_ > 0) EditSettings().ExtractImages = 0;
}

ExtractionPaused::~ExtractionPaused() { EditSettings().ExtractImages = saved_; }

ImageObj ReadExternalImage(DocumentReader& reader, const char* fileName) {
  MappedInput file;
  if (fileName == nullptr) return ImageObj();
  if (!file.OpenRegular(fileName)) {
    if (errno == ENODEV && reader.MessageOut != nullptr && Setting().Verbosity >= 0) {
      reader.progress.ProgressEnd();
      std::fprintf(reader.MessageOut, _("\nWarning: Picture %s is not a regular file and is not read."), fileName);
    }
    return ImageObj();
  }
  if (reader.LogStream != nullptr) std::fprintf(reader.LogStream, _("\nOpening external image %s "), fileName);

  MappedInput ownInput = std::move(reader.InputBytes);
  const ByteView ownView = reader.Input;
  const u32 ownPosition = reader.ObjectPosition;
  reader.InputBytes = std::move(file);
  reader.Input = reader.InputBytes.View();
  reader.ObjectPosition = 0;
  BoxDescriptor box = WholeFileBox(reader.Input.Size());
  EmbeddedDataBlocks blocks;
  // The decoder names the last record it read; the reader's own description comes back afterwards.
  char ownDescription[ObjectDescriptionSize];
  std::memcpy(ownDescription, reader.ObjectDescription, sizeof ownDescription);
  reader.ObjectDescription[0] = '\0';
  ImageObj picture = [&] {
    const ExtractionPaused paused;
    return ReadWpgImage(reader, fileName, box, &blocks);
  }();
  const bool emptyWpg = std::strcmp(reader.ObjectDescription, "End WPG") == 0;
  std::memcpy(reader.ObjectDescription, ownDescription, sizeof ownDescription);
  // The file is the user's own: what the decoder leaves is named, not cut out into more files.
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
    if (block->Length == 0 || reader.MessageOut == nullptr || Setting().Verbosity < 0) continue;
    reader.progress.ProgressEnd();
    std::fprintf(reader.MessageOut, _("\nError: Embedded image on pos %Xh, size %u discarded!"), block->Offset,
                 block->Length);
  }
  reader.InputBytes = std::move(ownInput);
  reader.Input = ownView;
  reader.ObjectPosition = ownPosition;

  if (!picture.IsEmpty()) return picture;
  if (emptyWpg) {
    if (reader.MessageOut != nullptr) {
      reader.progress.ProgressEnd();
      std::fputs(_("\nWarning: Valid WPG file seems to be empty!"), reader.MessageOut);
    }
    return picture;
  }
  return LoadImage(fileName);
}
