#include "pictures/WpgReader.h"

#include "core/FormatDetection.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/Settings.h"
#include "pictures/ExternalImage.h"
#include "pictures/Pictures.h"

int FirstPassWpg(DocumentReader& reader) {
  reader.DocumentStart = static_cast<u32>(reader.Input.Position());
  reader.progress.ProgressStart(static_cast<int>(reader.Input.Position()), static_cast<int>(reader.Input.Size()),
                                _("First pass WPG:"));
  reader.ObjectPosition = 0;
  // The WPG data is the whole input, its file header included; a BMP or PNG input gives none, and
  // the picture is then loaded from the file by its name.
  BoxDescriptor box = WholeFileBox(reader.Input.Size());
  {
    const ExtractionPaused paused;
    IncludeImage(reader, Setting().InputName.Text(), box);
  }
  reader.FinishFirstPass();
  return 1;
}

int WpgReader::ConvertFirstPass() { return FirstPassWpg(*this); }

std::unique_ptr<DocumentReader> CreateWpgReader() { return std::make_unique<WpgReader>(); }

void RegisterWpgReaders() {
  static ReaderRegistration wpg({"WPG", CheckWpPrefix, CreateWpgReader});
  static ReaderRegistration bmp({"BMP", CheckBmp, CreateWpgReader});
  static ReaderRegistration png({"PNG", CheckPngFile, CreateWpgReader});
}
