#pragma once
// The reader "Accent": documents of the Accent word processor, a tagged text.
#include <memory>

class DocumentReader;

std::unique_ptr<DocumentReader> CreateAccentReader();
void RegisterAccentReader();
