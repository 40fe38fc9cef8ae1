#pragma once
// The reader "HTML": HTML documents in a byte code page, UTF-8 or UTF-16.
#include <memory>

class DocumentReader;
struct FormatInfo;

std::unique_ptr<DocumentReader> CreateHtmlReader(const FormatInfo&);
// Registers the reader, and the converter "htmlTOinternal" before it.
void RegisterHtmlReader();
