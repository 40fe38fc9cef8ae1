/*
 * Computes the checksum a file stores for a password and XORs protected bytes with a running key
 * built from that password. DecryptToFile feeds one WpCipher block after block; the cipher keeps
 * its key byte and password index between calls, so blocks must go through in file order.
 */
#include "readers/wordperfect/WpCipher.h"

#include <algorithm>

#include "core/MessageLimit.h"
#include "core/Messages.h"
#include "core/RunState.h"
#include "core/Settings.h"

namespace {
constexpr std::size_t DecipherBlockSize = 4096;
}  // namespace

u16 PasswordChecksum(DynString& password) {
  u16 sum = 0;
  for (int i = 0; i < password.Length(); ++i) {
    char& c = password[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The sum is rotated right by one bit, then the character enters the high byte: "AB" gives
    // 0x4100, then 0x2080 ^ 0x4200 = 0x6280.
    sum = static_cast<u16>(((sum >> 1) | (sum << 15)) ^ (static_cast<u8>(c) << 8));
  }
  return sum;
}

WpCipher::WpCipher(const DynString& password) : password_(password), key_(static_cast<u8>(password.Length() + 1)) {}

void WpCipher::Apply(u8* bytes, std::size_t count) {
  const u8* password = reinterpret_cast<const u8*>(password_.Text());
  const int length = password_.Length();
  if (length == 0) return;
  u8 key = key_;
  int index = index_;
  for (std::size_t i = 0; i < count; ++i) {
    // For "ABC" the key starts at 4, so the first byte is XORed with 4 ^ 0x41 = 0x45 and the
    // second with 5 ^ 0x42 = 0x47.
    bytes[i] ^= static_cast<u8>(key ^ password[index]);
    ++key;
    if (++index == length) index = 0;
  }
  key_ = key;
  index_ = index;
}

bool DecryptToFile(ByteView input, FILE* output, const DynString& password, FILE* messages, MappedInput* source) {
  FILE* out = messages != nullptr ? messages : stderr;
  if (password.IsEmpty()) {
    PutMessageText(out, _("\nError: Password is empty."));
    return false;
  }
  if (Setting().Verbosity > 0) std::fputs(_("\nDecrypting ...\n\n"), ThisRun().ConsoleStream);
  WpCipher cipher(password);
  const ByteView rest = input.Rest();
  const std::span<const u8> bytes = rest.Bytes();
  u8 block[DecipherBlockSize];
  for (std::size_t at = 0; at < bytes.size(); at += DecipherBlockSize) {
    const std::size_t count = std::min(DecipherBlockSize, bytes.size() - at);
    // The view's bytes are const, so Apply works on a copy.
    std::copy_n(bytes.data() + at, count, block);
    cipher.Apply(block, count);
    if (output != nullptr && std::fwrite(block, 1, count, output) != count) {
      PutMessage(out, _("\nError: Couldn't write %lu bytes to the temporary file.\n"),
                 static_cast<unsigned long>(count));
      return false;
    }
    if (source != nullptr) source->Forget(rest.Origin() + at + count);
  }
  return true;
}
