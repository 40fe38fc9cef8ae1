/*
 * Writes picture bytes to a kept or a temporary file, as the extraction setting decides, and sets
 * the name only once the file is complete, so that the name tells success from failure.
 */
#include "pictures/DataUriPicture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/DocumentReader.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "pictures/Base64.h"
#include "pictures/Pictures.h"

bool DataUriPicture::Decode(DocumentReader& reader, const DataUriRow& row, std::string_view source) {
  const std::string_view data = source.substr(std::min(source.size(), std::strlen(row.prefix) + 1));
  return Write(reader, Base64Decode(data, Base64Strays::EndData).bytes, row.extension);
}

bool DataUriPicture::Write(DocumentReader& reader, std::string_view bytes, const char* extension) {
  if (Setting().ExtractImages >= 0) {
    // Keep wants the extension without its dot, hence the + 1.
    if (kept_.Write(reinterpret_cast<const u8*>(bytes.data()), bytes.size())) name_ = kept_.Keep(extension + 1);
  } else {
    const DynString name = FigureDirectory() + NextEmbeddedImageName(extension);
    if (FILE* file = temporary_.Create(name)) {
      const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      // The file is closed even after a short write, and the result of closing counts because
      // buffered bytes may reach the disk only then.
      if (std::fclose(file) == 0 && written) name_ = name;
    }
  }
  if (!name_.IsEmpty()) return true;
  if (reader.MessageOut != nullptr) {
    reader.progress.ProgressEnd();
    std::fprintf(reader.MessageOut, _("\nError: Cannot create image file: \"%s\"."),
                 Setting().ExtractImages >= 0 ? kept_.Name() : temporary_.Name());
  }
  return false;
}
