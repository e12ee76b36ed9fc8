// The base of every object the spreadsheet server hands out: counted lifetime, interface
// queries, and one member table per class through which early-bound calls (Call) and
// late-bound calls (Invoke) run the same checks and the same code.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/automation/Dispatch.h"
#include "platform/automation/OleErrors.h"

// Parameter and value types a member declares; arguments are converted to them.
enum class ArgType { Variant, Integer, Double, Boolean, String, Dispatch };

struct MemberParam {
  ArgType type = ArgType::Variant;
  bool optional = false;
};

class ServerObject;
class CallArgs;
template <class T>
ComPtr<T> ServerCast(IUnknown* object);
using MemberFn = Variant (*)(ServerObject& self, DISPID id, Word kind, const CallArgs& args);

// `head` followed by `optional` optional Variant parameters.
std::vector<MemberParam> WithOptional(std::vector<MemberParam> head, int optional);

struct Member {
  const char* name;
  DISPID id;
  Word kinds;                      // DISPATCH_* bits the member answers
  std::vector<MemberParam> params;  // positional parameters, natural order
  ArgType valueType;               // the assigned value of a put
  MemberFn fn;
};

struct ClassInfo {
  const char* className;  // "Worksheet": the name descriptions and trace lines use
  IID iid;
  std::vector<Member> members;
  const Member* Find(DISPID id) const;
  const Member* FindByName(const String& name) const;  // ignoring case
};

// Arguments in natural order; omitted optional ones read as EmptyParam(). An argument that
// already has its parameter's type is the caller's own Variant; only converted ones are made,
// in storage inside this object, so a call allocates nothing for its arguments.
class CallArgs {
 public:
  static constexpr int kMax = 16;
  CallArgs() = default;
  ~CallArgs();
  CallArgs(const CallArgs&) = delete;
  CallArgs& operator=(const CallArgs&) = delete;

  int Count() const { return count_; }
  // Past Count() an argument reads as Empty.
  const Variant& operator[](int i) const { return i < count_ ? *items_[i] : None(); }
  bool Omitted(int i) const { return i >= count_ || items_[i]->IsOmitted(); }
  Integer Int(int i) const { return (*this)[i].AsInteger(); }
  Double Dbl(int i) const { return (*this)[i].AsDouble(); }
  bool Bool(int i) const { return (*this)[i].AsBoolean(); }
  String Str(int i) const { return (*this)[i].AsString(); }
  const Variant& Value() const { return value_ ? *value_ : None(); }

 private:
  friend class ServerObject;
  // A fresh Variant in the storage, destroyed with this object.
  Variant& Make();
  static const Variant& None();

  const Variant* items_[kMax] = {};
  const Variant* value_ = nullptr;
  int count_ = 0;
  int made_ = 0;
  alignas(Variant) unsigned char store_[kMax + 1][sizeof(Variant)];
};

// A value the server refuses: the call fails with DISP_E_EXCEPTION and this description.
KOVAR_DECLARE_EXCEPTION(EServerRefusal, Exception);
// A failure below the server (bad index, disconnected...): the call fails with the code alone.
class EServerFailure : public Exception {
 public:
  explicit EServerFailure(HRESULT code) : Exception(HResultText(code)), code_(code) {}
  HRESULT Code() const { return code_; }

 private:
  HRESULT code_;
};

extern const char* const kServerSource;

class ServerObject : public IDispatch {
 public:
  HRESULT QueryInterface(const IID& iid, void** object) override;
  Cardinal AddRef() override;
  Cardinal Release() override;
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const IID& iid, const String* names, UINT count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID id, const IID& iid, LCID locale, Word flags, DISPPARAMS* params, Variant* result,
                 EXCEPINFO* excepInfo, UINT* argErr) override;

  // Early-bound: the same member as Invoke, arguments in natural order, a put's value last.
  // A refusal leaves its description in the thread's error information (see OleCheck).
  HRESULT Call(DISPID id, Word kind, std::initializer_list<Variant> args, Variant* result = nullptr);

  // A collection's `_NewEnum` (DISPID_NEWENUM): an enumerator over the items its own Count and
  // Item members give for positions 1 to Count, taken when asked.
  static Member NewEnumMember();
  // A collection's Count (dispatch id `id`): the number of items `Count(self)` gives.
  template <auto Count>
  static Member CountMember(DISPID id) {
    return {"Count", id, DISPATCH_PROPERTYGET, {}, ArgType::Variant,
            [](ServerObject& self, DISPID, Word, const CallArgs&) {
              return Variant(static_cast<Integer>(Count(self)));
            }};
  }
  // The 0-based place of a collection's item at 1-based `index` among `count`; DISP_E_BADINDEX
  // outside 1 .. count.
  static size_t ItemPlace(Integer index, size_t count);
  // The 0-based place of the item an Item argument names: a text by name (`placeByName` answers
  // its place, or none; DISP_E_BADINDEX then), anything else as a 1-based number
  // (DISP_E_TYPEMISMATCH when it is none).
  static size_t ItemPlace(const Variant& index, size_t count,
                          const std::function<std::optional<size_t>(const String& name)>& placeByName);

  // Typed early-bound calls, as the typed interfaces declare them: each runs Call on the member's
  // dispatch id (the same checks, code and trace line) and hands back the result typed.
  template <class Out>
  HRESULT TypedGet(DISPID id, Out* out, std::initializer_list<Variant> args = {}) {
    if (!out) return E_POINTER;
    Variant v;
    const HRESULT hr = Call(id, DISPATCH_PROPERTYGET, args, &v);
    return Failed(hr) ? hr : TypedResult(v, *out);
  }
  template <class Out>
  HRESULT TypedMethod(DISPID id, Out* out, std::initializer_list<Variant> args = {}) {
    if (!out) return E_POINTER;
    Variant v;
    const HRESULT hr = Call(id, DISPATCH_METHOD, args, &v);
    return Failed(hr) ? hr : TypedResult(v, *out);
  }
  HRESULT TypedPut(DISPID id, const Variant& value) { return Call(id, DISPATCH_PROPERTYPUT, {value}); }

  virtual const ClassInfo& Class() const = 0;
  // False once the object was closed, deleted or its application quit.
  virtual bool Connected() const = 0;

 protected:
  ServerObject() = default;
  ~ServerObject() override = default;

 private:
  // The arguments in natural order; a slot no argument fills reads as omitted.
  struct ArgSource {
    const Variant* const* slots;
    int count;
    const Variant& At(int i) const { return *slots[i]; }
  };
  static HRESULT TypedResult(const Variant& v, Variant& out);
  static HRESULT TypedResult(const Variant& v, String& out);
  static HRESULT TypedResult(const Variant& v, Integer& out);
  static HRESULT TypedResult(const Variant& v, Int64& out);
  static HRESULT TypedResult(const Variant& v, Double& out);
  static HRESULT TypedResult(const Variant& v, WordBool& out);
  // An object result asked for as the class T (empty for an empty reference).
  template <class T>
  static HRESULT TypedResult(const Variant& v, ComPtr<T>& out) {
    if (v.VarType() != varDispatch && v.VarType() != varUnknown) return DISP_E_TYPEMISMATCH;
    if constexpr (std::is_same_v<T, IDispatch>) out = VarToDispatch(v);
    else out = ServerCast<T>(v.AsUnknown());
    return out || !v.AsUnknown() ? S_OK : E_NOINTERFACE;
  }
  HRESULT Run(DISPID id, Word kind, const ArgSource& positional, const Variant* putValue, bool putNamed,
              Variant* result, ErrorInfo& error, int& badArg);
  Cardinal refs_ = 0;
};

// The typed interface T (a server class with a static kIID) of a dispatch reference.
template <class T>
ComPtr<T> ServerCast(IUnknown* object) {
  void* out = nullptr;
  if (!object || Failed(object->QueryInterface(T::kIID, &out)) || !out) return ComPtr<T>();
  return ComPtr<T>::Attach(static_cast<T*>(static_cast<IDispatch*>(out)));
}
