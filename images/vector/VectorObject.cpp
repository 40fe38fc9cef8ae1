/*
 * Gives drawing objects neutral default operations, chains them into owning lists and turns a list
 * into a single PostScript outline. A list forwards its work to its members in chain order and
 * keeps its ends, count and the members' owners in step as objects are added, moved or swapped. A
 * path writes its opening text, its members and its closing text, into a string or straight to a
 * file. PathLevel in the shared PsState is updated between these steps, so their order matters.
 */
#include "images/vector/VectorObject.h"

#include <utility>

#include "images/VectorImage.h"
#include "images/vector/PolyLines.h"
#include "images/vector/PsExport.h"

namespace {

void WriteText(std::FILE* file, const DynString& text) {
  if (file != nullptr && !text.IsEmpty()) std::fwrite(text.Text(), 1, static_cast<std::size_t>(text.Length()), file);
}

// The path level after an object of a path. Only lines, polygons and curves continue the outline
// (the next one goes on from their last point); a shape draws itself and leaves no current point,
// so the next object starts again with its own moveto. An object that writes nothing changes
// nothing.
u8 PathLevelAfter(const VectorObject* object, u8 level) {
  const auto* line = dynamic_cast<const VectorPolyLine*>(object);
  if (line == nullptr) return 1;
  if (line->Points == nullptr) return level;
  // The polygon is tried first because it answers to both casts. One point is enough for it,
  // provided it has a line or fill style; with both styles 0 the level stays as it was.
  if (const auto* polygon = dynamic_cast<const VectorPolygon*>(object))
    return line->PointCount >= 1 && (polygon->Line.LineStyle != 0 || polygon->Fill.FillStyle != 0) ? 2 : level;
  return line->PointCount >= 2 ? 2 : level;
}

}  // namespace

DynString VectorObject::Export(PsState*) const { return DynString(); }
void VectorObject::WriteToFile(std::FILE* file, PsState* state) const { WriteText(file, Export(state)); }
void VectorObject::CalcBBox(FloatBBox&) const {}
bool VectorObject::BoxByExtremes(PointExtremes&, double&) const { return false; }
void VectorObject::Transform(CoordTransform&) {}
void VectorObject::PrologFeatures(u32&) const {}
int VectorObject::IsInside(float, float) const { return 0; }
bool VectorObject::Replace(VectorObject*, VectorObject*) { return false; }

VectorList::~VectorList() { Clear(); }

void VectorList::Clear() {
  // One object at a time: a long list must not recurse through its links.
  VectorObject* object = First;
  // The list already reads as empty when the first destructor runs; the chain is then followed
  // through the local pointer alone.
  First = Last = nullptr;
  ObjectCount = 0;
  while (object != nullptr) {
    VectorObject* next = object->Next;
    delete object;
    object = next;
  }
}

DynString VectorList::Export(PsState* state) const {
  DynString out;
  for (const VectorObject* object = First; object != nullptr; object = object->Next) out += object->Export(state);
  return out;
}

void VectorList::WriteToFile(std::FILE* file, PsState* state) const {
  for (const VectorObject* object = First; object != nullptr; object = object->Next) object->WriteToFile(file, state);
}

void VectorList::CalcBBox(FloatBBox& box) const {
  for (const VectorObject* object = First; object != nullptr; object = object->Next) object->CalcBBox(box);
}

void VectorList::Transform(CoordTransform& transform) {
  for (VectorObject* object = First; object != nullptr; object = object->Next) object->Transform(transform);
}

void VectorList::PrologFeatures(u32& features) const {
  for (const VectorObject* object = First; object != nullptr; object = object->Next) object->PrologFeatures(features);
}

void VectorList::CloneInto(VectorList& target) const {
  for (const VectorObject* object = First; object != nullptr; object = object->Next) target.AddObject(object->Clone());
}

VectorObject* VectorList::Clone() const {
  auto* list = new VectorList;
  CloneInto(*list);
  return list;
}

bool VectorList::Replace(VectorObject* old, VectorObject* replacement) {
  if (old == nullptr || old == replacement || First == nullptr) return false;
  VectorObject* before = nullptr;
  for (VectorObject* object = First; object != nullptr; before = object, object = object->Next) {
    if (object == old) {
      if (replacement == nullptr) return false;
      replacement->Next = old->Next;
      if (before == nullptr)
        First = replacement;
      else
        before->Next = replacement;
      // ObjectCount needs no change, as one object stands in for one, but the tail must move or
      // the next AddObject would link behind the replaced object.
      if (Last == old) Last = replacement;
      return true;
    }
    if (object->Replace(old, replacement)) return true;
  }
  return false;
}

void VectorList::AddObject(VectorObject* object) {
  if (object == nullptr || object == this) return;
  // The old link is overwritten, so the object must be in no other list: adding A straight from a
  // chain A, B, C would cut B and C off.
  object->Next = nullptr;
  object->Owner = this;
  if (Last == nullptr)
    First = object;
  else
    Last->Next = object;
  Last = object;
  ++ObjectCount;
}

void VectorList::AppendList(VectorList& other) {
  if (other.First == nullptr || &other == this) return;
  // The moved objects are this list's now; an owner left pointing at the emptied list would
  // send a later replacement to the wrong list.
  for (VectorObject* object = other.First; object != nullptr; object = object->Next) object->Owner = this;
  if (Last == nullptr)
    First = other.First;
  else
    Last->Next = other.First;
  Last = other.Last;
  ObjectCount += other.ObjectCount;
  // Without this both lists would own the same objects and both destructors would delete them.
  other.First = other.Last = nullptr;
  other.ObjectCount = 0;
}

void VectorList::Swap(VectorList& other) {
  std::swap(First, other.First);
  std::swap(Last, other.Last);
  std::swap(ObjectCount, other.ObjectCount);
  for (VectorObject* object = First; object != nullptr; object = object->Next) object->Owner = this;
  for (VectorObject* object = other.First; object != nullptr; object = object->Next) object->Owner = &other;
}

// The objects are moved, not cloned: the caller's list is left empty, and they follow the ones the
// image already holds. The state is copied.
void VectorImage::InitFromList(VectorList& list, const PsState& state) {
  AppendList(list);
  State = state;
}

void VectorPath::SetAttributesFromState(const PsState& state) {
  Line.SetFromState(state);
  Fill.SetFromState(state);
}

void VectorPath::Open(DynString& out, PsState* state) const {
  if (state == nullptr) return;
  Fill.ApplyTo(state);
  Line.ApplyTo(state);
  PsWritePenSettings(out, *state);
  // Level 1 means inside a path but without a current point, so the first member begins with a
  // moveto.
  state->PathLevel = 1;
}

void VectorPath::Close(DynString& out, PsState* state) const {
  if (state == nullptr) return;
  if (Closed) out += "\nclosepath";
  // The styles are read from the state as it stands after the members. Without a fill the outline
  // is stroked, or discarded with newpath when there is no line either, so that it does not run
  // into the next drawing.
  if (state->FillStyle == 0) {
    out += state->LineStyle != 0 ? "\nstroke" : "\nnewpath";
  } else {
    FloatBBox box;
    CalcBBox(box);
    if (box.IsEmpty()) box = FloatBBox{0, 0, 0, 0};
    PsStrokeFill(static_cast<float>(box.MinX), static_cast<float>(box.MaxX), static_cast<float>(box.MinY),
                 static_cast<float>(box.MaxY), out, state);
  }
  state->PathLevel = 0;
}

DynString VectorPath::Export(PsState* state) const {
  DynString out;
  if (First == nullptr) return out;
  Open(out, state);
  for (const VectorObject* object = First; object != nullptr; object = object->Next) {
    out += object->Export(state);
    // Set between the members for the next one to find: after an open line of three points it is 2
    // and the outline goes on, after a raster it is 1.
    if (state != nullptr) state->PathLevel = PathLevelAfter(object, state->PathLevel);
  }
  Close(out, state);
  return out;
}

void VectorPath::WriteToFile(std::FILE* file, PsState* state) const {
  if (First == nullptr) return;
  DynString text;
  Open(text, state);
  WriteText(file, text);
  for (const VectorObject* object = First; object != nullptr; object = object->Next) {
    object->WriteToFile(file, state);
    if (state != nullptr) state->PathLevel = PathLevelAfter(object, state->PathLevel);
  }
  // Close appends to the text it is given, so the opening, already written, has to go first.
  text.Erase();
  Close(text, state);
  WriteText(file, text);
}

void VectorPath::PrologFeatures(u32& features) const {
  VectorList::PrologFeatures(features);
  Fill.PrologFeatures(features);
}

VectorObject* VectorPath::Clone() const {
  auto* path = new VectorPath;
  path->Line = Line;
  path->Fill = Fill;
  path->Closed = Closed;
  CloneInto(*path);
  return path;
}

void DropUnplaceable(VectorList& list) {
  // DetachEach empties the list before the first call, so kept objects can be appended again in
  // their old order without disturbing the walk.
  DetachEach(list, [&list](VectorObject* object) {
    if (KeepPlaceable(*object))
      list.AddObject(object);
    else
      delete object;
  });
}

bool KeepPlaceable(VectorObject& object) {
  // Groups are thinned from the inside out, so the box below measures the surviving members alone.
  // A path has no Group and is kept or dropped whole.
  if (VectorList* inner = object.Group()) DropUnplaceable(*inner);
  FloatBBox box;
  object.CalcBBox(box);
  return WithinPages(box);
}
