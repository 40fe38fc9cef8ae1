/*
 * Links format rows into a doubly linked list as registrations are constructed, unlinks them on
 * destruction, and looks readers up by name.
 */
#include "core/ReaderRegistry.h"

#include "core/DocumentReader.h"
#include "utils/DynString.h"

// Constant-initialised, so it is null before any static registration's constructor runs, whatever
// the order of the modules.
ReaderRegistration* ReaderRegistrationList = nullptr;

ReaderRegistration::ReaderRegistration(const ReaderRow& row) : next_(ReaderRegistrationList), row_(row) {
  if (next_ != nullptr) next_->prev_ = this;
  ReaderRegistrationList = this;
}

ReaderRegistration::~ReaderRegistration() {
  if (ReaderRegistrationList == this) ReaderRegistrationList = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  if (prev_ != nullptr) prev_->next_ = next_;
}

const ReaderRow* FindReader(const char* name) {
  if (name == nullptr) return nullptr;
  for (ReaderRegistration* node = ReaderRegistrationList; node != nullptr; node = node->Next()) {
    // Skipping rows without a factory lets CreateReader call it unchecked; of two equal names the
    // newest wins.
    if (node->Row().factory != nullptr && SafeStrCmp(node->Row().name, name) == 0) return &node->Row();
  }
  return nullptr;
}

std::unique_ptr<DocumentReader> CreateReader(const char* name, const FormatInfo& record) {
  const ReaderRow* row = FindReader(name);
  return row != nullptr ? row->factory(record) : nullptr;
}
