#include "RunFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ExitProgram.h"
#include "FileUtils.h"
#include "Messages.h"
#include "RunState.h"
#include "Settings.h"
#include "Signals.h"

namespace {

// Where the output goes in the end: its name with every symbolic link resolved, so that the work
// file replaces the file a link points to and the link itself stays.
DynString OutputTarget;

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

// The directory part of a path with its "/", or the empty text for the current directory.
DynString DirectoryOf(const DynString& path) {
  const char* slash = std::strrchr(path.Text(), '/');
  return slash != nullptr ? SubString(path, 0, static_cast<int>(slash - path.Text()) + 1) : DynString();
}

// The last part of a path, at most OwnNameLimit characters of it.
DynString ShortName(const DynString& path) {
  const char* slash = std::strrchr(path.Text(), '/');
  DynString name(slash != nullptr ? slash + 1 : path.Text());
  return name.Length() > OwnNameLimit ? SubString(name, 0, OwnNameLimit) : name;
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
  // A write that failed on the way leaves its mark in the stream's error flag even when the final
  // flush succeeds.
  bool lost = std::ferror(output) != 0 || std::fflush(output) != 0;
  if (output == stdout) {
    if (lost) ExitProgram(ExitDeviceFull);
    return;
  }
  if (!lost && !OutputWorkName.IsEmpty()) {
    // A file system without access modes refuses fchmod; the document is complete all the same.
    if (fchmod(fileno(output), OutputMode()) != 0) errno = 0;
    // The old output is replaced only by a document that has reached the disk.
    lost = fsync(fileno(output)) != 0;
  }
  lost = std::fclose(output) != 0 || lost;
  if (lost) ExitProgram(ExitDeviceFull);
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
