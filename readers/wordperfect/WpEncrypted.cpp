#include "readers/wordperfect/WpEncrypted.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/ExitProgram.h"
#include "core/FileUtils.h"
#include "core/FormatDetection.h"
#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/ReaderRegistry.h"
#include "core/RunFiles.h"
#include "core/RunState.h"
#include "core/Settings.h"
#include "readers/wordperfect/WpChecks.h"
#include "readers/wordperfect/WpCipher.h"
#include "utils/MappedInput.h"

namespace {

// Where the stored checksum lies and where the enciphered bytes begin.
constexpr u64 ChecksumOffset = 12;    // 3.x and 5.x, inside the 16-byte header
constexpr u64 Wp4ChecksumOffset = 4;  // 4.x, behind the signature FE FF 61 61
constexpr u64 HeaderSize = 16;        // 5.x enciphers everything behind the header
constexpr u64 Wp4CipherStart = 6;     // 4.x: everything behind signature and checksum
// A copy's name begins with the input's base name, cut short so that a long one leaves room for the
// unique part.
constexpr int CopyNameLimit = 64;

u16 Swapped(u16 value) { return static_cast<u16>(value << 8 | value >> 8); }

// The plain reader of the copy; the run ends when the program has none of that name.
std::unique_ptr<DocumentReader> PlainReader(const char* name) {
  std::unique_ptr<DocumentReader> reader = CreateReader(name, ThisRun().DetectedFormat);
  if (reader == nullptr) {
    FormatInfo record;
    record.longName = name;
    ExitProgram(ExitUnsupportedFormat, name, &record);
  }
  return reader;
}

// Asks for the password until its checksum matches the stored one (4.x: in either byte order) or
// the user goes on with it regardless ('I'); false when the user gives up ('N', or a closed input)
// or, in a batch run, there is no one to ask.
bool AcceptPassword(DynString& password, u16 stored, bool eitherOrder) {
  auto matches = [&] {
    const u16 sum = PasswordChecksum(password);
    return sum == stored || (eitherOrder && sum == Swapped(stored));
  };
  if (matches()) return true;
  if (Setting().Verbosity < 0 || Setting().Interactive == 0) return false;
  if (password.IsEmpty()) {
    AskPassword(password);
    if (matches()) return true;
  }
  for (;;) {
    const char answer = AskYesNo(_("\nWarning! Password checksum does not match file checksum! Again Y/n/i?"));
    if (answer == 'N') return false;
    if (answer == 'I') return true;
    // 4.x asks again only on a yes; an answer it does not know repeats the question.
    if (!eitherOrder || answer == 'Y') {
      AskPassword(password);
      if (matches()) return true;
    }
  }
}

// The password of the run, checked against the stored checksum; a run that gets no password that
// fits ends here, with the reason, rather than as an empty conversion that looks like success.
DynString CheckedPassword(u16 stored, bool eitherOrder) {
  DynString password = Setting().DocumentPassword;
  if (!AcceptPassword(password, stored, eitherOrder)) ExitProgram(ExitCannotDecrypt);
  return password;
}

// Creates the deciphered copy: a private file of the run in the temporary directory, so that no
// plaintext lies beside the input where others may read it and nothing there is overwritten. Kept
// (-no-erase-strip), it lies beside the input as "<base>.$$$", again never over an existing file.
FILE* CreateWorkCopy(NestedCopy& copy) {
  const DynString& input = Setting().InputName;
  FILE* file = nullptr;
  if (Setting().EraseTemporaries != 0) {
    const DynString base = BaseNameOf(input.Text());
    file = copy.CreateUnique(TemporaryDirectory() + SubString(base, 0, CopyNameLimit) + "-", ".$$$");
  } else {
    const int stem = static_cast<int>(FindExtension(input.Text()) - input.Text());
    file = copy.Create(SubString(input, 0, stem) + ".$$$");
  }
  if (file == nullptr) {
    const int error = errno;
    ExitProgram(ExitTemporaryFile, copy.Name(), nullptr, error);
  }
  return file;
}

// Writes the copy: clear, the bytes that are not enciphered (bytes 12 and 13, the checksum, set to
// 0 so that the copy is a plain document), then the rest of the input deciphered. A write that
// fails leaves a copy that ends there; it is converted as far as it goes.
void WriteWorkCopy(FILE* file, MappedInput& input, u64 clear, const DynString& password, FILE* messages) {
  const ByteView whole = input.View();
  u8 header[HeaderSize] = {};
  const ByteView clearPart = whole.Sub(0, clear);
  const std::span<const u8> bytes = clearPart.Bytes();
  const u64 headerPart = bytes.size() < HeaderSize ? bytes.size() : HeaderSize;
  std::memcpy(header, bytes.data(), headerPart);
  if (headerPart >= ChecksumOffset + 2) header[ChecksumOffset] = header[ChecksumOffset + 1] = 0;
  bool written = std::fwrite(header, 1, headerPart, file) == headerPart;
  written = written &&
            std::fwrite(bytes.data() + headerPart, 1, bytes.size() - headerPart, file) == bytes.size() - headerPart;
  if (written) DecryptToFile(whole.From(bytes.size()), file, password, messages, &input);
}

// Closes the written copy and gives its bytes.
MappedInput ReadWorkCopy(FILE* file, const NestedCopy& copy) {
  if (std::fclose(file) != 0) ExitProgram(ExitDeviceFull);
  MappedInput bytes;
  if (!bytes.Open(copy.Name())) {
    const int error = errno;
    ExitProgram(ExitFileNotFound, copy.Name(), nullptr, error);
  }
  return bytes;
}

// The 3.x and 5.x front end: the checksum stands in the header, and everything from cipherStart on
// is enciphered.
int FirstPassEncryptedHeader(DocumentReader& r, const char* plainName, bool littleEndian, u64 cipherStart) {
  std::unique_ptr<DocumentReader> plain = PlainReader(plainName);
  const u64 documentStart = r.Input.Position();
  ByteView field = r.Input.Sub(ChecksumOffset, 2);
  const u16 stored = littleEndian ? field.LE16() : field.BE16();
  // Without a checksum the file does not say how it was protected.
  if (field.Failed() || stored == 0) ExitProgram(ExitCannotDecrypt);
  const DynString password = CheckedPassword(stored, false);

  NestedCopy copy;
  FILE* file = CreateWorkCopy(copy);
  const u64 size = r.InputBytes.View().Size();
  WriteWorkCopy(file, r.InputBytes, cipherStart < size ? cipherStart : size, password, r.MessageOut);
  plain->BindFiles(ReadWorkCopy(file, copy), documentStart, r.TableStream, r.TextStream, r.LogStream, r.MessageOut);
  const int result = plain->ConvertFirstPass();
  plain.reset();
  return result;
}

// Detection on the copy of a 4.x document whose checksum reads the same in both byte orders; the
// cursor then stands where the document starts. A copy that passes for a protected document again
// is not given to its front end, which would go on deciphering copies of copies.
const char* DetectPlainReader(ByteView& bytes, FILE* messages) {
  if (DetectFormat(bytes, &ThisRun().DetectedFormat) != 0 &&
      std::strstr(ThisRun().DetectedFormat.readerName, " encrypted") == nullptr)
    return ThisRun().DetectedFormat.readerName;
  bytes.Seek(0);
  PutMessage(messages != nullptr ? messages : stderr, _("\nAutodetection is unsure, default: %s."), "WP4.x");
  return "WP4.x";
}

int FirstPassEncryptedWp3(DocumentReader& r) {
  // 3.x keeps its resource fork, between the header and the document, readable.
  const u64 documentStart = r.Input.Position();
  return FirstPassEncryptedHeader(r, "WP3.x", true, documentStart > HeaderSize ? documentStart : HeaderSize);
}

int FirstPassEncryptedWp5(DocumentReader& r) { return FirstPassEncryptedHeader(r, "WP5.x", false, HeaderSize); }

int FirstPassEncryptedWp4(DocumentReader& r) {
  ByteView field = r.InputBytes.View().Sub(Wp4ChecksumOffset, 2);
  const u16 stored = field.BE16();
  if (field.Failed() || stored == 0) ExitProgram(ExitCannotDecrypt);
  DynString password = CheckedPassword(stored, true);

  NestedCopy copy;
  FILE* file = CreateWorkCopy(copy);
  DecryptToFile(r.InputBytes.View().From(Wp4CipherStart), file, password, r.MessageOut, &r.InputBytes);
  MappedInput bytes = ReadWorkCopy(file, copy);

  // 1.x stores the checksum with its bytes swapped: the order that matches tells the versions apart.
  const u16 sum = PasswordChecksum(password);
  ByteView document = bytes.View();
  const char* name = (sum >> 8) == (sum & 0xFF) ? DetectPlainReader(document, r.MessageOut)
                     : sum == stored            ? "WP4.x"
                                                : "WP1.x";
  std::unique_ptr<DocumentReader> plain = PlainReader(name);
  plain->BindFiles(std::move(bytes), document.Position(), r.TableStream, r.TextStream, r.LogStream, r.MessageOut);
  const int result = plain->ConvertFirstPass();
  plain.reset();
  return result;
}

}  // namespace

int EncryptedWp3Reader::ConvertFirstPass() { return FirstPassEncryptedWp3(*this); }
int EncryptedWp4Reader::ConvertFirstPass() { return FirstPassEncryptedWp4(*this); }
int EncryptedWp5Reader::ConvertFirstPass() { return FirstPassEncryptedWp5(*this); }

std::unique_ptr<DocumentReader> CreateEncryptedWp3Reader(const FormatInfo&) { return std::make_unique<EncryptedWp3Reader>(); }
std::unique_ptr<DocumentReader> CreateEncryptedWp4Reader(const FormatInfo&) { return std::make_unique<EncryptedWp4Reader>(); }
std::unique_ptr<DocumentReader> CreateEncryptedWp5Reader(const FormatInfo&) { return std::make_unique<EncryptedWp5Reader>(); }

void RegisterEncryptedReaders() {
  static ReaderRegistration wp3({"WP3.x encrypted", CheckWpPrefix, CreateEncryptedWp3Reader, WpPrefixOrder});
  static ReaderRegistration wp4({"WP4.x encrypted", CheckWpPrefix, CreateEncryptedWp4Reader, WpPrefixOrder});
  static ReaderRegistration wp5({"WP5.x encrypted", CheckWpPrefix, CreateEncryptedWp5Reader, WpPrefixOrder});
}
