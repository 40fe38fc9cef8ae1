#pragma once
// The reader "T602": documents of the T602 text editor.
#include <memory>

class DocumentReader;

std::unique_ptr<DocumentReader> CreateT602Reader();
void RegisterT602Reader();
