#include "utils/Streams.h"

#include <cerrno>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

void UnlockedStream(FILE* stream) {
  if (stream != nullptr) __fsetlocking(stream, FSETLOCKING_BYCALLER);
}

int OpenRegularFile(const char* name) {
  if (name == nullptr) {
    errno = ENOENT;
    return -1;
  }
  const int descriptor = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return -1;
  struct stat info {};
  const bool known = fstat(descriptor, &info) == 0;
  if (!known || !S_ISREG(info.st_mode)) {
    const int error = !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : ENODEV;
    close(descriptor);
    errno = error;
    return -1;
  }
  // Reads of a regular file never wait; the flag only kept the open from doing so.
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return descriptor;
}

FILE* OpenRegularStream(const char* name) {
  const int descriptor = OpenRegularFile(name);
  if (descriptor < 0) return nullptr;
  FILE* stream = fdopen(descriptor, "rb");
  if (stream == nullptr) {
    const int error = errno;
    close(descriptor);
    errno = error;
  }
  return stream;
}
