#pragma once
// Interrupt and segmentation-fault handling: the run ends with its code and message, and the
// intermediate files are removed when that is wanted.

// Installs the handlers; the messages are looked up in the catalogue now, as a handler may not.
void InstallSignalHandlers();
// Remembers the intermediate files once they exist, so that a handler can remove them.
void NoteTemporaryFiles();
// Forgets the intermediate files of a finished run: a later signal removes nothing.
void ForgetTemporaryFiles();
