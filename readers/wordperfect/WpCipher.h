#pragma once
// The cipher of password-protected WordPerfect 3.x, 4.x and 5.x documents: a 16-bit checksum of the
// password stored in the file, and a running key derived from the password that every protected
// byte is XORed with. Enciphering and deciphering are the same operation.
#include <cstddef>
#include <cstdio>

#include "utils/ByteView.h"
#include "utils/DynString.h"
#include "utils/MappedInput.h"
#include "utils/typedfs.h"

// The checksum a file stores for the password; 0 for the empty text. Upper-cases the text in place
// ("a"-"z" only): the program ciphers with the upper-cased password, so "abc" opens a file protected
// with "ABC".
u16 PasswordChecksum(DynString& password);

// The running key: each byte is XORed with a key byte that starts at the password's length + 1 and
// counts up (modulo 256), and with the password's characters in turn.
class WpCipher {
 public:
  // password: upper-cased and not empty.
  explicit WpCipher(const DynString& password);
  // Enciphers or deciphers count bytes in place, going on from where the last call stopped.
  void Apply(u8* bytes, std::size_t count);

 private:
  DynString password_;
  u8 key_;
  int index_ = 0;
};

// Deciphers the bytes from the input's cursor to its end with the password (upper-cased) into output
// (none: the bytes are only deciphered), block by block; false, after an error message on messages
// (none: standard error), when the password is empty or a block could not be written. The pages of
// source, the mapped file the input views, are given back as they are done: deciphering a large
// document keeps no more of it in memory than converting it does.
bool DecryptToFile(ByteView input, FILE* output, const DynString& password, FILE* messages,
                   MappedInput* source = nullptr);
