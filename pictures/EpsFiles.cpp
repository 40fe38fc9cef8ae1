#include "pictures/EpsFiles.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/FileUtils.h"
#include "core/DocumentReader.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Signals.h"
#include "images/eps/EpsWriter.h"
#include "pictures/Pictures.h"
#include "utils/MappedInput.h"
#include "utils/Streams.h"

namespace {

// The longest bare name of a figure: with its number ("_1234") and ".eps" it keeps within the 255
// bytes that a file system takes for a name.
constexpr int BaseNameLimit = 200;
// A picture with no name of its own (a data URI without data, a path ending in a folder).
constexpr char UnnamedBase[] = "picture";

// A name too long for the file system is cut, and the hash of the whole of it appended, so that two
// long names with one beginning still make two figures.
DynString FittedBaseName(const DynString& base) {
  if (base.Length() <= BaseNameLimit) return base;
  u32 hash = 2166136261u;  // FNV-1a
  for (int i = 0; i < base.Length(); ++i) hash = (hash ^ static_cast<unsigned char>(base[i])) * 16777619u;
  DynString fitted(base.Text(), BaseNameLimit - 9);
  fitted.AppendPrintf("_%08x", hash);
  return fitted;
}

// Names the run may try for one picture before it gives up: a figure directory rarely holds more
// pictures of one base name.
constexpr int NameAttempts = 1000;

// Characters that LaTeX or the picture commands take as commands or separators in a file name.
bool LatexTakesInName(unsigned char c) {
  if (c >= 0x7F || c < 0x20) return false;
  return std::strchr(" #%$*&{}~^\\\"'`;,[]()<>|=!@", c) == nullptr;
}

// The mode a new figure gets: that of the file it replaces, else what the user's umask leaves.
mode_t FigureMode(const char* path) {
  struct stat info {};
  if (stat(path, &info) == 0) return info.st_mode & 07777;
  return 0666 & ~CreationMask();
}

// What a figure being written may be opened to: its final mode, but writable by its owner alone, so
// that no one else can change it before it takes its name.
constexpr mode_t PrivateWriteMask = 0755;

// The bytes a figure is written in at a time: a large picture takes few writes, and a stream given
// its buffer does not ask the file system for a block size.
constexpr std::size_t FigureBufferSize = 64 * 1024;

// A new private file of the figure directory, noted in slot so that no way out leaves it behind,
// created with access (less the umask).
FILE* CreatePrivate(RunFileSlot slot, const char* suffix, DynString& name, mode_t access = 0600) {
  const SignalsHeld held;
  FILE* file = CreateUniqueFile((FigureDirectory() + ".varnelle-").Text(), suffix, "wb", name, access);
  if (file != nullptr) NoteRunFile(slot, name.Text());
  return file;
}

// Forgetting a slot is one store that a handler sees whole, so it needs no signals held: a handler
// that comes first removes a name the file no longer has.
void ForgetPrivate(RunFileSlot slot) { NoteRunFile(slot, nullptr); }

void DropPrivate(RunFileSlot slot, const DynString& name) {
  const SignalsHeld held;
  unlink(name.Text());
  NoteRunFile(slot, nullptr);
}

// The header comments of our own that say which conversion a figure belongs to: the document it
// writes, or the one it reads when the LaTeX goes to a pipe, a terminal or a device.
constexpr char DocumentKeyword[] = "%%VarnelleDocument: ";
constexpr char SourceKeyword[] = "%%VarnelleSource: ";

// The longest header line that may name a document: a path escaped at four bytes a byte.
constexpr std::size_t OwnerLineLimit = 4 * PATH_MAX + sizeof DocumentKeyword;

// Reads the rest of a line and keeps at most limit characters of it; false at the end of the file.
bool ReadHeaderLine(FILE* file, std::string& line, std::size_t limit) {
  line.clear();
  int c;
  while ((c = std::fgetc(file)) != EOF && c != '\n')
    if (line.size() < limit) line += static_cast<char>(c);
  return c != EOF || !line.empty();
}

// The file the LaTeX goes to; empty for a pipe, a terminal or a device, which many runs may share.
std::string OutputDocumentFile() {
  struct stat info {};
  if (!WritesToStandardOutput())
    return stat(Setting().OutputName.Text(), &info) != 0 || S_ISREG(info.st_mode) ? Setting().OutputName.Text() : "";
  if (fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::string();
  char target[PATH_MAX];
  const ssize_t length = readlink("/proc/self/fd/1", target, sizeof target);
  return length > 0 && static_cast<std::size_t>(length) < sizeof target ? std::string(target, length) : std::string();
}

// The path as seen from the figure directory, links resolved on both sides, so that every run that
// writes one document names it alike however it is spelt, and a folder moved whole keeps its names.
std::string FromFigureDirectory(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code failed;
  std::string directory = FigureDirectory().Text();
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  const fs::path figures = fs::weakly_canonical(fs::absolute(directory, failed), failed);
  if (failed) return path;
  const fs::path document = fs::weakly_canonical(fs::absolute(path, failed), failed);
  if (failed) return path;
  const fs::path relative = document.lexically_relative(figures);
  return relative.empty() ? document.string() : relative.string();
}

// Control characters and backslashes as octal escapes, so that any name stays on its header line.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || byte == '\\') {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      escaped += octal;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The header line that names the conversion the run's figures belong to; empty when it has no
// document file on either side (a pipe into a pipe): its figures are then no later run's own.
const std::string& OwnerLine() {
  std::optional<std::string>& owner = ThisRun().FigureOwner;
  if (owner.has_value()) return *owner;
  const std::string output = OutputDocumentFile();
  if (!output.empty())
    owner = DocumentKeyword + Escaped(FromFigureDirectory(output));
  else if (!ReadsStandardInput() && !Setting().InputName.IsEmpty())
    owner = SourceKeyword + Escaped(FromFigureDirectory(Setting().InputName.Text()));
  else
    owner = std::string();
  return *owner;
}

// Writes a private file with write (true when all went well) and gives it path's name.
template <typename Write>
int PlacePrivately(const char* path, int failure, Write write) {
  PrivateFigureFile file(".eps", path);
  if (file.get() == nullptr || !write(file.get())) return failure;
  return file.Place(path) ? 0 : failure;
}

}  // namespace

DynString FigureDirectory() { return MergePaths(Setting().OutputDir, Setting().FigureDir, true); }

DynString EpsPath(const DynString& name) { return FigureDirectory() + name + ".eps"; }

DynString EpsBaseName(DocumentReader& reader, const char* pictureName) {
  DynString base = BaseNameOf(pictureName);
  // One warning a name: a long name of many such characters would flood the messages.
  bool warned = false;
  for (int i = 0; i < base.Length(); ++i) {
    const unsigned char c = static_cast<unsigned char>(base[i]);
    if (c == '?') {
      base[i] = 'Q';
    } else if (c == '.' && i == 0) {
      // A figure of a leading dot would be hidden from the user, and such names are the run's own
      // private files in the figure directory.
      base[i] = '_';
    } else if (!LatexTakesInName(c)) {
      if (reader.MessageOut != nullptr && !warned) {
        warned = true;
        reader.progress.ProgressEnd();
        PutMessage(reader.MessageOut, _("\nWarning: LaTeX cannot process filenames that contain '%c'-> fixed to '_'!"),
                   c >= 0x20 && c < 0x7F ? c : '?');
      }
      base[i] = '_';
    }
  }
  if (base.IsEmpty()) return DynString(UnnamedBase);
  return FittedBaseName(base);
}

DynString ClaimPictureName(const DynString& base, bool replaceableOnly) {
  auto& taken = ThisRun().PictureFiles;
  // Many pictures of one base name number on from the last one, not from the first.
  int& last = ThisRun().PictureNameNumbers[base.Text()];
  for (int n = last == 0 ? 1 : last; n <= last + NameAttempts; ++n) {
    DynString name = base;
    if (n > 1) name.AppendPrintf("_%d", n);
    const std::string key = EpsPath(name).Text();
    if (taken.contains(key) || (replaceableOnly && !MayReplace(key.c_str()))) continue;
    taken.insert(key);
    last = n;
    return name;
  }
  return DynString();
}

EpsAuthor WhoWroteEps(const char* path) {
  FILE* file = OpenRegularStream(path);
  if (file == nullptr) return EpsAuthor::None;
  EpsAuthor author = EpsAuthor::None;
  if (std::fgetc(file) == '%' && std::fgetc(file) == '!') {
    // The rest of the first line, the second, then the third that names the writer; ours name the
    // conversion in the fourth.
    std::string line;
    ReadHeaderLine(file, line, 0);
    ReadHeaderLine(file, line, 0);
    ReadHeaderLine(file, line, 256);
    author = EpsAuthor::Foreign;
    if (line.find("varnelle") != std::string::npos) {
      const std::string& owner = OwnerLine();
      const bool ours = !owner.empty() && ReadHeaderLine(file, line, OwnerLineLimit) && line == owner;
      author = ours ? EpsAuthor::ThisDocument : EpsAuthor::OtherDocument;
    }
  }
  std::fclose(file);
  return author;
}

bool IsForeignEps(const char* path) { return WhoWroteEps(path) == EpsAuthor::Foreign; }

bool MayReplace(const char* path) {
  if (!NameExists(path)) return true;
  return Setting().NoClobber == 0 && WhoWroteEps(path) == EpsAuthor::ThisDocument;
}

bool SameContents(const char* a, const char* b) {
  MappedInput first, second;
  if (!first.OpenRegular(a) || !second.OpenRegular(b)) return false;
  const ByteView x = first.View(), y = second.View();
  return x.Size() == y.Size() && (x.Size() == 0 || std::memcmp(x.Bytes().data(), y.Bytes().data(), x.Size()) == 0);
}

int SaveEps(const char* path, const ImageObj& picture) {
  if (picture.IsEmpty()) return -5;
  const DynString title(FileNamePart(path));
  const std::string& owner = OwnerLine();
  const std::string comments = owner.empty() ? owner : owner + "\n";
  return PlacePrivately(path, -1,
                        [&](FILE* file) { return WriteImageEPS(file, title.Text(), picture, comments.c_str()) == 0; });
}

int CopyToFigure(const char* source, const char* path) {
  FILE* from = OpenRegularStream(source);
  if (from == nullptr) return -2;
  const int result = PlacePrivately(path, -3, [from](FILE* to) {
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, from)) > 0)
      if (std::fwrite(buffer, 1, got, to) != got) return false;
    return std::ferror(from) == 0;
  });
  std::fclose(from);
  return result;
}

PrivateFigureFile::PrivateFigureFile(const char* suffix) : file_(CreatePrivate(RunFilePicture, suffix, name_)) {}

PrivateFigureFile::PrivateFigureFile(const char* suffix, const char* path)
    : target_(path), mode_(FigureMode(path)),
      file_(CreatePrivate(RunFilePicture, suffix, name_, mode_ & PrivateWriteMask)) {
  if (file_ == nullptr) return;
  modeGiven_ = ((mode_ & PrivateWriteMask) & ~CreationMask()) == mode_;
  buffer_ = std::make_unique_for_overwrite<char[]>(FigureBufferSize);
  std::setvbuf(file_, buffer_.get(), _IOFBF, FigureBufferSize);
}

PrivateFigureFile::~PrivateFigureFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!name_.IsEmpty()) DropPrivate(RunFilePicture, name_);
}

bool PrivateFigureFile::Place(const char* path) {
  if (file_ == nullptr) return false;
  // A file made for this path has its mode, or takes the rest of it before it is closed; any other
  // takes that of the file it replaces now.
  const bool madeForPath = !target_.IsEmpty() && std::strcmp(target_.Text(), path) == 0;
  const bool written = std::fflush(file_) == 0 && std::ferror(file_) == 0 &&
                       (!madeForPath || modeGiven_ || fchmod(fileno(file_), mode_) == 0);
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!written || !closed || (!madeForPath && chmod(name_.Text(), FigureMode(path)) != 0) ||
      std::rename(name_.Text(), path) != 0)
    return false;
  ForgetPrivate(RunFilePicture);
  name_.Erase();
  return true;
}

BlockCopy::~BlockCopy() {
  if (!name_.IsEmpty()) DropPrivate(RunFilePictureBlock, name_);
}

bool BlockCopy::Write(const u8* data, std::size_t size) {
  FILE* file = CreatePrivate(RunFilePictureBlock, ".tmp", name_);
  if (file == nullptr) return false;
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

bool BlockCopy::MoveTo(const char* path) {
  // A hard link never replaces an existing file; the private name then goes.
  if (name_.IsEmpty() || link(name_.Text(), path) != 0) return false;
  DropPrivate(RunFilePictureBlock, name_);
  name_.Erase();
  return true;
}

bool BlockCopy::Replace(const char* path) {
  if (name_.IsEmpty() || chmod(name_.Text(), FigureMode(path)) != 0 || std::rename(name_.Text(), path) != 0)
    return false;
  ForgetPrivate(RunFilePictureBlock);
  name_.Erase();
  return true;
}

DynString BlockCopy::Keep(const char* extension) {
  for (int attempt = 0; attempt < NameAttempts; ++attempt) {
    DynString kept = FigureDirectory() + NextEmbeddedImageName((DynString(".") + extension).Text());
    if (NameExists(kept.Text())) continue;
    chmod(name_.Text(), FigureMode(kept.Text()));
    if (MoveTo(kept.Text())) return kept;
    return DynString();
  }
  return DynString();
}
