#pragma once
#include <csignal>
// Signal handling: an interrupt, a termination request, a closed terminal or a broken pipe ends the
// run as aborted, a segmentation fault as a program error; either way the files that the run
// created and did not finish are removed.

// Installs the handlers; the messages are looked up in the catalogue now, as a handler may not.
void InstallSignalHandlers();

// Nested conversions stand inside each other, each may read a copy of its own, and a deciphered
// document is one more: the copies that can be there at once.
constexpr int EmbeddedCopySlots = 10;

// The files a handler removes: the intermediate files (unless they are to be kept), the work
// file of the output until it has taken the output's place, the picture file being written until
// it has taken its name, the copy of a picture's embedded block while it is converted, and the
// copies of embedded documents that nested conversions read (unless they are to be kept), one slot
// each.
enum RunFileSlot : int {
  RunFileText,
  RunFileTable,
  RunFileOutput,
  RunFilePicture,
  RunFilePictureBlock,
  RunFileEmbedded,
  RunFileSlotCount = RunFileEmbedded + EmbeddedCopySlots
};
// Remembers the name of a slot's file; null forgets it.
void NoteRunFile(RunFileSlot slot, const char* name);
// The name a slot remembers, or null.
const char* NotedRunFile(RunFileSlot slot);
// Forgets every file: after a finished run a later signal removes nothing.
void ForgetRunFiles();

// Holds the handled signals back for its lifetime, so that a file created in that time is noted
// before a handler can run; they are delivered when the object goes.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};
