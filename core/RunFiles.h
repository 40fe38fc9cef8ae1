#pragma once
#include <cstdio>

#include "utils/DynString.h"

// The files one run writes, made so that no way out of the run loses the user's data or leaves
// anything behind: the intermediate files under unique private names, and the output written to a
// private work file beside it that takes the output's place only once the document is complete.

// True when the output name is "-": the document goes to standard output.
bool WritesToStandardOutput();

// True when the input name is "-": the document is read from standard input.
bool ReadsStandardInput();

// Run once at start-up: a standard stream that is closed gets a placeholder, so that no file of the
// run takes its descriptor (the document meant for a closed standard output would land in an
// intermediate file). Writing the document to a standard output that was closed then fails (32).
void GuardStandardStreams();

// Opens OutputFile: standard output for "-"; the named file itself when it is a device or a pipe;
// otherwise a new private work file in the directory of the output, behind any symbolic
// link. An existing output stays as it is until CompleteOutput. Ends the run with 4 when the output
// cannot be created or may not be overwritten, with 32 when standard output is closed.
void OpenOutput();

// Creates StrFile and TblFile under unique names (StrName, TblName) made from the input's base
// name: beside the output, or in $TMPDIR (/tmp when unset) when the output is standard output.
// Ends the run with 6 when they cannot be created.
void CreateIntermediateFiles();

// After pass 1: flushes and closes the intermediate files and opens them again for reading. Ends the
// run with 32 when anything written was lost, with 2 when they cannot be opened again.
void RewindIntermediateFiles();

// Flushes and closes the output; the work file then takes the output's place, with the access
// mode of the file it replaces. Ends the run with 32 when anything written was lost (the old output
// stays), with 4 when the work file cannot be put in place.
void CompleteOutput();

// Closes every file of the run except the input and the log and removes what the run created and
// did not complete: the output's work file always, the intermediate files unless -no-erase-strip
// keeps them (the message stream then says where they are). Never fails; safe to call twice.
void CloseRunFiles();

// The directory of the run's private files when they cannot go beside the output: $TMPDIR, or /tmp
// when it is unset; with its separator.
DynString TemporaryDirectory();

// The copy of a document that a nested conversion reads: an embedded object, a deciphered document.
// It is created exclusively and readable by its owner only, and from then on it is a file of the
// run, so a fatal end or a signal removes it as the end of its nested conversion does; the user who
// keeps the temporary files (-no-erase-strip) keeps it too. Nested conversions inside each other
// hold their copies at once, EmbeddedCopySlots of them at most (Signals.h).
class NestedCopy {
 public:
  NestedCopy() = default;
  ~NestedCopy();
  NestedCopy(const NestedCopy&) = delete;
  NestedCopy& operator=(const NestedCopy&) = delete;

  // Creates the file of that name for writing, never over anything that exists under it; null
  // when it cannot be made (errno says why; EMFILE: too many copies at once).
  FILE* Create(const DynString& name);
  // The same for a new name: prefix, six characters that make it unique, suffix.
  FILE* CreateUnique(const DynString& prefix, const char* suffix);
  const char* Name() const { return name_.Text(); }

 private:
  // Takes the slot under which a signal finds the copy; false when every slot is taken.
  bool TakeSlot();
  FILE* Adopt(int fd);

  DynString name_;
  bool created_ = false;
  int slot_ = -1;  // none while the copy is not noted for removal
};
