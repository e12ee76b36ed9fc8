// The root of the class hierarchy: TObject with its metaclass (TClass), and TPersistent,
// the base of everything that can be assigned and streamed. Each class declares itself with
// one line, KOVAR_CLASS(Name, Parent), which gives it a class descriptor: name, parent, a
// factory for virtual construction and slots the object model (platform/components) fills
// with the class's published properties and methods.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Types.h"

class TObject;
class TPersistent;
class TFiler;
struct TClassInfo;

// A class reference: the descriptor of one class, unique per class, never freed.
using TClass = const TClassInfo*;

// What the object model attaches to a class descriptor (published properties, methods).
// It owns the extensions it creates.
struct TClassExtension {
  virtual ~TClassExtension() = default;
};

// Published properties are described by the class in a static member
//   static void Publish(TPublisher<TMyClass>& p) { ... }
// TPublisher itself belongs to the object model; here it is only a name.
template <class T>
class TPublisher;

struct TClassInfo {
  const char* Name;
  TClass Parent;
  // Virtual construction: null when the class is abstract or has no constructor the
  // object model can call (a default one, or one taking the owner, see OwnerType).
  TObject* (*Factory)(TObject* owner);
  // Runs the class's own Publish against the object model's table for the class (given
  // type-erased); null if the class publishes nothing of its own.
  void (*Publish)(void* classTable);
  // Filled lazily by the object model.
  mutable std::atomic<const TClassExtension*> Extension{nullptr};

  String ClassName() const { return Name; }
  TClass ClassParent() const { return Parent; }
  bool InheritsFrom(TClass ancestor) const {
    for (TClass c = this; c; c = c->Parent)
      if (c == ancestor) return true;
    return false;
  }
  bool CanCreate() const { return Factory != nullptr; }
  // Creates an instance through the class reference; EInvalidOperation for an abstract class.
  TObject* NewInstance(TObject* owner = nullptr) const;
};

namespace detail {

template <class T>
TObject* FactoryFor(TObject* owner) {
  if constexpr (requires { typename T::OwnerType; }) {
    using Owner = typename T::OwnerType;
    return new T(dynamic_cast<Owner*>(owner));
  } else {
    (void)owner;
    return new T();
  }
}

template <class T>
constexpr TObject* (*FactorySlot())(TObject*) {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else if constexpr (requires { typename T::OwnerType; }) {
    if constexpr (std::is_constructible_v<T, typename T::OwnerType*>) return &FactoryFor<T>;
    else return nullptr;
  } else if constexpr (std::is_default_constructible_v<T>) {
    return &FactoryFor<T>;
  } else {
    return nullptr;
  }
}

template <class T>
void PublishThunk(void* classTable) {
  TPublisher<T> publisher(classTable);
  T::Publish(publisher);
}

template <class T>
constexpr void (*PublishSlot())(void*) {
  // Only the class's own Publish counts: an inherited one takes its parent's publisher.
  if constexpr (requires { &T::Publish; }) {
    if constexpr (std::is_same_v<decltype(&T::Publish), void (*)(TPublisher<T>&)>)
      return &PublishThunk<T>;
    else
      return nullptr;
  } else {
    return nullptr;
  }
}

}  // namespace detail

// Each class allocates and frees its own objects; delete goes to TObject::DestroyObject.
// Declared per class so that delete receives the start of the class, also when another base
// comes before TObject, and so that new and delete (also after a constructor that throws)
// stay a pair the compiler can check. A class without KOVAR_CLASS uses its parent's, which
// is right as long as it lists its TObject ancestor first.
#define KOVAR_OBJECT_MEMORY(Name)                                                             \
 public:                                                                                    \
  static void* operator new(std::size_t size) { return ::operator new(size); }              \
  static void* operator new(std::size_t size, std::align_val_t alignment) {                 \
    return ::operator new(size, alignment);                                                 \
  }                                                                                         \
  static void* operator new(std::size_t, void* place) noexcept { return place; }            \
  static void operator delete(void*, void*) noexcept {}                                     \
  static void operator delete(void* block) noexcept { ::operator delete(block); }           \
  static void operator delete(void* block, std::align_val_t alignment) noexcept {           \
    ::operator delete(block, alignment);                                                    \
  }                                                                                         \
  static void operator delete(Name* object, std::destroying_delete_t) { ::TObject::DestroyObject(object); } \
  static void operator delete(Name* object, std::destroying_delete_t, std::align_val_t alignment) { \
    ::TObject::DestroyObject(object, alignment);                                                        \
  }

// Inside each class body: KOVAR_CLASS(TMyClass, TParent). Leaves the access at public.
#define KOVAR_CLASS(Name, ParentName)                                                   \
  KOVAR_OBJECT_MEMORY(Name)                                                           \
 public:                                                                              \
  using inherited = ParentName;                                                       \
  static TClass StaticClass() {                                                       \
    static const TClassInfo info{#Name, ParentName::StaticClass(),                    \
                                 ::detail::FactorySlot<Name>(),                       \
                                 ::detail::PublishSlot<Name>()};                      \
    return &info;                                                                     \
  }                                                                                   \
  TClass ClassType() const override { return StaticClass(); }

class TObject {
  KOVAR_OBJECT_MEMORY(TObject)

 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->Name; }
  TClass ClassParent() const { return ClassType()->Parent; }
  bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }

  // True when the object is a T or descends from it (the "is" operator).
  template <class T>
  bool Is() const { return InheritsFrom(T::StaticClass()); }
  // The "as" operator: the object as a T, EInvalidCast otherwise.
  template <class T>
  T* As() {
    auto* result = dynamic_cast<T*>(this);
    if (!result) RaiseInvalidCast();
    return result;
  }

  // Answers an interface the object implements, by interface id; null when it does not.
  // Interfaces carry no reference count: the object's owner decides its lifetime.
  virtual void* GetInterface(const String& interfaceId) { (void)interfaceId; return nullptr; }

  // What delete does for every object (an owner's, std::unique_ptr's, through any base):
  // BeforeDestruction on the whole object, then the destructors, then the memory is freed.
  // DestroyObject(p) is the same as delete p; null does nothing. An object never made with
  // new (on the stack, a member) ends by its destructor alone and gets no BeforeDestruction.
  static void DestroyObject(TObject* object);
  static void DestroyObject(TObject* object, std::align_val_t alignment);

 protected:
  // The last moment the object is whole: a class whose own handlers must see it complete
  // (forms and data modules fire OnDestroy) acts here, then calls inherited. Runs inside
  // delete, so it must not throw.
  virtual void BeforeDestruction() {}

 private:
  // BeforeDestruction and the destructors; answers the start of the memory block, which
  // with another base before TObject is not where the TObject part is.
  static void* Destroy(TObject* object);
  [[noreturn]] static void RaiseInvalidCast();
};

// Objects that can be copied onto each other (Assign) and carry data in streams.
class TPersistent : public TObject {
  KOVAR_CLASS(TPersistent, TObject)

  // Copies Source onto this object; a class that does not know the source asks the
  // source (AssignTo); when neither knows, EConvertError "Cannot assign a X to a Y".
  virtual void Assign(TPersistent* Source);
  // The dotted name the designer and error messages show ("Form1.Button1.Font").
  virtual String GetNamePath() const;

  // Extra stream data beyond the published properties; the filer is the object model's.
  virtual void DefineProperties(TFiler* Filer) { (void)Filer; }
  // The object that owns this one in the designer's sense, or null.
  virtual TPersistent* GetOwner() const { return nullptr; }

 protected:
  virtual void AssignTo(TPersistent* Dest);

 private:
  [[noreturn]] void AssignError(TPersistent* Source);
};

// True when Obj is a non-null instance of T or a descendant.
template <class T>
bool Supports(const TObject* Obj) {
  return Obj && Obj->Is<T>();
}
