#pragma once
// The readers of password-protected WordPerfect documents: "WP3.x encrypted" (Macintosh 3.x),
// "WP4.x encrypted" (4.x and 1.x) and "WP5.x encrypted". Each one checks the password against the
// checksum the file stores, writes a deciphered copy of the document and converts the copy with the
// plain reader of its version, bound to its own streams. They keep nothing of their own: the plain
// reader lives, and the copy exists, only while their first pass runs.
#include <memory>

#include "core/DocumentReader.h"
#include "core/FormatInfo.h"

class EncryptedWp3Reader : public DocumentReader {
 public:
  int ConvertFirstPass() override;
};

class EncryptedWp4Reader : public DocumentReader {
 public:
  int ConvertFirstPass() override;
};

class EncryptedWp5Reader : public DocumentReader {
 public:
  int ConvertFirstPass() override;
};

std::unique_ptr<DocumentReader> CreateEncryptedWp3Reader(const FormatInfo&);
std::unique_ptr<DocumentReader> CreateEncryptedWp4Reader(const FormatInfo&);
std::unique_ptr<DocumentReader> CreateEncryptedWp5Reader(const FormatInfo&);

// Registers the three readers; called at start-up, after the plain readers they hand the copy to.
void RegisterEncryptedReaders();
