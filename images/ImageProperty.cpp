/*
 * Stores named byte blocks and the slot lists that share them by usage count. A list stands for
 * one count per filled slot, so a property added twice takes two slots and Release lowers its
 * count twice. Blocks without data stay in the list, but FindNext passes over them.
 */
#include "images/ImageProperty.h"

#include <cstring>

#include "utils/Alloc.h"

ImageProperty::ImageProperty(const char* name) : Name(name) {}

ImageProperty::ImageProperty(const char* name, u32 size) : Name(name) {
  if (size == 0) return;
  Data = static_cast<u8*>(AllocClearedBytes(size));
  if (Data != nullptr) Size = size;
}

ImageProperty::~ImageProperty() { FreeBytes(Data); }

bool ImageProperty::AppendData(const void* bytes, u32 length) {
  if (bytes == nullptr) return length == 0;
  if (length == 0) return true;
  // Summed in 64 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 bits and is refused instead.
  const u64 total = u64{Size} + length;
  if (total > 0xFFFFFFFFu) return false;
  u8* grown = static_cast<u8*>(ReallocBytes(Data, static_cast<std::size_t>(total)));
  if (grown == nullptr) return false;
  std::memcpy(grown + Size, bytes, length);
  Data = grown;
  Size = static_cast<u32>(total);
  return true;
}

IntImageProperty::IntImageProperty(const char* name, i32 value) : ImageProperty(name, 4) {
  if (Data != nullptr) std::memcpy(Data, &value, 4);
}

PropertyList::~PropertyList() { Release(); }

void PropertyList::Release() {
  for (u32 i = 0; i < Count; ++i) {
    ImageProperty* property = Items[i];
    if (property != nullptr && --property->UsageCount <= 0) delete property;
  }
  FreeBytes(Items);
  // Reset so that the destructor finds nothing left after an explicit Release.
  Items = nullptr;
  Count = 0;
}

void PropertyList::Add(ImageProperty* property) {
  if (property == nullptr) return;
  for (u32 i = 0; i < Count; ++i) {
    if (Items[i] == nullptr) {
      Items[i] = property;
      ++property->UsageCount;
      return;
    }
  }
  auto** grown = static_cast<ImageProperty**>(ReallocBytes(Items, sizeof(ImageProperty*) * (std::size_t{Count} + 1)));
  if (grown == nullptr) return;
  Items = grown;
  Items[Count++] = property;
  // Raised only once a slot holds the pointer; a failed growth leaves the count alone.
  ++property->UsageCount;
}

// Start with index 0: matches in slots 1 and 4 leave it at 2, then 5.
ImageProperty* PropertyList::FindNext(const char* name, u32& index) const {
  if (Items == nullptr) return nullptr;
  while (index < Count) {
    ImageProperty* property = Items[index++];
    if (property != nullptr && property->Data != nullptr && property->Size != 0 &&
        SafeStrCmp(property->Name.Text(), name) == 0)
      return property;
  }
  return nullptr;
}

void PropertyList::TakeFrom(PropertyList& other) {
  if (Count != 0 && Items != nullptr) return;
  FreeBytes(Items);
  Items = other.Items;
  Count = other.Count;
  // The slots keep their counts, so the other list must forget them or its Release would lower
  // them too.
  other.Items = nullptr;
  other.Count = 0;
}
