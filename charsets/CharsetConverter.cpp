/*
 * Keeps the converters in a doubly linked list headed by the newest; lookup walks from there to
 * the older ones, so of two with one name the later built wins.
 */
#include "charsets/CharsetConverter.h"

#include "utils/DynString.h"

CharsetConverter* CharsetConverterList = nullptr;

CharsetConverter::CharsetConverter(const char* name) : older_(CharsetConverterList), name_(name) {
  if (older_ != nullptr) older_->newer_ = this;
  CharsetConverterList = this;
}

// Either neighbour may be missing, so converters can be destroyed in any order.
CharsetConverter::~CharsetConverter() {
  if (newer_ != nullptr) newer_->older_ = older_;
  if (older_ != nullptr) older_->newer_ = newer_;
  if (CharsetConverterList == this) CharsetConverterList = older_;
}

CharsetConverter* IdentityConverter() {
  static CharsetConverter identity("dummy");
  return &identity;
}

CharsetConverter* GetCharsetConverter(const char* name) {
  if (name != nullptr) {
    for (CharsetConverter* c = CharsetConverterList; c != nullptr; c = c->Older()) {
      if (SafeStrCmp(c->Name(), name) == 0) return c;
    }
  }
  return IdentityConverter();
}
