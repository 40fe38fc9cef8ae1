#pragma once
// The readers the program knows, by name. Each reader module registers one row per format at
// start-up; the list holds them newest first.
#include <memory>

#include "core/FormatDetection.h"

class DocumentReader;

using ReaderFactory = std::unique_ptr<DocumentReader> (*)();

// A format a reader converts: the name detection gives it, the detection check that recognises it
// (which also tells a reader forced onto a file where the document starts; null: none) and the
// factory of its reader.
struct ReaderRow {
  const char* name;
  FormatCheck check;
  ReaderFactory factory;
};

class ReaderRegistration {
 public:
  explicit ReaderRegistration(const ReaderRow& row);
  ~ReaderRegistration();
  ReaderRegistration(const ReaderRegistration&) = delete;
  ReaderRegistration& operator=(const ReaderRegistration&) = delete;

  const ReaderRow& Row() const { return row_; }
  // The node registered before this one (towards the oldest).
  ReaderRegistration* Next() const { return next_; }

 private:
  ReaderRegistration* prev_ = nullptr;
  ReaderRegistration* next_ = nullptr;
  ReaderRow row_;
};

// The most recently registered reader, or null.
extern ReaderRegistration* ReaderRegistrationList;

// The row of exactly that name (case-sensitive); null for no name or an unknown one.
const ReaderRow* FindReader(const char* name);
// A new reader of exactly that name; null for no name, an unknown name or a row without factory.
std::unique_ptr<DocumentReader> CreateReader(const char* name);
