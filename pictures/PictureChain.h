#pragma once
// A drawing may show a picture by its file, and that picture may be a drawing that shows another:
// the pictures being read stand inside each other. They are kept as a chain of file identities
// (device and inode), so that no name, link or path leads a picture back into itself, and the chain
// is bounded, so that a long ring of distinct files cannot exhaust the stack either.

#include <functional>

#include "images/ImageObj.h"

// The most picture files read inside each other, the outermost counted.
constexpr int PictureNestingLimit = 8;

// The picture file being read from the object's construction to its end: on the chain meanwhile. A
// file whose identity cannot be had (it is gone) counts for the depth alone.
class PictureReading {
 public:
  explicit PictureReading(const char* fileName);
  ~PictureReading();
  PictureReading(const PictureReading&) = delete;
  PictureReading& operator=(const PictureReading&) = delete;
};

// Whether a picture may be read inside the pictures being read now: not when its file (null for
// bytes that are no file yet) is one of them, nor when the chain has reached its bound. A refusal is
// warned about, naming the picture as shown; the picture is then left out.
bool MayReadPicture(const char* fileName, const char* shown);

// The picture of a file read inside the pictures being read now: the first time by read, after that
// from memory, by the file's identity, until the outermost picture is read. A drawing that shows the
// next one ten times, eight files deep, reads each file once rather than ten million times.
ImageObj ReadPictureFileOnce(const char* fileName, const std::function<ImageObj()>& read);
