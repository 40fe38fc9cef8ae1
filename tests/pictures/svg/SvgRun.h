#pragma once
// Reads an SVG text in process up to the finished drawing (on SVG's own axes, before it becomes the
// picture), and the helpers the element tests look at it with.
#include <memory>
#include <string>
#include <vector>

#include "images/vector/VectorObject.h"
#include "pictures/svg/SvgReader.h"
#include "tests/support/TempFile.h"

struct SvgRun {
  std::string text;
  std::unique_ptr<SvgReader> reader = std::make_unique<SvgReader>();
  std::string messages;

  // The objects of the drawing in order, lists (groups, uses) opened, paths kept whole.
  std::vector<VectorObject*> Objects() const {
    std::vector<VectorObject*> found;
    Collect(reader->Drawing, found);
    return found;
  }
  // The first object of the type.
  template <class T>
  T* First() const {
    for (VectorObject* object : Objects())
      if (auto* typed = dynamic_cast<T*>(object)) return typed;
    return nullptr;
  }

 private:
  static void Collect(const VectorList& list, std::vector<VectorObject*>& found) {
    for (VectorObject* object = list.First; object != nullptr; object = object->Next) {
      auto* inner = dynamic_cast<VectorList*>(object);
      if (inner != nullptr && dynamic_cast<VectorPath*>(object) == nullptr)
        Collect(*inner, found);
      else
        found.push_back(object);
    }
  }
};

// The drawing of "<svg>" + body + "</svg>" (or of the whole text when it has its own root).
inline std::unique_ptr<SvgRun> ReadSvg(const std::string& body) {
  auto run = std::make_unique<SvgRun>();
  run->text = body.find("<svg") == std::string::npos ? "<svg>" + body + "</svg>" : body;
  TempFile messages;
  run->reader->Input = ByteView(std::string_view(run->text));
  run->reader->MessageOut = messages.get();
  run->reader->ReadSvgElements();
  run->messages = messages.Contents();
  run->reader->MessageOut = nullptr;
  return run;
}

// The extent of an object on SVG's axes.
inline FloatBBox BoxOf(const VectorObject& object) {
  FloatBBox box;
  object.CalcBBox(box);
  return box;
}
