#pragma once
// The files of the figure directory: the names of a run's pictures, and writing them so that no
// file the run did not write is replaced, and an existing figure is replaced only by a complete one
// (a private file in the figure directory takes its name once written). Temporary copies of
// embedded data are private too and go on every way out of the run.
#include <sys/types.h>

#include <cstdio>
#include <memory>

#include "images/ImageObj.h"
#include "utils/DynString.h"

class DocumentReader;

// Where the run's pictures go: the figure directory below the output directory, ending in "/".
DynString FigureDirectory();

// The file of a picture: the figure directory, the bare name and ".eps".
DynString EpsPath(const DynString& name);

// The bare name that LaTeX can take for the picture named pictureName: its base name with every
// '?' turned into 'Q' and every character LaTeX cannot take in a file name into '_', each of the
// latter warned about on the reader's message stream. Never empty ("picture" for a name without
// one), and short enough for any file system: a longer name keeps its beginning and a hash of the
// whole ("_" and eight hexadecimal digits).
DynString EpsBaseName(DocumentReader& reader, const char* pictureName);

// A bare name that no earlier picture of the run holds: base, else base_2, base_3, ... With
// replaceableOnly, a name whose file exists and is not ours is passed over too. The name is the
// run's from now on. Empty when no free name is found.
DynString ClaimPictureName(const DynString& base, bool replaceableOnly);

// Who wrote the PostScript file at path. Every figure names the conversion it belongs to in the
// header line after its %%Creator line: the output document, or the input when the output goes to
// a pipe, a terminal or a device.
enum class EpsAuthor {
  None,           // no file, or a file that is not PostScript
  ThisDocument,   // its third line names varnelle, its fourth this run's document
  OtherDocument,  // written by this program for another document, or for one it did not name
  Foreign,        // PostScript written by someone else
};
EpsAuthor WhoWroteEps(const char* path);

// True when the file exists, begins with "%!" and its third line does not name varnelle.
bool IsForeignEps(const char* path);

// True when the run may put a file of its own under path: nothing is there, or a figure of the
// run's own document that an earlier run wrote (unless the no-overwrite switch is set).
bool MayReplace(const char* path);

// True when both files hold the same bytes.
bool SameContents(const char* a, const char* b);

// Writes the picture as EPS, naming the run's document in its header, to a private file beside path
// and gives it path's name when complete:
// 0 written, -1 the file cannot be made or written (path is as it was), -5 an empty picture.
int SaveEps(const char* path, const ImageObj& picture);

// Copies the file source under path the same way: 0 copied, -2 the source cannot be read, -3 the
// copy cannot be made.
int CopyToFigure(const char* source, const char* path);

// A private file of the figure directory that takes its name only when complete. It is noted in
// the run-file slot of the picture being written, so that no way out of the run leaves it behind,
// and goes when the object does unless Place gave it its name.
class PrivateFigureFile {
 public:
  // Creates the file, its generated name ending in suffix; get() is null when it cannot be made.
  explicit PrivateFigureFile(const char* suffix);
  // The same for a file that is to take path's name: it is made with the mode it will have there
  // (only its owner may write it meanwhile) and written in large blocks.
  PrivateFigureFile(const char* suffix, const char* path);
  ~PrivateFigureFile();
  PrivateFigureFile(const PrivateFigureFile&) = delete;
  PrivateFigureFile& operator=(const PrivateFigureFile&) = delete;

  FILE* get() const { return file_; }
  // Closes the file and gives it path's name, over what stands there, with the mode of the file it
  // replaces or the one the user's umask leaves: true when it went there (written without error).
  bool Place(const char* path);

 private:
  DynString target_;  // the path the file was made for, if any
  mode_t mode_ = 0;    // the mode it takes there
  bool modeGiven_ = false;  // it has that mode from its creation
  DynString name_;
  FILE* file_;
  std::unique_ptr<char[]> buffer_;
};

// The data of an embedded block copied into a private file of the figure directory; the file goes
// when the copy does, unless Keep gave it a name of its own.
class BlockCopy {
 public:
  BlockCopy() = default;
  ~BlockCopy();
  BlockCopy(const BlockCopy&) = delete;
  BlockCopy& operator=(const BlockCopy&) = delete;

  // Writes the bytes into a new private file; false when it cannot be made or written.
  bool Write(const u8* data, std::size_t size);
  const char* Name() const { return name_.Text(); }
  // Moves the file to path, never over an existing file: true when it went there.
  bool MoveTo(const char* path);
  // Moves the file to path, over what stands there, as a figure: true when it went there.
  bool Replace(const char* path);
  // Keeps the file under the next generated name with the extension (without its dot); the name,
  // or empty when it cannot be kept.
  DynString Keep(const char* extension);

 private:
  DynString name_;
};
