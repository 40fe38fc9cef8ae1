#pragma once
// Named blocks of bytes attached to an image ("Exif" from its TIFF header on, "XMP", "comment"),
// shared by usage count like rasters.
#include "utils/DynString.h"
#include "utils/typedfs.h"

class ImageProperty {
 public:
  ImageProperty() = default;
  explicit ImageProperty(const char* name);
  // Allocates size bytes; when that fails the data stays null and the size 0.
  ImageProperty(const char* name, u32 size);
  ImageProperty(const ImageProperty&) = delete;
  ImageProperty& operator=(const ImageProperty&) = delete;
  virtual ~ImageProperty();

  // Appends the bytes; false, with the property unchanged, when memory runs out. Null bytes are
  // accepted only with length 0.
  bool AppendData(const void* bytes, u32 length);

  i32 UsageCount = 0;
  u8* Data = nullptr;
  u32 Size = 0;
  DynString Name;
};

// One 32-bit integer as a property.
class IntImageProperty : public ImageProperty {
 public:
  IntImageProperty(const char* name, i32 value);
};

class PropertyList {
 public:
  PropertyList() = default;
  PropertyList(const PropertyList&) = delete;
  PropertyList& operator=(const PropertyList&) = delete;
  // Drops every property; each is destroyed when this list was its last holder.
  ~PropertyList();

  // Reuses the first empty slot or grows by one; raises the property's count. Null is ignored, and
  // the property is not added when memory runs out.
  void Add(ImageProperty* property);
  // The next property from slot index on that has data and the name (case-sensitive); index moves
  // past every examined slot, so repeated calls find every such property in turn.
  ImageProperty* FindNext(const char* name, u32& index) const;
  // Takes over the other list's slots when this one is empty; otherwise nothing happens.
  void TakeFrom(PropertyList& other);
  void Release();

  u32 Count = 0;
  ImageProperty** Items = nullptr;
};
