#include "ReaderRegistry.h"

#include "DocumentReader.h"
#include "DynString.h"

ReaderRegistration* ReaderRegistrationList = nullptr;

ReaderRegistration::ReaderRegistration(const char* name, ReaderFactory factory)
    : next_(ReaderRegistrationList), name_(name), factory_(factory) {
  if (next_ != nullptr) next_->prev_ = this;
  ReaderRegistrationList = this;
}

ReaderRegistration::~ReaderRegistration() {
  if (ReaderRegistrationList == this) ReaderRegistrationList = next_;
  if (next_ != nullptr) next_->prev_ = prev_;
  if (prev_ != nullptr) prev_->next_ = next_;
}

std::unique_ptr<DocumentReader> CreateReader(const char* name) {
  if (name == nullptr) return nullptr;
  for (ReaderRegistration* node = ReaderRegistrationList; node != nullptr; node = node->Next()) {
    if (SafeStrCmp(node->Name(), name) == 0) return node->Factory() != nullptr ? node->Factory()() : nullptr;
  }
  return nullptr;
}
