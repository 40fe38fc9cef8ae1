#pragma once
// The formats the program knows, by name. Each reader module registers one row per format at
// start-up; the list holds them newest first. Detection walks it for its checks.
#include <memory>

#include "core/FormatDetection.h"

class DocumentReader;

// A reader made for a document: the record is what detection found in it (empty for a reader the
// user forced), so that a reader of several versions knows its document's from the start.
using ReaderFactory = std::unique_ptr<DocumentReader> (*)(const FormatInfo& record);

// A format: the name detection gives it, the detection check that recognises it (which also tells
// a reader forced onto a file where the document starts; null: none), the factory of its reader and
// the check's place in detection (FormatDetection.h). A row without a factory is no reader: it brings
// a check for a format that no reader converts, or a further check for a reader's format.
struct ReaderRow {
  const char* name;
  FormatCheck check;
  ReaderFactory factory;
  int order = NotChecked;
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

// The reader's row of exactly that name (case-sensitive); null for no name or an unknown one. Rows
// without a factory are no readers and never found.
const ReaderRow* FindReader(const char* name);
// A new reader of exactly that name for the document detection described in record; null for no
// name or an unknown name.
std::unique_ptr<DocumentReader> CreateReader(const char* name, const FormatInfo& record);
