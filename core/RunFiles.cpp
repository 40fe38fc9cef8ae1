#include "core/RunFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/ExitProgram.h"
#include "core/FileUtils.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/Signals.h"
#include "utils/Streams.h"

namespace {

// Standard output was closed when the program started; a placeholder holds its descriptor since.
bool StandardOutputClosed = false;

// The names of the run's own files begin with the name they belong to, which only makes them
// recognisable: cut short, a long one still leaves room in a file name for the unique part.
constexpr int OwnNameLimit = 64;

DynString ResolvedName(const DynString& name) {
  char* real = realpath(name.Text(), nullptr);
  if (real == nullptr) return name;
  DynString resolved(real);
  std::free(real);
  return resolved;
}

// The directory part of a path with its separator, or the empty text for the current directory.
DynString DirectoryOf(const DynString& path) {
  return SubString(path, 0, static_cast<int>(FileNamePart(path.Text()) - path.Text()));
}

// The name of a path without its directory, at most OwnNameLimit characters of it.
DynString ShortName(const DynString& path) {
  DynString name(FileNamePart(path.Text()));
  return name.Length() > OwnNameLimit ? SubString(name, 0, OwnNameLimit) : name;
}

// Flushes and closes a stream the run wrote; false when anything written was lost. A write that
// failed on the way leaves its mark in the error flag even when the final flush succeeds.
bool CloseWritten(FILE*& stream) {
  bool lost = std::ferror(stream) != 0 || std::fflush(stream) != 0;
  lost = std::fclose(stream) != 0 || lost;
  stream = nullptr;
  return !lost;
}

// The run's own files carry the whole document through stdio: with its buffer of one block, 4 MB of
// text took a thousand write calls for each file. Each file of the run is open once at a time, so
// its buffer can be the slot's own.
constexpr std::size_t RunStreamBufferSize = std::size_t{1} << 16;

void BufferRunStream(FILE* stream, RunFileSlot slot) {
  static char buffers[RunFileOutput + 1][RunStreamBufferSize];
  if (stream == nullptr || slot > RunFileOutput) return;
  std::setvbuf(stream, buffers[slot], _IOFBF, RunStreamBufferSize);
  // After a seek stdio keeps the file's offset itself, so that ftell (a note's text notes where its
  // lines begin) asks the system nothing: before one, every ftell was an lseek.
  std::fseek(stream, 0, SEEK_CUR);
}

FILE* Reopen(const DynString& name, const char* mode, RunFileSlot slot) {
  FILE* stream = std::fopen(name.Text(), mode);
  if (stream == nullptr) ExitProgram(ExitFileNotFound, name.Text());
  UnlockedStream(stream);
  BufferRunStream(stream, slot);
  return stream;
}

// The access mode the output gets: that of the file it replaces, or what a newly created file
// would get under the user's umask.
mode_t OutputMode() {
  struct stat info;
  if (stat(ThisRun().OutputTarget.Text(), &info) == 0) return info.st_mode & 07777;
  return 0666 & ~CreationMask();
}

void CloseStream(FILE*& stream) {
  if (stream != nullptr && stream != stdout) std::fclose(stream);
  stream = nullptr;
}

FILE* CreateIntermediateFile(const DynString& prefix, const char* suffix, const char* mode, DynString& name,
                             RunFileSlot slot) {
  SignalsHeld held;
  FILE* file = CreateUniqueFile(prefix.Text(), suffix, mode, name);
  if (file == nullptr) {
    int error = errno;
    ExitProgram(ExitTemporaryFile, (prefix + "XXXXXX" + suffix).Text(), nullptr, error);
  }
  if (Setting().EraseTemporaries) NoteRunFile(slot, name.Text());
  BufferRunStream(file, slot);
  return file;
}

}  // namespace

DynString TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  DynString result(dir != nullptr && *dir != '\0' ? dir : "/tmp");
  if (result[result.Length() - 1] != '/') result += '/';
  return result;
}

bool WritesToStandardOutput() { return SafeStrCmp(Setting().OutputName.Text(), "-") == 0; }

bool ReadsStandardInput() { return SafeStrCmp(Setting().InputName.Text(), "-") == 0; }

void OpenOutput() {
  if (WritesToStandardOutput()) {
    if (StandardOutputClosed) ExitProgram(ExitDeviceFull);
    ThisRun().OutputFile = stdout;
    return;
  }
  const char* name = Setting().OutputName.Text();
  if (Setting().NoClobber && NameExists(name)) {
    PutMessage(ThisRun().MessageStream, _("\nError: File '%s' protected against overwritting."), name);
    ExitProgram(ExitCannotCreate, name);
  }
  ThisRun().OutputTarget = ResolvedName(Setting().OutputName);
  struct stat info;
  if (stat(ThisRun().OutputTarget.Text(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) ExitProgram(ExitCannotCreate, name, nullptr, EISDIR);
    // A device or a pipe is written as it is: there is nothing to keep and no directory to make a
    // work file in.
    if (!S_ISREG(info.st_mode)) {
      ThisRun().OutputFile = std::fopen(ThisRun().OutputTarget.Text(), "w");
      if (ThisRun().OutputFile == nullptr) {
        int error = errno;
        ExitProgram(ExitCannotCreate, name, nullptr, error);
      }
      return;
    }
    ThisRun().ReplacesOutput = true;
  }
  SignalsHeld held;
  ThisRun().OutputFile =
      CreateUniqueFile((DirectoryOf(ThisRun().OutputTarget) + ShortName(ThisRun().OutputTarget) + ".").Text(), nullptr,
                       "w", ThisRun().OutputWorkName);
  if (ThisRun().OutputFile == nullptr) {
    int error = errno;
    ExitProgram(ExitCannotCreate, name, nullptr, error);
  }
  NoteRunFile(RunFileOutput, ThisRun().OutputWorkName.Text());
  BufferRunStream(ThisRun().OutputFile, RunFileOutput);
}

void GuardStandardStreams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    if (fd == STDOUT_FILENO) StandardOutputClosed = true;
    int placeholder = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (placeholder >= 0 && placeholder != fd) {
      dup2(placeholder, fd);
      close(placeholder);
    }
  }
}

void RewindIntermediateFiles() {
  bool written = CloseWritten(ThisRun().StrFile);
  written = CloseWritten(ThisRun().TblFile) && written;
  if (!written) ExitProgram(ExitDeviceFull);
  ThisRun().StrFile = Reopen(ThisRun().StrName, "r", RunFileText);
  ThisRun().TblFile = Reopen(ThisRun().TblName, "r+b", RunFileTable);
}

void CreateIntermediateFiles() {
  DynString prefix = (ThisRun().OutputWorkName.IsEmpty() ? TemporaryDirectory() : DirectoryOf(ThisRun().OutputTarget)) +
                     ShortName(BaseNameOf(Setting().InputName.Text())) + "-";
  ThisRun().StrFile = CreateIntermediateFile(prefix, ".STR", "w", ThisRun().StrName, RunFileText);
  ThisRun().TblFile = CreateIntermediateFile(prefix, ".TBL", "w+b", ThisRun().TblName, RunFileTable);
}

void CompleteOutput() {
  FILE* output = ThisRun().OutputFile;
  ThisRun().OutputFile = nullptr;
  if (output == nullptr) return;
  if (output == stdout) {
    // Standard output is flushed, never closed.
    if (std::ferror(output) != 0 || std::fflush(output) != 0) ExitProgram(ExitDeviceFull);
    return;
  }
  bool written = true;
  if (!ThisRun().OutputWorkName.IsEmpty()) {
    // A file system without access modes refuses fchmod; the document is complete all the same.
    static_cast<void>(fchmod(fileno(output), OutputMode()));
    written = std::fflush(output) == 0 && (!ThisRun().ReplacesOutput || fsync(fileno(output)) == 0);
  }
  written = CloseWritten(output) && written;
  if (!written) ExitProgram(ExitDeviceFull);
  if (ThisRun().OutputWorkName.IsEmpty()) return;
  if (std::rename(ThisRun().OutputWorkName.Text(), ThisRun().OutputTarget.Text()) != 0) {
    int error = errno;
    ExitProgram(ExitCannotCreate, Setting().OutputName.Text(), nullptr, error);
  }
  NoteRunFile(RunFileOutput, nullptr);
  ThisRun().OutputWorkName.Erase();
}

void CloseRunFiles() {
  CloseStream(ThisRun().StrFile);
  CloseStream(ThisRun().TblFile);
  CloseStream(ThisRun().OutputFile);
  NoteRunFile(RunFileOutput, nullptr);
  if (!ThisRun().OutputWorkName.IsEmpty()) unlink(ThisRun().OutputWorkName.Text());
  if (Setting().EraseTemporaries) {
    for (const DynString* name : {&ThisRun().StrName, &ThisRun().TblName})
      if (!name->IsEmpty()) unlink(name->Text());
  } else if (!ThisRun().StrName.IsEmpty() && ThisRun().MessageStream != nullptr) {
    PutMessage(ThisRun().MessageStream, _("\nInfo: The intermediate files are kept: %s %s\n"), ThisRun().StrName.Text(),
               ThisRun().TblName.IsEmpty() ? "" : ThisRun().TblName.Text());
  }
  // The copies of the documents whose nested conversions the run ended in.
  for (int slot = RunFileEmbedded; slot < RunFileSlotCount; ++slot)
    if (const char* embedded = NotedRunFile(static_cast<RunFileSlot>(slot))) unlink(embedded);
  // A picture cut short by the end of the run, and the block copy it was made from.
  for (RunFileSlot slot : {RunFilePicture, RunFilePictureBlock})
    if (const char* picture = NotedRunFile(slot)) unlink(picture);
  ForgetRunFiles();
  ThisRun().OutputWorkName.Erase();
  ThisRun().OutputTarget.Erase();
  ThisRun().StrName.Erase();
  ThisRun().TblName.Erase();
}

NestedCopy::~NestedCopy() {
  if (!created_ || Setting().EraseTemporaries == 0) return;
  unlink(name_.Text());
  if (slot_ >= 0) NoteRunFile(static_cast<RunFileSlot>(slot_), nullptr);
}

FILE* NestedCopy::Create(const DynString& name) {
  const SignalsHeld held;
  name_ = name;
  if (!TakeSlot()) return nullptr;
  return Adopt(open(name.Text(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
}

FILE* NestedCopy::CreateUnique(const DynString& prefix, const char* suffix) {
  const SignalsHeld held;
  std::string pattern = std::string(prefix.Text()) + "XXXXXX" + suffix;
  name_ = pattern.c_str();
  if (!TakeSlot()) return nullptr;
  // mkostemps makes the file exclusively with mode 0600.
  const int fd = mkostemps(pattern.data(), static_cast<int>(std::strlen(suffix)), O_CLOEXEC);
  name_ = pattern.c_str();
  return Adopt(fd);
}

bool NestedCopy::TakeSlot() {
  // A copy the user keeps is never removed, and needs no slot.
  if (Setting().EraseTemporaries == 0) return true;
  for (int slot = RunFileEmbedded; slot < RunFileSlotCount; ++slot) {
    if (NotedRunFile(static_cast<RunFileSlot>(slot)) == nullptr) {
      slot_ = slot;
      return true;
    }
  }
  errno = EMFILE;
  return false;
}

FILE* NestedCopy::Adopt(int fd) {
  if (fd < 0) return nullptr;
  created_ = true;
  if (slot_ >= 0) NoteRunFile(static_cast<RunFileSlot>(slot_), name_.Text());
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}
