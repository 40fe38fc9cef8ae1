#include "RunFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "ExitProgram.h"
#include "FileUtils.h"
#include "Messages.h"
#include "RunState.h"
#include "Settings.h"
#include "Signals.h"
#include "Streams.h"

namespace {

// Where the output goes in the end: its name with every symbolic link resolved, so that the work
// file replaces the file a link points to and the link itself stays.
DynString OutputTarget;
// The private file the output is written to until it is complete and takes the output's place;
// empty when the output goes straight to its stream (standard output, a device) or is not open.
DynString OutputWorkName;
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

FILE* Reopen(const DynString& name, const char* mode) {
  FILE* stream = std::fopen(name.Text(), mode);
  if (stream == nullptr) ExitProgram(ExitFileNotFound, name.Text());
  UnlockedStream(stream);
  return stream;
}

DynString TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  DynString result(dir != nullptr && *dir != '\0' ? dir : "/tmp");
  if (result[result.Length() - 1] != '/') result += '/';
  return result;
}

// The access mode the output gets: that of the file it replaces, or what a newly created file
// would get under the user's umask.
mode_t OutputMode() {
  struct stat info;
  if (stat(OutputTarget.Text(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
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
  if (EraseTemporaries) NoteRunFile(slot, name.Text());
  return file;
}

}  // namespace

bool WritesToStandardOutput() { return SafeStrCmp(OutputName.Text(), "-") == 0; }

void OpenOutput() {
  if (WritesToStandardOutput()) {
    if (StandardOutputClosed) ExitProgram(ExitDeviceFull);
    OutputFile = stdout;
    return;
  }
  const char* name = OutputName.Text();
  if (NoClobber && NameExists(name)) {
    std::fprintf(MessageStream, _("\nError: File '%s' protected against overwritting."), name);
    ExitProgram(ExitCannotCreate, name);
  }
  OutputTarget = ResolvedName(OutputName);
  struct stat info;
  if (stat(OutputTarget.Text(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) ExitProgram(ExitCannotCreate, name, nullptr, EISDIR);
    // A device or a pipe is written as it is: there is nothing to keep and no directory to make a
    // work file in.
    if (!S_ISREG(info.st_mode)) {
      OutputFile = std::fopen(OutputTarget.Text(), "w");
      if (OutputFile == nullptr) {
        int error = errno;
        ExitProgram(ExitCannotCreate, name, nullptr, error);
      }
      return;
    }
  }
  SignalsHeld held;
  OutputFile = CreateUniqueFile((DirectoryOf(OutputTarget) + ShortName(OutputTarget) + ".").Text(), nullptr, "w",
                                OutputWorkName);
  if (OutputFile == nullptr) {
    int error = errno;
    ExitProgram(ExitCannotCreate, name, nullptr, error);
  }
  NoteRunFile(RunFileOutput, OutputWorkName.Text());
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
  bool written = CloseWritten(StrFile);
  written = CloseWritten(TblFile) && written;
  if (!written) ExitProgram(ExitDeviceFull);
  StrFile = Reopen(StrName, "r");
  TblFile = Reopen(TblName, "r+b");
}

void CreateIntermediateFiles() {
  DynString prefix = (OutputWorkName.IsEmpty() ? TemporaryDirectory() : DirectoryOf(OutputTarget)) +
                     ShortName(BaseNameOf(InputName.Text())) + "-";
  StrFile = CreateIntermediateFile(prefix, ".STR", "w", StrName, RunFileText);
  TblFile = CreateIntermediateFile(prefix, ".TBL", "w+b", TblName, RunFileTable);
}

void CompleteOutput() {
  FILE* output = OutputFile;
  OutputFile = nullptr;
  if (output == nullptr) return;
  if (output == stdout) {
    // Standard output is flushed, never closed.
    if (std::ferror(output) != 0 || std::fflush(output) != 0) ExitProgram(ExitDeviceFull);
    return;
  }
  bool written = true;
  if (!OutputWorkName.IsEmpty()) {
    // A file system without access modes refuses fchmod; the document is complete all the same.
    static_cast<void>(fchmod(fileno(output), OutputMode()));
    // The old output is replaced only by a document that has reached the disk.
    written = std::fflush(output) == 0 && fsync(fileno(output)) == 0;
  }
  written = CloseWritten(output) && written;
  if (!written) ExitProgram(ExitDeviceFull);
  if (OutputWorkName.IsEmpty()) return;
  if (std::rename(OutputWorkName.Text(), OutputTarget.Text()) != 0) {
    int error = errno;
    ExitProgram(ExitCannotCreate, OutputName.Text(), nullptr, error);
  }
  NoteRunFile(RunFileOutput, nullptr);
  OutputWorkName.Erase();
}

void CloseRunFiles() {
  CloseStream(StrFile);
  CloseStream(TblFile);
  CloseStream(OutputFile);
  NoteRunFile(RunFileOutput, nullptr);
  if (!OutputWorkName.IsEmpty()) unlink(OutputWorkName.Text());
  if (EraseTemporaries) {
    for (const DynString* name : {&StrName, &TblName})
      if (!name->IsEmpty()) unlink(name->Text());
  } else if (!StrName.IsEmpty() && MessageStream != nullptr) {
    std::fprintf(MessageStream, _("\nInfo: The intermediate files are kept: %s %s\n"), StrName.Text(),
                 TblName.IsEmpty() ? "" : TblName.Text());
  }
  ForgetRunFiles();
  OutputWorkName.Erase();
  OutputTarget.Erase();
  StrName.Erase();
  TblName.Erase();
}
