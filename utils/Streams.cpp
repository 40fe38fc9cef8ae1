#include "utils/Streams.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/typedfs.h"

void UnlockedStream(FILE* stream) {
  if (stream != nullptr) __fsetlocking(stream, FSETLOCKING_BYCALLER);
}

void PutFixed(FILE* stream, float value, int precision) {
  char text[64];
  std::size_t length = 0;
  // A float times a power of ten up to 10^4 is exact in a double: rounded to a whole number, as the
  // processor rounds by default, it is the decimal that printf writes, a tie going to the even one.
  // Negative values, values beyond the whole number's range and those that are no number go to
  // printf itself.
  static constexpr u32 Scales[] = {1, 10, 100, 1000, 10000};
  if (precision >= 0 && precision < static_cast<int>(std::size(Scales)) && !std::signbit(value) && value < 1e9f) {
    const u32 scale = Scales[precision];
    const auto units = static_cast<u64>(std::nearbyint(static_cast<double>(value) * scale));
    char* end = std::to_chars(text, text + 24, units / scale).ptr;
    if (precision > 0) {
      *end++ = '.';
      u64 fraction = units % scale;
      for (int digit = precision - 1; digit >= 0; --digit, fraction /= 10) end[digit] = static_cast<char>('0' + fraction % 10);
      end += precision;
    }
    length = static_cast<std::size_t>(end - text);
  } else {
    const int written = std::snprintf(text, sizeof text, "%.*f", precision, static_cast<double>(value));
    length = written > 0 ? std::min(static_cast<std::size_t>(written), sizeof text - 1) : 0;
  }
  PutInto(stream, {text, length});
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
