#pragma once
// The reader "Accent": documents of the Accent word processor, a tagged text.
#include <memory>

class DocumentReader;
struct FormatInfo;

std::unique_ptr<DocumentReader> CreateAccentReader(const FormatInfo&);
void RegisterAccentReader();
