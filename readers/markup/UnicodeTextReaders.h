#pragma once
// The readers "UNICODE", "HIENDUNICODE" and "UTF8": plain Unicode text, UTF-16 of either byte order
// and UTF-8, one loop for all three.
#include <memory>

class DocumentReader;
struct FormatInfo;

std::unique_ptr<DocumentReader> CreateUtf16LeReader(const FormatInfo&);
std::unique_ptr<DocumentReader> CreateUtf16BeReader(const FormatInfo&);
std::unique_ptr<DocumentReader> CreateUtf8Reader(const FormatInfo&);
