#pragma once
// The reader "T602": documents of the T602 text editor.
#include <memory>

class DocumentReader;
struct FormatInfo;

std::unique_ptr<DocumentReader> CreateT602Reader(const FormatInfo&);
void RegisterT602Reader();
