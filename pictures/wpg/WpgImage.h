#pragma once
// WordPerfect graphics (WPG levels 1 and 2) held by a document reader's input: inside a document
// (a graphics packet entry or a picture resource) or as the whole input file.
#include <vector>

#include "images/ImageObj.h"
#include "utils/typedfs.h"

class DocumentReader;
struct BoxDescriptor;

// Data inside a picture that the WPG decoder does not convert itself (embedded PostScript, level-2
// embedded objects): the caller detects and converts it. Offset is a position in the reader's input;
// Length is set to 0 once the block has been handled.
struct EmbeddedDataBlock {
  u32 Offset = 0;
  u32 Length = 0;
};
// In the order the picture holds them; the caller handles them from the last one back.
using EmbeddedDataBlocks = std::vector<EmbeddedDataBlock>;

// The first four bytes of a WordPerfect file, graphics included.
constexpr u32 WpFileMagic = 0x435057FF;

// Whether the decoder keeps a copy of the data it reads when -extract-images asks for copies: a
// picture that is a file of the user's own needs none.
enum class WpgCopy { AsAsked, Never };

// Decodes the WPG data that the box describes as embedded in the reader's input (kind 1: bare
// level-1 records; kind 2: data that begins with the WordPerfect file header) into an image chain,
// and collects the blocks it cannot convert when blocks is given. A box without embedded data gives
// an empty image. name names the extracted copy (-extract-images); null or empty takes a generated
// name.
ImageObj ReadWpgImage(DocumentReader& reader, const char* name, BoxDescriptor& box, EmbeddedDataBlocks* blocks,
                      WpgCopy copies = WpgCopy::AsAsked);
