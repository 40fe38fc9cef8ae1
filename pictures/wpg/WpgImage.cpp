#include "pictures/wpg/WpgImage.h"

#include "core/Floats.h"

// WordPerfect graphics are not decoded yet: a picture inside a document gives an empty image, which
// the caller replaces by its placeholder.
ImageObj ReadWpgImage(DocumentReader&, const char*, BoxDescriptor& box, EmbeddedDataBlocks*) {
  box.DataLength = 0;
  return ImageObj();
}
