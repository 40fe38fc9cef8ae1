/*
 * Chooses the code that reads or writes a picture, by file extension, by probing or by leading
 * bytes. Nodes form a doubly linked list headed by ImageFormatList; constructing the built-in
 * table fills it, and loading, saving and printing all walk it along Older. An empty image from a
 * loader means "not mine", so loading moves on to the next candidate. Signature matching stands
 * apart from the list: it has its own table and only names an extension, without loading anything.
 * The list has no lock, so nodes must not come or go while another thread walks it.
 */
#include "images/ImageFormats.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include <libintl.h>

#include "images/eps/EpsWriter.h"
#include "images/loaders/AaiLoader.h"
#include "images/loaders/ArtLoader.h"
#include "images/loaders/BmpLoader.h"
#include "images/loaders/CsvLoader.h"
#include "images/loaders/CutLoader.h"
#include "images/loaders/EpsLoader.h"
#include "images/loaders/FitsLoader.h"
#include "images/loaders/GifLoader.h"
#include "images/loaders/HrzLoader.h"
#include "images/loaders/IcoLoader.h"
#include "images/loaders/JpegLoader.h"
#include "images/loaders/MacPaintLoader.h"
#include "images/loaders/MatlabLoader.h"
#include "images/loaders/OkoLoader.h"
#include "images/loaders/PcxLoader.h"
#include "images/loaders/PdbLoader.h"
#include "images/loaders/PngLoader.h"
#include "images/loaders/PnmLoader.h"
#include "images/loaders/SunRasLoader.h"
#include "images/loaders/TextGmLoader.h"
#include "images/loaders/TextPlainLoader.h"
#include "images/loaders/TgaLoader.h"
#include "images/loaders/TiffLoader.h"
#include "images/loaders/TopolRasLoader.h"
#include "images/loaders/WbmpLoader.h"
#include "images/loaders/XpmLoader.h"

// Constant-initialised, so it is already null when the first node constructor runs, whichever
// source file that node stands in.
ImageFormatHandler* ImageFormatList = nullptr;

ImageFormatHandler::ImageFormatHandler(const char* extension, ImageLoader loader, ImageSaver saver,
                                       const char* subtype, int flags, ImageBytesLoader bytesLoader)
    : Older(ImageFormatList),
      Extension(extension),
      Subtype(subtype),
      Loader(loader),
      Saver(saver),
      Flags(flags),
      BytesLoader(bytesLoader) {
  // Older already took the previous head in the initialiser list, so both directions are linked
  // before the head moves on to this node.
  if (ImageFormatList != nullptr) ImageFormatList->Newer = this;
  ImageFormatList = this;
}

ImageFormatHandler::~ImageFormatHandler() {
  // Without a newer neighbour the node is either the head, which then passes to Older, or not in
  // the list, and then the head must stay as it is.
  if (Newer != nullptr) Newer->Older = Older;
  else if (ImageFormatList == this) ImageFormatList = Older;
  if (Older != nullptr) Older->Newer = Newer;
  Newer = Older = nullptr;
}

namespace {

// Extensions compare without their leading "." and without regard to case.
bool SameExtension(const char* nodeExtension, const char* extension) {
  if (nodeExtension == nullptr) return false;
  // Only the node's side loses its dot, so callers pass the bare text: ".BMP" matches "bmp" but
  // not ".bmp".
  if (*nodeExtension == '.') ++nodeExtension;
  return strcasecmp(nodeExtension, extension) == 0;
}

// The built-in formats in registration order; later issues bring the loaders and savers that are
// null here. Each node becomes the newest, so the walks read this table from its end.
ImageFormatHandler builtIn[] = {
    {".AAI", LoadAaiImage, nullptr, nullptr, 0},
    {".ART", LoadArtImage, nullptr, nullptr, 0},
    {".AVS", LoadAvsImage, nullptr, nullptr, 0},
    {".BMP", LoadBmpImage, nullptr, nullptr, 0, LoadBmpBytes},
    {".RLE", LoadBmpImage, nullptr, nullptr, 0, LoadBmpBytes},
    {".CSV", LoadCsvImage, nullptr, nullptr, 0},
    {".CUT", LoadCutImage, nullptr, nullptr, 0},
    {".DIB", LoadDibImage, nullptr, nullptr, 0},
    {".EPS", LoadEpsImage, WriteImageEPS, nullptr, 0},
    {".PS", LoadEpsImage, WriteImageEPS, nullptr, 0},
    {".FITS", LoadFitsImage, nullptr, nullptr, 0},
    {".FTS", LoadFitsImage, nullptr, nullptr, ImageFormatProbe},
    {".FL32", nullptr, nullptr, nullptr, 0},
    {".GIF", LoadGifImage, nullptr, nullptr, 0},
    {".HRZ", LoadHrzImage, nullptr, nullptr, 0},
    {".ICO", LoadIcoImage, nullptr, nullptr, 0},
    {".MAC", LoadMacPaintImage, nullptr, nullptr, 0},
    {".MAT", LoadMatlab5Image, nullptr, nullptr, 0},
    {".MAT", LoadMatlab4Image, nullptr, "r4", ImageFormatProbe},
    {".OKO", LoadOkoImage, nullptr, nullptr, 0},
    {".PBM", LoadPnmImage, nullptr, nullptr, 0},
    {".PDB", LoadPdbImage, nullptr, nullptr, 0},
    {".PGM", LoadPnmImage, nullptr, nullptr, 0},
    {".PPM", LoadPnmImage, nullptr, nullptr, 0},
    {".PCX", LoadPcxImage, nullptr, nullptr, 0},
    {".QOI", nullptr, nullptr, nullptr, 0},
    {".RAS", LoadSunRasImage, nullptr, "SUN", 0},
    {".RAS", LoadTopolRasImage, nullptr, "topoL", 0},
    {".RAW", nullptr, nullptr, nullptr, 0},
    {".TGA", LoadTgaImage, nullptr, nullptr, 0},
    {".ICB", LoadTgaImage, nullptr, nullptr, ImageFormatProbe},
    {".VDA", LoadTgaImage, nullptr, nullptr, ImageFormatProbe},
    {".VST", LoadTgaImage, nullptr, nullptr, ImageFormatProbe},
    {".TIF", LoadTiffImage, nullptr, nullptr, 0},
    {".TIFF", LoadTiffImage, nullptr, nullptr, ImageFormatProbe},
    {".TXT", LoadTextPlainImage, nullptr, "plain", 0},
    {".TXT", LoadTextGmImage, nullptr, "gm", 0},
    {".XPM", LoadXpm3Image, nullptr, "3", 0},
    {".XPM", LoadXpm2Image, nullptr, "2", ImageFormatProbe},
    {".JPG", LoadJpegImage, nullptr, nullptr, ImageFormatExif, LoadJpegBytes},
    {".JPEG", LoadJpegImage, nullptr, nullptr, ImageFormatExif | ImageFormatProbe, LoadJpegBytes},
    {".VIF", nullptr, nullptr, nullptr, 0},
    {".VIFF", nullptr, nullptr, nullptr, ImageFormatProbe},
    {".XV", nullptr, nullptr, nullptr, ImageFormatProbe},
    {".WBMP", LoadWbmpImage, nullptr, nullptr, 0},
    {".PNG", LoadPngImage, nullptr, nullptr, ImageFormatExif | ImageFormatProbe, LoadPngBytes},
};

}  // namespace

namespace {

bool BeginsWith(ByteView bytes, std::string_view signature) {
  // The cut is tested before memcmp, so input shorter than the signature gives false instead of
  // being compared past its end.
  const ByteView start = bytes.Sub(0, signature.size());
  return !start.Failed() && std::memcmp(start.Bytes().data(), signature.data(), signature.size()) == 0;
}

// A BMP file: "BM", and behind the file header an information header of a size some version has.
bool IsBmp(ByteView bytes) {
  if (!BeginsWith(bytes, "BM")) return false;
  // The information header starts behind the 14-byte file header, and its first field is its own
  // size. The view is a copy, so seeking here does not move the caller's position.
  bytes.Seek(14);
  const u32 size = bytes.LE32();
  return !bytes.Failed() && (size == 12 || size == 16 || size == 40 || size == 52 || size == 56 || size == 64 ||
                             size == 108 || size == 124);
}

// A Windows metafile: the placeable header's key, or a plain header (in memory or on disk, nine
// words, version 1 or 3).
bool IsWmf(ByteView bytes) {
  if (BeginsWith(bytes, "\xD7\xCD\xC6\x9A")) return true;
  // Declarators are initialised from left to right, so the reads follow the file: 01 00 09 00 00
  // 03 gives type 1, 9 words and version 0x300.
  const u16 type = bytes.LE16(), words = bytes.LE16(), version = bytes.LE16();
  return !bytes.Failed() && (type == 1 || type == 2) && words == 9 && (version == 0x100 || version == 0x300);
}

bool IsEmf(ByteView bytes) {
  const u32 type = bytes.LE32();
  bytes.Seek(40);
  // The constant is " EMF" read as a little-endian number. Failed comes last so that it also
  // covers this read at byte 40.
  return type == 1 && bytes.LE32() == 0x464D4520 && !bytes.Failed();
}

// Each format: its signature check and the extensions that name it, the one given for it first.
struct Signature {
  bool (*matches)(ByteView bytes);
  // Slots a format does not fill are null; the first is always set, as it is the answer when the
  // given extension does not fit.
  const char* extensions[3];
};
// The TIFF marks contain a zero byte, so their length is spelled out; built from the bare literal,
// "MM\0*" would shrink to "MM" and match far more.
const Signature Signatures[] = {
    {[](ByteView b) { return BeginsWith(b, "\x89PNG\r\n\x1A\n"); }, {".png"}},
    {[](ByteView b) { return BeginsWith(b, "GIF87a") || BeginsWith(b, "GIF89a"); }, {".gif"}},
    {[](ByteView b) { return BeginsWith(b, "\xFF\xD8\xFF"); }, {".jpg", ".jpeg", ".jpe"}},
    {[](ByteView b) { return BeginsWith(b, std::string_view("II*\0", 4)) || BeginsWith(b, std::string_view("MM\0*", 4)); },
     {".tif", ".tiff"}},
    {IsBmp, {".bmp", ".dib", ".rle"}},
    {IsWmf, {".wmf"}},
    {IsEmf, {".emf"}},
};

}  // namespace

const char* ImageExtensionOfBytes(ByteView bytes, const char* given) {
  for (const Signature& format : Signatures) {
    if (!format.matches(bytes)) continue;
    // Both sides carry their dot here. For JPEG bytes ".JPEG" comes back as the caller's own
    // pointer, while ".bmp" gives ".jpg"; the result may therefore live only as long as given
    // does.
    for (const char* extension : format.extensions)
      if (extension != nullptr && given != nullptr && strcasecmp(extension, given) == 0) return given;
    return format.extensions[0];
  }
  return nullptr;
}

const char* ImageFileExtension(const char* path) {
  if (path == nullptr) return nullptr;
  const char* end = path;
  while (*end != '\0') ++end;
  // Searching from the end finds the last dot: "a.tar.gz" gives "gz". Stopping before the first
  // character leaves ".png" without an extension.
  for (const char* at = end - 1; at > path; --at) {
    if (*at == '.') return at + 1;
    // A separator met before a dot means that any dot further left belongs to a directory: "a.b/c"
    // has no extension.
    if (*at == '/' || *at == '\\' || *at == ':') break;
  }
  return end;
}

ImageObj LoadImage(const char* fileName) {
  if (fileName == nullptr) return ImageObj();
  const char* extension = ImageFileExtension(fileName);
  // Several nodes may share an extension, and an empty result passes the file to the next older
  // one: a ".mat" file goes to LoadMatlab4Image first, then to LoadMatlab5Image.
  for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older) {
    if (node->Loader == nullptr || !SameExtension(node->Extension, extension)) continue;
    ImageObj image = node->Loader(fileName);
    if (!image.IsEmpty()) return image;
  }
  // Reached when the extension is unknown or its loaders gave nothing. Among the built-in nodes
  // the probes begin with ".PNG", ".JPEG" and the "2" subtype of ".XPM".
  for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older) {
    if (node->Loader == nullptr || (node->Flags & ImageFormatProbe) == 0) continue;
    // The first pass has already tried these nodes on this file.
    if (*extension != '\0' && SameExtension(node->Extension, extension)) continue;
    ImageObj image = node->Loader(fileName);
    if (!image.IsEmpty()) return image;
  }
  return ImageObj();
}

std::optional<ImageObj> LoadImageBytes(ByteView bytes, const char* extension) {
  if (extension == nullptr) return std::nullopt;
  for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older) {
    if (node->Loader == nullptr || !SameExtension(node->Extension, extension)) continue;
    // An older node might read from memory, but LoadImage would ask this one first, so going on
    // could give a different picture. With the built-in nodes "png" is read from memory and "gif"
    // ends here.
    if (node->BytesLoader == nullptr) return std::nullopt;
    ImageObj image = node->BytesLoader(bytes);
    if (!image.IsEmpty()) return image;
  }
  // The probes of LoadImage's second pass read files.
  return std::nullopt;
}

int SaveImage(const char* fileName, const ImageObj& image) {
  const char* extension = ImageFileExtension(fileName);
  if (extension == nullptr) return -1;
  // The newest matching saver decides alone: its result is returned even when it reports a
  // failure, and no older saver is tried. Among the built-in nodes just ".EPS" and ".PS" have one,
  // so "out.png" gives -1.
  for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older)
    if (node->Saver != nullptr && SameExtension(node->Extension, extension)) return node->Saver(fileName, image);
  return -1;
}

void PrintImageFormatList(std::FILE* stream, bool versionLine) {
  if (stream == nullptr) return;
  if (versionLine) {
    // Separators go between the formats shown, so the list never ends in a dangling "; ".
    bool first = true;
    for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older) {
      // Nodes with neither function are left out before the separator is chosen. The built-in list
      // thus begins ".PNG[R]; .WBMP[R]; .JPEG[R]", passing over ".XV", ".VIFF" and ".VIF".
      if (node->Loader == nullptr && node->Saver == nullptr) continue;
      std::fprintf(stream, "%s%s[%s%s]", first ? "" : "; ", node->Extension, node->Loader != nullptr ? "R" : "",
                   node->Saver != nullptr ? "W" : "");
      first = false;
    }
    return;
  }
  // This form also shows nodes that can neither load nor save. The flags follow on the same line,
  // as in ".JPEG R; +EXIF(duplicated)" when untranslated, and a subtype is joined with "#", as in
  // ".RAS#topoL R; ".
  for (ImageFormatHandler* node = ImageFormatList; node != nullptr; node = node->Older) {
    std::fprintf(stream, "%s%s%s %s%s; ", node->Extension, node->Subtype != nullptr ? "#" : "",
                 node->Subtype != nullptr ? node->Subtype : "", node->Loader != nullptr ? "R" : "",
                 node->Saver != nullptr ? "W" : "");
    if (node->Flags & ImageFormatExif) std::fputs("+EXIF", stream);
    if (node->Flags & ImageFormatProbe) std::fputs(gettext("(duplicated)"), stream);
    std::fputs("\n", stream);
  }
}
