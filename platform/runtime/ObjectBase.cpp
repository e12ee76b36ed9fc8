// The root classes' descriptors and the assignment protocol.
#include "platform/runtime/ObjectBase.h"

// A null Factory stands for an abstract class, or one whose constructor does not fit, so the
// request ends in an exception.
TObject* TClassInfo::NewInstance(TObject* owner) const {
  if (!Factory) throw EInvalidOperation(String("Cannot create an instance of abstract class ") + Name);
  return Factory(owner);
}

TClass TObject::StaticClass() {
  static const TClassInfo info{"TObject", nullptr, nullptr, nullptr};
  return &info;
}

void* TObject::Destroy(TObject* object) {
  object->BeforeDestruction();
  // The block's start must be found before the destructor runs, because this cast reads the
  // dynamic type of a living object.
  void* block = dynamic_cast<void*>(object);
  object->~TObject();
  return block;
}

// Freed without a size: the allocator's own record of the most derived object's size is
// the right one.
void TObject::DestroyObject(TObject* object) {
  if (object) ::operator delete(Destroy(object));
}

void TObject::DestroyObject(TObject* object, std::align_val_t alignment) {
  if (object) ::operator delete(Destroy(object), alignment);
}

void TObject::RaiseInvalidCast() { throw EInvalidCast("Invalid class typecast"); }

void TPersistent::Assign(TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignError(nullptr);
}

// Reached when neither class knows the other. The error is raised on Dest, so that its ClassName()
// names the target and this object the source.
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  const String sourceName = Source ? Source->ClassName() : String("nil");
  throw EConvertError("Cannot assign a " + sourceName + " to a " + ClassName());
}

String TPersistent::GetNamePath() const {
  String result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    const String ownerPath = owner->GetNamePath();
    // An owner with an empty path adds no dot: "Form1" and "TFont" give "Form1.TFont", an empty
    // path just "TFont".
    if (!ownerPath.empty()) result = ownerPath + "." + result;
  }
  return result;
}
