#pragma once
// The reader "docbook": DocBook books and articles.
#include <memory>

class DocumentReader;

std::unique_ptr<DocumentReader> CreateDocBookReader();
void RegisterDocBookReader();
