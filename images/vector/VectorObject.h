#pragma once
// Drawing objects and the lists that hold them. Every object answers the same operations: its
// PostScript text, its bounding box, a coordinate transform, the prolog procedures it needs, a point
// test, a clone, and the replacement of an object inside nested lists. A list owns its objects; an
// object belongs to at most one list, whose next links chain them.
#include <cstdio>

#include "images/vector/CoordTransform.h"
#include "images/vector/DrawingState.h"
#include "images/vector/Geometry.h"
#include "utils/DynString.h"

class VectorList;

class VectorObject {
 public:
  VectorObject() = default;
  VectorObject(const VectorObject&) = delete;
  VectorObject& operator=(const VectorObject&) = delete;
  virtual ~VectorObject() = default;

  // The object's PostScript text; the state (may be null) carries what is already in force.
  virtual DynString Export(PsState* state) const;
  // Writes the export to the file; large objects stream their parts.
  virtual void WriteToFile(std::FILE* file, PsState* state) const;
  virtual void CalcBBox(FloatBBox& box) const;
  // When the object's box is that of its points' extremes widened by one pen's side
  // (ExtendBoxByExtremes) and a transform moves those points alone: gives both and answers true, so
  // that a drawing's box can be found from the extremes once its points are moved. False otherwise.
  virtual bool BoxByExtremes(PointExtremes& extremes, double& side) const;
  virtual void Transform(CoordTransform& transform);
  // ORs in the prolog parts (PrologFeature bits) that the export uses.
  virtual void PrologFeatures(u32& features) const;
  // 0 outside; otherwise the object's own measure of inside (see the classes).
  virtual int IsInside(float x, float y) const;
  // A new object, in no list; null when it cannot be made.
  virtual VectorObject* Clone() const = 0;
  // Puts the replacement where the old object stands, also inside nested lists; the old object is
  // neither destroyed nor changed.
  virtual bool Replace(VectorObject* old, VectorObject* replacement);
  // The list whose members stand each for itself (a group); null for a single object, and for a path,
  // whose members make one outline.
  virtual VectorList* Group() { return nullptr; }

  VectorObject* Next = nullptr;
  VectorList* Owner = nullptr;
};

class VectorList : public VectorObject {
 public:
  VectorList() = default;
  ~VectorList() override;

  DynString Export(PsState* state) const override;
  void WriteToFile(std::FILE* file, PsState* state) const override;
  void CalcBBox(FloatBBox& box) const override;
  void Transform(CoordTransform& transform) override;
  void PrologFeatures(u32& features) const override;
  VectorObject* Clone() const override;
  bool Replace(VectorObject* old, VectorObject* replacement) override;
  VectorList* Group() override { return this; }

  // Appends the object (null and the list itself are ignored) and makes this list its owner.
  void AddObject(VectorObject* object);
  // Moves every object of the other list to the end of this one; they become this list's.
  void AppendList(VectorList& other);
  void Swap(VectorList& other);
  // Destroys every object.
  void Clear();

  VectorObject* First = nullptr;
  VectorObject* Last = nullptr;
  u32 ObjectCount = 0;

 protected:
  // This list's objects cloned into the target, in order; objects without a clone are skipped.
  void CloneInto(VectorList& target) const;
};

// Empties the list and hands each of its objects, in order, unlinked and in no list, to the use,
// which owns it from then on; the list may take objects again meanwhile.
template <typename Use>
void DetachEach(VectorList& list, Use use) {
  VectorObject* object = list.First;
  list.First = list.Last = nullptr;
  list.ObjectCount = 0;
  while (object != nullptr) {
    VectorObject* next = object->Next;
    object->Next = nullptr;
    object->Owner = nullptr;
    use(object);
    object = next;
  }
}

// Drops the objects that reach beyond every page, or to no number at all, inside groups too.
void DropUnplaceable(VectorList& list);
// False when the object is one DropUnplaceable drops; a group loses its unplaceable members.
bool KeepPlaceable(VectorObject& object);

// A path made of other objects: one outline, stroked and filled as a whole.
class VectorPath : public VectorList {
 public:
  DynString Export(PsState* state) const override;
  void WriteToFile(std::FILE* file, PsState* state) const override;
  void PrologFeatures(u32& features) const override;
  VectorObject* Clone() const override;
  VectorList* Group() override { return nullptr; }
  void SetAttributesFromState(const PsState& state);

  LineAttributes Line;
  FillAttributes Fill{1};
  u8 Closed = 0;

 private:
  // The text before and after the objects; the objects are written between them.
  void Open(DynString& out, PsState* state) const;
  void Close(DynString& out, PsState* state) const;
};
