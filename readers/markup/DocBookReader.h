#pragma once
// The reader "docbook": DocBook books and articles.
#include <memory>

class DocumentReader;
struct FormatInfo;

std::unique_ptr<DocumentReader> CreateDocBookReader(const FormatInfo&);
void RegisterDocBookReader();
