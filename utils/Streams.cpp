#include "utils/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdio_ext.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/Alloc.h"

namespace {

constexpr std::size_t WindowSize = 64 * 1024;

struct InputWindow {
  FILE* stream = nullptr;
  InputWindow* next = nullptr;  // the list of open windows
  int fd = -1;
  off64_t position = 0;     // where the next read starts
  off64_t windowStart = 0;  // file offset of window[0]
  std::size_t windowLength = 0;
  char window[WindowSize];
};

// The windows open now, so that the descriptor behind a stream can still be found.
InputWindow* OpenWindows = nullptr;

bool InWindow(const InputWindow& input) {
  return input.position >= input.windowStart &&
         input.position < input.windowStart + static_cast<off64_t>(input.windowLength);
}

ssize_t ReadInput(void* cookie, char* buffer, std::size_t size) {
  auto& input = *static_cast<InputWindow*>(cookie);
  std::size_t done = 0;
  while (done < size) {
    if (!InWindow(input)) {
      ssize_t got;
      do {
        got = pread(input.fd, input.window, WindowSize, input.position);
      } while (got < 0 && errno == EINTR);
      if (got < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
      input.windowStart = input.position;
      input.windowLength = static_cast<std::size_t>(got);
      if (got == 0) break;  // end of file
    }
    std::size_t offset = static_cast<std::size_t>(input.position - input.windowStart);
    std::size_t take = std::min(input.windowLength - offset, size - done);
    std::copy(input.window + offset, input.window + offset + take, buffer + done);
    done += take;
    input.position += static_cast<off64_t>(take);
  }
  return static_cast<ssize_t>(done);
}

int SeekInput(void* cookie, off64_t* offset, int whence) {
  auto& input = *static_cast<InputWindow*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) {
    base = input.position;
  } else if (whence == SEEK_END) {
    struct stat status;
    if (fstat(input.fd, &status) != 0) return -1;
    base = status.st_size;
  } else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  if ((*offset > 0 && base > INT64_MAX - *offset) || base + *offset < 0) {
    errno = EINVAL;
    return -1;
  }
  input.position = base + *offset;
  *offset = input.position;
  return 0;
}

int CloseInput(void* cookie) {
  auto* input = static_cast<InputWindow*>(cookie);
  for (InputWindow** link = &OpenWindows; *link != nullptr; link = &(*link)->next)
    if (*link == input) {
      *link = input->next;
      break;
    }
  int result = close(input->fd);
  input->~InputWindow();
  FreeBytes(input);
  return result;
}

}  // namespace

FILE* OpenInputFile(const char* name) {
  if (name == nullptr) return nullptr;
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // A folder opens but never reads; its caller should hear why.
  struct stat info;
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    close(fd);
    errno = EISDIR;
    return nullptr;
  }
  void* storage = AllocBytes(sizeof(InputWindow));
  if (storage == nullptr) {
    close(fd);
    return nullptr;
  }
  auto* input = new (storage) InputWindow;
  input->fd = fd;
  cookie_io_functions_t functions = {ReadInput, nullptr, SeekInput, CloseInput};
  FILE* stream = fopencookie(input, "rb", functions);
  if (stream == nullptr) {
    CloseInput(input);
    return nullptr;
  }
  input->stream = stream;
  input->next = OpenWindows;
  OpenWindows = input;
  UnlockedStream(stream);
  return stream;
}

int StreamDescriptor(FILE* stream) {
  if (stream == nullptr) return -1;
  int descriptor = fileno(stream);
  if (descriptor >= 0) return descriptor;
  for (const InputWindow* input = OpenWindows; input != nullptr; input = input->next)
    if (input->stream == stream) return input->fd;
  return -1;
}

void UnlockedStream(FILE* stream) {
  if (stream != nullptr) __fsetlocking(stream, FSETLOCKING_BYCALLER);
}
