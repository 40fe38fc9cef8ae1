#pragma once
// Pictures in documents: how a reader puts one picture into the output. The picture is named by a
// file (IncludeImage), carried in the input (see BoxDescriptor's embedded data) or handed over as
// bytes the reader decoded (IncludePicture); it becomes an EPS file in the figure directory, shown
// by the figure code of the chosen style as the box describes: in the text or in a float with its
// caption.
#include <string_view>

#include "utils/ByteView.h"
#include "utils/DynString.h"
#include "core/Floats.h"
#include "pictures/wpg/WpgImage.h"

class DocumentReader;
class ImageObj;

// Puts one picture into the reader's text. A missing or empty name, or one that begins with
// "*OLE*", is replaced by the next generated name. The picture is, in this order: a named PostScript
// file copied as it is, the WPG data the box describes in the input, the embedded blocks that data
// holds, the named file found through the image search path, or else a placeholder that asks for a
// manual conversion (an EPS file of someone else at the path stays instead). The EPS file takes the
// picture's base name, made fit for LaTeX and unique in the run. A floated box with a caption
// (length and position set) gets it through the reader's WriteCaption, the input moved there, and
// then the label the caption holds through WriteCaptionLabel.
//
// The box changes: a picture inside nested text or a table row is placed inline, and with pictures
// switched off (-no-inputPS) nothing is written and the box is made inline, so that its reader
// writes the caption as text. copies says whether the WPG decoder keeps a copy of the box's data
// (never for a document that is the picture itself).
void IncludeImage(DocumentReader& reader, const char* fileName, BoxDescriptor& box,
                  WpgCopy copies = WpgCopy::AsAsked);

// Puts the picture that is the reader's whole input, read from the file of that name, into the
// reader's text as IncludeImage does the file (the box's WPG data is the input), reading it once:
// WordPerfect graphics are decoded from the input, and only an input that holds none goes on to the
// image-format registry. A null name is an input read from standard input: it has no file to read
// again, and the picture takes a generated name.
void IncludeInputFile(DocumentReader& reader, const char* fileName, BoxDescriptor& box);

// A picture that a document carries as bytes (RTF's \pict data, AbiWord's <d>, a data URI, an
// inline SVG drawing), and what the document says it is.
struct PictureBytes {
  ByteView bytes;
  const char* extension = nullptr;  // the type hint, with its dot: ".png", ".wmf" ...
  // The document's own name for it, made fit for a file; empty for the next generated name. A name
  // that a file already has moves on to "_2", "_3" ...
  std::string_view name;
  // The picture's file is shown by its path as made, "./" included, rather than lexically normal.
  bool pathAsMade = false;
};

// Puts the picture into the reader's text as IncludeImage does a file of the bytes, which the
// picture is named by. With -extract-images the file is written and kept; otherwise the bytes are
// read from memory where the loaders of the type can, and a file of the run (gone when the picture
// is placed) is written only where they cannot. False, reported and with nothing written, when no
// name is free.
bool IncludePicture(DocumentReader& reader, const PictureBytes& picture, BoxDescriptor& box);

// The picture of the bytes for a drawing that places it among its own objects (an SVG image
// element) rather than as a figure: with -extract-images the bytes are kept as IncludePicture keeps
// them and read from that file; otherwise they are read from memory where the loaders of the type
// can, else from a file of the run. shown takes the name the picture goes by, its file's (made or
// not); empty, with the error reported, when no file could be made where one was needed.
ImageObj ReadPicture(DocumentReader& reader, const PictureBytes& picture, DynString& shown);

// Converts the first block that gives a picture, from the last one back, into the picture's EPS
// file (name may move on to a free one); the others are reported as lost and, with -extract-images,
// kept as files of their own. The list is emptied. True when a block gave the picture.
bool ConvertEmbeddedBlocks(DocumentReader& reader, EmbeddedDataBlocks& blocks, DynString& name, const DynString& base);

// Writes the picture as the EPS file of the name, its palettes reduced and its size limited first;
// the name moves on to a free one of base when a file the run may not replace stands there. False,
// with the error reported, when the file cannot be written.
bool WritePicture(DocumentReader& reader, ImageObj& picture, DynString& name, const DynString& base);

// Reduces the rasters of the picture above the figure cap (ReduceLargeRasters) and notes in the
// log each raster that is smaller than the picture, under the name shown.
void ReduceLargePicture(DocumentReader& reader, ImageObj& picture, const char* shown);

// Writes figure code (lines ending in "\n") to the reader's text, one table line record per line.
void PutFigureCode(DocumentReader& reader, const DynString& code);

// The picture that stands for one that cannot be converted: a framed page that asks for a manual
// conversion and names the picture.
void MakePlaceholderImage(const char* name, ImageObj& image);

// Advances the generated picture name ("00_img.wpg" at the start: its first character counts 0-9
// and then a-z and carries into the second, which carries into the third) and returns it with
// the part after "img" replaced by the extension. The name has no directory.
DynString NextEmbeddedImageName(const char* extension);

// Keeps the chain within the 16322 points LaTeX can place: with shrinking on (the default) every
// image is scaled down by one factor so that the farthest edge of the chain ends there; with
// shrinking set to 0 an oversized chain is only warned about. Only the maxima count, so a picture
// far from the origin counts as large.
void LimitImageSize(ImageObj& chain);
