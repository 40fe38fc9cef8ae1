#include "core/FileUtils.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "utils/CharClass.h"
#include "utils/Streams.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "core/LengthUnits.h"

namespace {

// Big enough that copying a large embedded picture takes few calls, small enough for the stack.
constexpr std::size_t CopyBlockSize = 64 * 1024;

// The characters of a unique name and how many names are tried before giving up, as mkostemps does.
constexpr char UniqueLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int UniqueLength = 6;
constexpr int UniqueAttempts = 62 * 62 * 62;

// Bits for the next unique name: a sequence seeded once a process from the system's randomness
// (splitmix64), so that a name costs no call and another program cannot tell the next one.
u64 UniqueNameBits() {
  static u64 state = [] {
    u64 seed = 0;
    if (getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed))
      seed = static_cast<u64>(getpid()) << 32 ^ reinterpret_cast<std::uintptr_t>(&seed);
    return seed;
  }();
  state += 0x9E3779B97F4A7C15u;
  u64 z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Where a directory part ends: a separator or the ":" of a drive.
bool EndsDirectory(char c) { return IsSeparator(c) || c == ':'; }

bool EndsWithSeparator(const DynString& s) { return !s.IsEmpty() && IsSeparator(s[s.Length() - 1]); }

// Copies up to n bytes in blocks and gives the bytes of n not copied. Never reads more than n bytes,
// so the source stays positioned just after the part. A short write ends the copy; what it did not
// write counts as not copied.
long CopyBlocks(FILE* target, FILE* source, long n) {
  char buffer[CopyBlockSize];
  while (n > 0) {
    std::size_t want = std::min(static_cast<std::size_t>(n), sizeof buffer);
    std::size_t got = std::fread(buffer, 1, want, source);
    if (got == 0) break;
    std::size_t put = std::fwrite(buffer, 1, got, target);
    n -= static_cast<long>(put);
    if (put < got) break;
  }
  return n;
}

// dir followed by name; a directory without a separator at its end gets one, so that "out" and
// "figs" give "out/figs" rather than "outfigs".
DynString JoinPath(const DynString& dir, const char* name) {
  if (dir.IsEmpty() || EndsDirectory(dir[dir.Length() - 1])) return dir + name;
  return dir + '/' + name;
}

// What a character that LaTeX treats specially in label names is written as; null for the others.
const char* LabelSpelling(char c) {
  switch (c) {
    case '$':
      return "_dol";
    case '%':
      return "_prc";
    case '\\':
      return "_bsl";
    case '_':
      return "_und";
    case '{':
      return "_opb";
    case '}':
      return "_clb";
    // Each of these stops LaTeX inside \label ("#" as a parameter, "&" as an alignment tab) or turns
    // into something else in \ref.
    case '#':
      return "_hsh";
    case '&':
      return "_amp";
    case '^':
      return "_hat";
    case '~':
      return "_tld";
    default:
      return nullptr;
  }
}

// The stream of a file just made under pattern; without one, the file goes again.
FILE* StreamOfNewFile(int fd, const char* mode, const std::string& pattern, DynString& name) {
  FILE* file = fdopen(fd, mode);
  if (file == nullptr) {
    int error = errno;
    close(fd);
    unlink(pattern.c_str());
    errno = error;
    return nullptr;
  }
  UnlockedStream(file);
  name = pattern.c_str();
  return file;
}

}  // namespace

// Anything under the name counts, a dangling symbolic link too: writing through it would create a
// file somewhere else. Asking the file system rather than opening for reading also sees files that
// the user may not read.
bool NameExists(const char* name) {
  struct stat info;
  return name != nullptr && lstat(name, &info) == 0;
}

FILE* OpenForWrite(const char* name, const char* mode, FILE* messages) {
  if (messages == nullptr) messages = stderr;
  const char* shownName = name != nullptr ? name : "";
  if (Setting().NoClobber && NameExists(name)) {
    PutMessage(messages, _("\nError: File '%s' protected against overwritting."), shownName);
    return nullptr;
  }
  FILE* file = (name != nullptr && mode != nullptr) ? std::fopen(name, mode) : nullptr;
  if (file == nullptr) {
    PutMessage(messages, _("\nError: File '%s' can not be created."), shownName);
    return nullptr;
  }
  UnlockedStream(file);
  return file;
}

int CopyFile(const char* target, const char* source) {
  if (NameExists(target)) return -1;
  FILE* in = source != nullptr ? std::fopen(source, "rb") : nullptr;
  if (in == nullptr) return -2;
  FILE* out = target != nullptr ? std::fopen(target, "wb") : nullptr;
  if (out == nullptr) {
    std::fclose(in);
    return -3;
  }
  char buffer[CopyBlockSize];
  bool written = true;
  for (;;) {
    std::size_t got = std::fread(buffer, 1, sizeof buffer, in);
    if (got == 0) break;
    if (std::fwrite(buffer, 1, got, out) != got) {
      written = false;
      break;
    }
  }
  // A source that opens but cannot be read (a directory does) is no source, and a copy cut short
  // by a full disk is no copy: neither may pass for done. The half-made target was ours, so it goes.
  bool readable = !std::ferror(in);
  std::fclose(in);
  if (std::fclose(out) != 0) written = false;
  if (readable && written) return 0;
  std::remove(target);
  return readable ? -3 : -2;
}

long SaveStreamPart(const char* target, FILE* source, long n) {
  if (target == nullptr || *target == '\0') return -4;
  if (NameExists(target)) return -1;
  if (source == nullptr) return -2;
  FILE* out = std::fopen(target, "wb");
  if (out == nullptr) return -3;
  // A negative count would read as one of the error results.
  long rest = n > 0 ? CopyBlocks(out, source, n) : 0;
  std::fclose(out);
  return rest;
}

long CopyStreamPart(FILE* target, FILE* source, long n) {
  if (target == nullptr) return -1;
  // The target is handed over in every case, so that no caller leaks it on an error.
  long rest = -2;
  if (source != nullptr) rest = n > 0 ? CopyBlocks(target, source, n) : 0;
  std::fclose(target);
  return rest;
}

int ReadByteChar(FILE* stream) {
  if (stream == nullptr) return -1;
  int c = std::fgetc(stream);
  return c == EOF ? -1 : c;
}

int ReadLE16Char(FILE* stream) {
  if (stream == nullptr) return -1;
  int low = std::fgetc(stream);
  int high = std::fgetc(stream);
  if (low == EOF || high == EOF) return -1;
  return low | (high << 8);
}

int ReadBE16Char(FILE* stream) {
  if (stream == nullptr) return -1;
  int high = std::fgetc(stream);
  int low = std::fgetc(stream);
  if (low == EOF || high == EOF) return -1;
  return low | (high << 8);
}

int IsAbsolutePath(const char* path) {
  if (path == nullptr) return -1;
  if (path[0] == '\0') return -2;
  if (static_cast<unsigned char>(path[0]) > ' ' && path[1] == ':') return 1;
  return IsSeparator(path[0]) ? 1 : 0;
}

int LastSeparatorPos(const char* path) {
  if (path == nullptr) return 0;
  int pos = 0;
  for (int i = 0; path[i] != '\0'; ++i) {
    if (IsSeparator(path[i])) pos = i;
    if (path[i] == ':' && i == 1) pos = 1;
  }
  return pos;
}

const char* FindExtension(const char* path) {
  if (path == nullptr) return nullptr;
  const char* end = path + std::strlen(path);
  for (const char* p = end;; --p) {
    if (EndsDirectory(*p)) return end;
    if (*p == '.') return p;
    if (p == path) return end;  // stop here: a pointer before the text may not even be formed
  }
}

const char* FileNamePart(const char* path) {
  if (path == nullptr) return nullptr;
  for (const char* p = path + std::strlen(path); p > path; --p) {
    if (EndsDirectory(*p)) return p + 1;
  }
  return path;
}

DynString BaseNameOf(const char* path) {
  if (path == nullptr) return DynString("Unknown");
  while (IsSpace(static_cast<unsigned char>(*path))) ++path;
  if (*path == '\0') return DynString("Unknown");
  const char* end = path + std::strlen(path);
  const char* nameEnd = end;
  const char* start = end;
  for (; start > path && !EndsDirectory(start[-1]); --start) {
    // The first dot met from the end starts the extension: "name.tar.gz" keeps "name.tar".
    if (start[-1] == '.' && nameEnd == end) nameEnd = start - 1;
  }
  return DynString(start, static_cast<int>(nameEnd - start));
}

DynString MergePaths(const DynString& dir, const DynString& name, bool trailing) {
  if (name.IsEmpty()) return dir;
  const char* text = name.Text();
  DynString merged;
  if (IsAbsolutePath(text) != 0) {
    merged = name;
  } else if (text[0] == '.' && (text[1] == '\0' || (IsSeparator(text[1]) && text[2] == '\0'))) {
    return dir;  // the directory itself
  } else if (text[0] == '.' && IsSeparator(text[1])) {
    // Relative to dir. A directory given with its separator keeps one at the end too, whether asked
    // for or not; the figure directory is made from such a result.
    if (EndsWithSeparator(dir)) return dir + (text + 2) + '/';
    merged = JoinPath(dir, text + 2);
  } else {
    merged = JoinPath(dir, text);
  }
  if (trailing && !merged.IsEmpty() && !EndsWithSeparator(merged)) merged += '/';
  return merged;
}

int WpuToCm(DynString& s) {
  // Read the number without the locale: a decimal comma must never change the length written.
  const char* text = s.Text();
  while (IsSpace(static_cast<unsigned char>(*text))) ++text;
  if (*text == '+') ++text;
  double units = 0.0;
  std::from_chars_result parsed = std::from_chars(text, text + std::strlen(text), units);
  // LaTeX cannot use "infcm"; a text that is no usable number measures nothing.
  if (parsed.ec != std::errc() || !std::isfinite(units)) units = 0.0;
  return s.Printf("%2.2fcm", units / WpUnitsPerCm);
}

void EscapeLabel(const char* text, FILE* stream) {
  if (text == nullptr || stream == nullptr) return;
  for (; *text != '\0'; ++text) {
    const auto c = static_cast<unsigned char>(*text);
    const char* spelled = LabelSpelling(*text);
    if (spelled != nullptr) {
      std::fputs(spelled, stream);
    } else if (IsAlnum(c) || c == '-') {
      std::fputc(c, stream);
    } else {
      // Every other byte by its code: a key is read back from the .aux file as a command name, where
      // a blank, a sign a language makes active or a byte of UTF-8 may stop TeX, and the second
      // pass breaks lines after the points and slashes of text that looks like an address.
      std::fprintf(stream, "_x%02x", c);
    }
  }
}

bool IsSameFile(const char* a, const char* b) {
  if (a == nullptr || b == nullptr || *a == '\0' || *b == '\0') return false;
  struct stat first;
  struct stat second;
  bool firstExists = stat(a, &first) == 0;
  bool secondExists = stat(b, &second) == 0;
  if (firstExists && secondExists) return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  if (firstExists != secondExists) return false;
  // weakly_canonical resolves only the part of a path that exists: made absolute first, "out.tex"
  // and "./out.tex" both resolve their directory.
  std::error_code failed;
  std::filesystem::path one = std::filesystem::weakly_canonical(std::filesystem::absolute(a, failed), failed);
  if (failed) return false;
  std::filesystem::path other = std::filesystem::weakly_canonical(std::filesystem::absolute(b, failed), failed);
  return !failed && one == other;
}

FILE* CreateUniqueFile(const char* prefix, const char* suffix, const char* mode, DynString& name) {
  std::string pattern = std::string(prefix != nullptr ? prefix : "") + "XXXXXX" + (suffix != nullptr ? suffix : "");
  int suffixLength = suffix != nullptr ? static_cast<int>(std::strlen(suffix)) : 0;
  // mkostemps creates the file exclusively with mode 0600: no other run and no other user can
  // have it, and nothing that existed under the name is touched.
  int fd = mkostemps(pattern.data(), suffixLength, O_CLOEXEC);
  if (fd < 0) return nullptr;
  return StreamOfNewFile(fd, mode, pattern, name);
}

FILE* CreateUniqueFile(const char* prefix, const char* suffix, const char* mode, DynString& name, mode_t access) {
  std::string pattern = std::string(prefix != nullptr ? prefix : "") + std::string(UniqueLength, 'X') +
                        (suffix != nullptr ? suffix : "");
  const std::size_t at = pattern.size() - UniqueLength - (suffix != nullptr ? std::strlen(suffix) : 0);
  int fd = -1;
  for (int attempt = 0; attempt < UniqueAttempts && fd < 0; ++attempt) {
    u64 bits = UniqueNameBits();
    for (int i = 0; i < UniqueLength; ++i, bits /= 62) pattern[at + i] = UniqueLetters[bits % 62];
    // O_EXCL: no other run and nothing that existed under the name can be the file opened.
    fd = open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, access);
    if (fd < 0 && errno != EEXIST) return nullptr;
  }
  if (fd < 0) return nullptr;
  return StreamOfNewFile(fd, mode, pattern, name);
}

mode_t CreationMask() {
  std::optional<mode_t>& mask = ThisRun().CreationMask;
  if (!mask) {
    const mode_t current = umask(0);
    umask(current);
    mask = current;
  }
  return *mask;
}
