#pragma once
// The image-format registry: one node per file extension (and subtype where formats share one),
// naming the loader and the saver. Nodes link themselves in when constructed, the newest first;
// every walk starts at the newest, so a node registered later is consulted before the built-in ones.
#include <cstdio>
#include <optional>

#include "images/ImageObj.h"
#include "utils/ByteView.h"

using ImageLoader = ImageObj (*)(const char* fileName);
using ImageSaver = int (*)(const char* fileName, const ImageObj& image);
// The loader's reading of the same bytes in memory, where the format has one.
using ImageBytesLoader = ImageObj (*)(ByteView bytes);

enum ImageFormatFlags : int {
  ImageFormatExif = 1,   // the format can carry an Exif block
  ImageFormatProbe = 4,  // an alternative name, probed by LoadImage's second pass
};

class ImageFormatHandler {
 public:
  ImageFormatHandler(const char* extension, ImageLoader loader, ImageSaver saver, const char* subtype, int flags,
                     ImageBytesLoader bytesLoader = nullptr);
  // Unlinks the node wherever it stands.
  ~ImageFormatHandler();
  ImageFormatHandler(const ImageFormatHandler&) = delete;
  ImageFormatHandler& operator=(const ImageFormatHandler&) = delete;

  ImageFormatHandler* Newer = nullptr;
  ImageFormatHandler* Older = nullptr;
  const char* Extension;  // with its leading "."
  const char* Subtype;
  ImageLoader Loader;
  ImageSaver Saver;
  int Flags;
  ImageBytesLoader BytesLoader;
};

// The newest node; null when nothing is registered.
extern ImageFormatHandler* ImageFormatList;

// The text after the last "." of the file name (the first character is never taken as that dot),
// or the empty text at the path's end when the name has none; null for a null path.
const char* ImageFileExtension(const char* path);
// The extension of the picture format whose signature the bytes begin with (".png", ".gif", ".jpg",
// ".bmp", ".tif", ".wmf" or ".emf"), or null when they begin with none of these. Where the extension
// a document gives them (with its dot) names that same format, it is given back instead: ".jpeg"
// stays ".jpeg".
const char* ImageExtensionOfBytes(ByteView bytes, const char* given = nullptr);
// The first non-empty image that a loader of the file's extension gives, else the first that a
// probed loader gives, else an empty image. Prints nothing.
ImageObj LoadImage(const char* fileName);
// What LoadImage would give for a file of these bytes under a name of the extension, read from
// memory; nullopt when a loader it would consult reads only files (the caller then writes one).
std::optional<ImageObj> LoadImageBytes(ByteView bytes, const char* extension);
// The saver's result, or -1 when no saver takes the extension.
int SaveImage(const char* fileName, const ImageObj& image);

// The registry as the information options show it: the version line's list ("%s[%s%s]%s"
// entries of the formats that can be read or written), or one line per format for "-help images".
void PrintImageFormatList(std::FILE* stream, bool versionLine);
