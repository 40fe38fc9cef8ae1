#pragma once
// The readers "UNICODE", "HIENDUNICODE" and "UTF8": plain Unicode text, UTF-16 of either byte order
// and UTF-8, one loop for all three.
#include <memory>

class DocumentReader;

std::unique_ptr<DocumentReader> CreateUtf16LeReader();
std::unique_ptr<DocumentReader> CreateUtf16BeReader();
std::unique_ptr<DocumentReader> CreateUtf8Reader();
