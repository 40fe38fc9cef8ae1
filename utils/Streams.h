#pragma once
// How the program's own streams are used.
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

// The program works on each of its files from one thread; this spares every byte read or written
// the stream's lock.
void UnlockedStream(FILE* stream);

// Writes the bytes to the stream: straight into its buffer where they fit, as putc_unlocked puts a
// byte there, else through fwrite. A piece of text costs fwrite's general path several times what
// copying it does. False when the stream took fewer than all.
inline bool PutInto(FILE* stream, std::string_view bytes) {
  // A stream that has written nothing yet has no buffer.
  if (bytes.empty()) return true;
#if defined(__GLIBC__)
  if (stream->_IO_write_end - stream->_IO_write_ptr >= static_cast<std::ptrdiff_t>(bytes.size())) {
    std::memcpy(stream->_IO_write_ptr, bytes.data(), bytes.size());
    stream->_IO_write_ptr += bytes.size();
    return true;
  }
#endif
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size();
}

// Writes the text up to its null as putc_unlocked would, a byte at a time: the buffer's place is
// kept aside while the bytes go in, not read back after each byte (which a byte written through a
// char pointer may have changed, as far as the compiler knows), and the few left where the buffer
// is full go through putc_unlocked.
inline void PutText(FILE* stream, const char* text) {
#if defined(__GLIBC__)
  char* at = stream->_IO_write_ptr;
  char* const end = stream->_IO_write_end;
  while (*text != '\0' && at < end) *at++ = *text++;
  stream->_IO_write_ptr = at;
#endif
  for (; *text != '\0'; ++text) putc_unlocked(*text, stream);
}
// The same for a few bytes of known length.
inline void PutFew(FILE* stream, std::string_view bytes) {
  std::size_t i = 0;
#if defined(__GLIBC__)
  char* at = stream->_IO_write_ptr;
  const std::size_t room = static_cast<std::size_t>(stream->_IO_write_end - at);
  for (; i < bytes.size() && i < room; ++i) at[i] = bytes[i];
  stream->_IO_write_ptr = at + i;
#endif
  for (; i < bytes.size(); ++i) putc_unlocked(bytes[i], stream);
}

// Writes what printf's "%.Nf" writes for the value, without its parsing of a format: a document may
// hold a table every few paragraphs, each column's share and width written so.
void PutFixed(FILE* stream, float value, int precision);

// Opens a file that a document names (a picture) for reading, only when it is a regular file: a
// device reads without end, and a pipe blocks the run until someone writes to it. The check is made
// on the opened descriptor, which never waits for a writer, so that the name cannot change between
// the check and the read. A descriptor, or -1 with errno set: ENODEV for a device, a pipe or a
// socket, EISDIR for a folder.
int OpenRegularFile(const char* name);
// The same, as a stream read in binary; null with errno set.
FILE* OpenRegularStream(const char* name);
