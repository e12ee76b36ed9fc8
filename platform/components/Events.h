// Method references: an object and one of its member functions, the form every event
// (OnClick, OnGetText) takes. They copy, compare by object and member, and carry the
// method's name so a component stream can write the handler by name and bind it back.
#pragma once

#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>

#include "platform/runtime/ObjectBase.h"

// The code half of a method reference, without its signature in the type: the member
// pointer's bytes plus the function that calls it. Two codes are equal when they call
// the same member of the same class.
struct TMethodCode {
  using Thunk = void (*)();
  Thunk Invoker = nullptr;
  const std::type_info* Signature = nullptr;
  alignas(void*) unsigned char Member[2 * sizeof(void*)] = {};

  bool Assigned() const { return Invoker != nullptr; }
  bool operator==(const TMethodCode& o) const {
    return Invoker == o.Invoker && std::memcmp(Member, o.Member, sizeof Member) == 0;
  }
};

// A method reference with its signature erased: what reflection reads and writes.
struct TMethod {
  TObject* Data = nullptr;
  TMethodCode Code;
  String Name;  // the published name of the method, when known

  bool Assigned() const { return Code.Assigned(); }
  // Name is a label, not identity.
  bool operator==(const TMethod& o) const { return Data == o.Data && Code == o.Code; }
};

namespace detail {

template <class T, class R, class... A>
R InvokeMember(TObject* object, const unsigned char* member, A... args) {
  R (T::*m)(A...);
  std::memcpy(&m, member, sizeof m);
  return (static_cast<T*>(object)->*m)(std::forward<A>(args)...);
}

template <class T, class R, class... A>
TMethodCode MakeMethodCode(R (T::*member)(A...)) {
  static_assert(sizeof member <= sizeof(TMethodCode::Member), "member pointer too large");
  TMethodCode code;
  code.Invoker = reinterpret_cast<TMethodCode::Thunk>(&InvokeMember<T, R, A...>);
  code.Signature = &typeid(R(A...));
  std::memcpy(code.Member, &member, sizeof member);
  return code;
}

}  // namespace detail

template <class Signature>
class TMethodRef;

template <class R, class... A>
class TMethodRef<R(A...)> {
 public:
  using SignatureType = R(A...);

  TMethodRef() = default;
  TMethodRef(std::nullptr_t) {}
  template <class T>
  TMethodRef(T* object, R (T::*member)(A...), String name = String()) {
    method_.Data = object;
    method_.Code = detail::MakeMethodCode(member);
    method_.Name = std::move(name);
  }
  // From an erased method; an unassigned reference when the signature differs.
  static TMethodRef FromMethod(const TMethod& method) {
    TMethodRef ref;
    if (method.Assigned() && Accepts(method.Code)) ref.method_ = method;
    return ref;
  }
  static bool Accepts(const TMethodCode& code) {
    return code.Signature && *code.Signature == typeid(R(A...));
  }

  bool Assigned() const { return method_.Assigned(); }
  explicit operator bool() const { return Assigned(); }
  TObject* Data() const { return method_.Data; }
  const String& MethodName() const { return method_.Name; }
  const TMethod& AsMethod() const { return method_; }

  R operator()(A... args) const {
    using Call = R (*)(TObject*, const unsigned char*, A...);
    auto call = reinterpret_cast<Call>(method_.Code.Invoker);
    return call(method_.Data, method_.Code.Member, std::forward<A>(args)...);
  }
  // Calls the handler when one is assigned.
  void CallIfAssigned(A... args) const {
    if (Assigned()) (*this)(std::forward<A>(args)...);
  }

  bool operator==(const TMethodRef& o) const { return method_ == o.method_; }
  bool operator==(std::nullptr_t) const { return !Assigned(); }

  // For holders of plain std::function callbacks (the runtime's change notices).
  std::function<R(A...)> ToFunction() const {
    if (!Assigned()) return {};
    return [ref = *this](A... args) { return ref(std::forward<A>(args)...); };
  }

 private:
  TMethod method_;
};

using TNotifyEvent = TMethodRef<void(TObject* Sender)>;
