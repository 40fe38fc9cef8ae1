#pragma once
// The readers the program knows, by name. Each reader module registers one node at start-up; the
// list holds them newest first.
#include <memory>

class DocumentReader;

using ReaderFactory = std::unique_ptr<DocumentReader> (*)();

class ReaderRegistration {
 public:
  ReaderRegistration(const char* name, ReaderFactory factory);
  ~ReaderRegistration();
  ReaderRegistration(const ReaderRegistration&) = delete;
  ReaderRegistration& operator=(const ReaderRegistration&) = delete;

  const char* Name() const { return name_; }
  ReaderFactory Factory() const { return factory_; }
  // The node registered before this one (towards the oldest).
  ReaderRegistration* Next() const { return next_; }

 private:
  ReaderRegistration* prev_ = nullptr;
  ReaderRegistration* next_ = nullptr;
  const char* name_;
  ReaderFactory factory_;
};

// The most recently registered reader, or null.
extern ReaderRegistration* ReaderRegistrationList;

// A new reader of exactly that name (case-sensitive); null for no name, an unknown name or a node
// without factory.
std::unique_ptr<DocumentReader> CreateReader(const char* name);
