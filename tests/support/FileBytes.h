#pragma once
// The bytes of a whole file, for tests that read documents, references and what a run wrote.
#include <string>

// The whole file; "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);
