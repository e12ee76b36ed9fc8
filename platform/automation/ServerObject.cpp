/*
 * Carries calls from clients and from inside the program to member handlers by dispatch id. Invoke
 * takes the platform's argument layout and Call a plain list in natural order; both hand Run one
 * ordered set of places. Run checks connection, member, call kind and argument count, converts the
 * arguments into a CallArgs, then runs the handler found in the object's ClassInfo. Handlers
 * report failure by throwing, which Run turns into a result code with optional error details.
 * Tracing happens in Invoke and Call after Run returns, so a handler that another handler runs
 * directly leaves no line.
 */
#include "platform/automation/ServerObject.h"

#include <new>

#include "platform/automation/Enumerator.h"
#include "platform/automation/ServerTrace.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

const char* const kServerSource = "Spreadsheet server";
const IID IID_NULL = {};
// The platform's published id for IDispatch. QueryInterface compares against it and VarToDispatch
// asks by it, so its bytes must not change.
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Gives an empty pointer for a value that is not an object. A varUnknown value is accepted too,
// because the query, not the variant's type, decides whether IDispatch is there.
ComPtr<IDispatch> VarToDispatch(const Variant& v) {
  if (v.VarType() != varDispatch && v.VarType() != varUnknown) return ComPtr<IDispatch>();
  return QueryAs<IDispatch>(v.AsUnknown(), IID_IDispatch);
}

// The added parameters are of type Variant, so Convert passes them on in whatever type they came.
// `optional` must not be negative, since it is cast to an unsigned count.
std::vector<MemberParam> WithOptional(std::vector<MemberParam> head, int optional) {
  head.insert(head.end(), static_cast<size_t>(optional), MemberParam{ArgType::Variant, true});
  return head;
}

const Member* ClassInfo::Find(DISPID id) const {
  for (const Member& m : members) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

// Ignores case, and the first match in table order wins.
const Member* ClassInfo::FindByName(const String& name) const {
  for (const Member& m : members) {
    if (SameText(m.name, name)) return &m;
  }
  return nullptr;
}

// The enumerator gets a snapshot: the items are all fetched during this call, so later changes to
// the collection do not alter what it yields. Item's handler is called without Run's conversion
// and therefore must take an Integer index as it stands. What either handler throws passes out to
// the Run that serves this call.
Member ServerObject::NewEnumMember() {
  return {"_NewEnum", DISPID_NEWENUM, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, ArgType::Variant,
          [](ServerObject& self, DISPID, Word, const CallArgs&) {
            // Count and Item run directly, as parts of this call: they leave no trace lines.
            const Member* count = self.Class().Find(0x76);
            const Member* item = self.Class().Find(0xAA);
            if (!count || !item) throw EServerFailure(E_NOTIMPL);
            CallArgs none;
            const Integer n = count->fn(self, count->id, DISPATCH_PROPERTYGET, none).AsInteger();
            std::vector<Variant> items;
            // A negative count would become a huge size in the cast, so it is raised to zero.
            items.reserve(static_cast<size_t>(std::max<Integer>(n, 0)));
            for (Integer i = 1; i <= n; ++i) {
              const Variant index(i);
              CallArgs args;
              args.count_ = 1;
              // `args` only points at `index`, which therefore has to outlive the call to Item.
              args.items_[0] = &index;
              items.push_back(item->fn(self, item->id, DISPATCH_PROPERTYGET, args));
            }
            return Variant::FromUnknown(MakeEnumerator(std::move(items)).Get());
          }};
}

// Turns a 1-based index into a 0-based place: with a count of 3, index 3 gives 2, while 0 and 4
// fail with DISP_E_BADINDEX.
size_t ServerObject::ItemPlace(Integer index, size_t count) {
  if (index < 1 || index > static_cast<Integer>(count)) throw EServerFailure(DISP_E_BADINDEX);
  return static_cast<size_t>(index - 1);
}

size_t ServerObject::ItemPlace(const Variant& index, size_t count,
                               const std::function<std::optional<size_t>(const String& name)>& placeByName) {
  const TVarType t = index.VarType();
  // A string is looked up only as a name, even when it reads as a number: "2" means the item
  // called 2, not the second one.
  if (t == varString || t == varOleStr) {
    if (const std::optional<size_t> place = placeByName(index.AsString())) return *place;
    throw EServerFailure(DISP_E_BADINDEX);
  }
  Integer i;
  try {
    i = index.AsInteger();
  } catch (const EVariantError&) {
    throw EServerFailure(DISP_E_TYPEMISMATCH);
  }
  return ItemPlace(i, count);
}

HRESULT ServerObject::TypedResult(const Variant& v, Variant& out) {
  out = v;
  return S_OK;
}

namespace {

// The conversion runs before the assignment inside `convert`, so a failed one leaves the caller's
// variable as it was.
template <class Fn>
HRESULT Typed(Fn convert) {
  try {
    convert();
    return S_OK;
  } catch (const Exception&) {
    return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

HRESULT ServerObject::TypedResult(const Variant& v, String& out) {
  return Typed([&] { out = v.AsString(); });
}
HRESULT ServerObject::TypedResult(const Variant& v, Integer& out) {
  return Typed([&] { out = v.AsInteger(); });
}
HRESULT ServerObject::TypedResult(const Variant& v, Int64& out) {
  return Typed([&] { out = v.AsInt64(); });
}
HRESULT ServerObject::TypedResult(const Variant& v, Double& out) {
  return Typed([&] { out = v.AsDouble(); });
}
HRESULT ServerObject::TypedResult(const Variant& v, WordBool& out) {
  return Typed([&] { out = v.AsBoolean() ? kWordTrue : kWordFalse; });
}

HRESULT ServerObject::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  // All three ids yield the same IDispatch pointer, so asking for the class's own id confirms the
  // class but gives no further methods. The caller owns the added reference.
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == Class().iid) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

Cardinal ServerObject::AddRef() { return ++refs_; }

Cardinal ServerObject::Release() {
  // The count is kept in a local because the object may be gone after the delete; no member may be
  // touched from there on.
  const Cardinal left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT ServerObject::GetTypeInfoCount(UINT* count) {
  // A count of zero tells clients there is no type information, in keeping with GetTypeInfo's
  // E_NOTIMPL.
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ServerObject::GetTypeInfo(UINT, LCID, void** typeInfo) {
  if (typeInfo) *typeInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT ServerObject::GetIDsOfNames(const IID&, const String* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  // Only the member name is looked up; parameter names are not known here.
  HRESULT hr = S_OK;
  // Every id starts as unknown, so a request for a member and one parameter name returns the
  // member's id in the first place, DISPID_UNKNOWN in the second, and DISP_E_UNKNOWNNAME overall.
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (const Member* m = Class().FindByName(names[0])) ids[0] = m->id;
  else hr = DISP_E_UNKNOWNNAME;
  if (count > 1) hr = DISP_E_UNKNOWNNAME;
  return hr;
}

CallArgs::~CallArgs() {
  // Only the first `made_` slots hold constructed variants; the rest is raw storage. Converted
  // arguments die here, so a handler must not keep references to them past its call.
  for (int i = 0; i < made_; ++i) std::launder(reinterpret_cast<Variant*>(store_[i]))->~Variant();
}

// Builds the next variant in place, so its address stays fixed while `items_` or `value_` points
// at it. Run uses at most one slot for each argument and one for the put value.
Variant& CallArgs::Make() { return *::new (store_[made_++]) Variant(); }

const Variant& CallArgs::None() {
  static const Variant kNone;
  return kNone;
}

namespace {

bool HasType(const Variant& v, ArgType type) {
  switch (type) {
    case ArgType::Variant: return true;
    case ArgType::Integer: return v.VarType() == varInteger;
    case ArgType::Double: return v.VarType() == varDouble;
    case ArgType::Boolean: return v.VarType() == varBoolean;
    case ArgType::String: return v.VarType() == varString;
    case ArgType::Dispatch: return v.VarType() == varDispatch || v.VarType() == varUnknown;
  }
  return false;
}

// Points `out` at `source` when it has the type already, else at its conversion, made in `args`.
bool Convert(const Variant& source, ArgType type, CallArgs& args, Variant& (CallArgs::*make)(), const Variant*& out) {
  // Looks through one level of reference to a variant. If the type already fits, `out` points at
  // the caller's own value and nothing is copied.
  const Variant& v = source.VarType() == (varVariant | varByRef) ? *source.VariantRef() : source;
  if (HasType(v, type)) {
    out = &v;
    return true;
  }
  const TVarType t = v.VarType();
  // Objects, nulls, error values and arrays are refused rather than coerced, so an object given
  // for a String parameter is a type mismatch.
  if (type == ArgType::Dispatch || t == varNull || t == varDispatch || t == varUnknown || t == varError ||
      v.IsArray()) {
    return false;
  }
  try {
    Variant converted;
    // A boolean passed by reference becomes true for any nonzero value. For other parameter types
    // its stored number is kept, so a stored -1 reaches a Double parameter as -1.0.
    if (t == (varBoolean | varByRef)) {
      converted = *v.BoolRef() != 0;
      if (type != ArgType::Boolean) converted = Variant(static_cast<Integer>(*v.BoolRef()));
    }
    const Variant& from = t == (varBoolean | varByRef) ? converted : v;
    switch (type) {
      case ArgType::Integer: converted = Variant(from.AsInteger()); break;
      case ArgType::Double: converted = Variant(from.AsDouble()); break;
      case ArgType::Boolean: converted = Variant(from.AsBoolean()); break;
      case ArgType::String: converted = Variant(from.AsString()); break;
      default: break;
    }
    // The slot is taken only once the conversion has succeeded, so a failed one uses up none.
    Variant& made = (args.*make)();
    made = std::move(converted);
    out = &made;
    return true;
  } catch (const EVariantError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  } catch (const EMathError&) {
    return false;
  }
}

}  // namespace

HRESULT ServerObject::Run(DISPID id, Word flags, const ArgSource& positional, const Variant* putValue, bool putNamed,
                          Variant* result, ErrorInfo& error, int& badArg) {
  // A client can hold an object longer than the item it stands for, so this comes before anything
  // that reads the model.
  if (!Connected()) return RPC_E_DISCONNECTED;
  const Member* m = Class().Find(id);
  if (!m) return DISP_E_MEMBERNOTFOUND;
  Word kind;
  if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) kind = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
  else if ((flags & DISPATCH_METHOD) && (m->kinds & DISPATCH_METHOD)) kind = DISPATCH_METHOD;
  else if (flags & DISPATCH_PROPERTYGET) kind = DISPATCH_PROPERTYGET;
  else kind = flags;
  // For a call flagged as both method and property get, a member that is only a property has been
  // resolved to the get above and passes here.
  if (!(m->kinds & kind)) return DISP_E_MEMBERNOTFOUND;
  const bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put && (!putValue || !putNamed)) return DISP_E_BADPARAMCOUNT;

  // Counts alone do not prove that each required argument is there, since named ones can leave
  // gaps; the loop below checks each place.
  int required = 0;
  for (const MemberParam& p : m->params) required += p.optional ? 0 : 1;
  if (positional.count < required || positional.count > static_cast<int>(m->params.size()) ||
      positional.count > CallArgs::kMax)
    return DISP_E_BADPARAMCOUNT;

  CallArgs args;
  args.count_ = positional.count;
  for (int i = 0; i < positional.count; ++i) {
    const Variant& a = positional.At(i);
    const Variant& plain = a.VarType() == (varVariant | varByRef) ? *a.VariantRef() : a;
    // Tested ahead of Convert, so a left-out optional argument reaches the handler as the omitted
    // mark and not as a converted value.
    if (plain.IsOmitted()) {
      if (!m->params[i].optional) {
        badArg = i;
        return DISP_E_PARAMNOTFOUND;
      }
      args.items_[i] = &plain;
    } else if (!Convert(a, m->params[i].type, args, &CallArgs::Make, args.items_[i])) {
      badArg = i;
      return DISP_E_TYPEMISMATCH;
    }
  }
  if (put && !Convert(*putValue, m->valueType, args, &CallArgs::Make, args.value_)) {
    // Minus one stands for the put value, which has no place among the parameters; Invoke reports
    // it as entry 0.
    badArg = -1;
    return DISP_E_TYPEMISMATCH;
  }

  HRESULT injected;
  // Asked only after the call has passed its checks, so a malformed call gets its own error code.
  if (TakeInjectedFailure(Class().className, m->name, injected, error)) {
    if (error.description.empty()) error = ErrorInfo();
    return injected;
  }
  try {
    Variant value = m->fn(*this, m->id, kind, args);
    // Written only on success and never for a put, so a failed call leaves the caller's result
    // alone.
    if (result && !put) *result = std::move(value);
    return S_OK;
  } catch (const EServerFailure& e) {
    return e.Code();
  } catch (const Exception& e) {
    error = {kServerSource, e.Message(), String(), 0};
    return DISP_E_EXCEPTION;
  }
}

namespace {

void TraceCall(ServerObject& self, DISPID id, Word flags, const Variant* const* args, int count, HRESULT hr) {
  // The lookup is repeated because failed calls are traced too; an id without a member shows as
  // "?".
  const Member* m = self.Class().Find(id);
  String line = String(self.Class().className) + "." + (m ? m->name : "?") + " " + IntToStr(id) + " " +
                TraceKind(flags) + " (";
  for (int i = 0; i < count; ++i) line += (i ? ", " : "") + TraceArg(*args[i]);
  line += ") -> 0x" + IntToHex(static_cast<Integer>(hr), 8);
  ServerTrace(line);
}

}  // namespace

HRESULT ServerObject::Invoke(DISPID id, const IID&, LCID, Word flags, DISPPARAMS* params, Variant* result,
                             EXCEPINFO* excepInfo, UINT* argErr) {
  static DISPPARAMS kNone;
  static const Variant kOmitted = EmptyParam();
  DISPPARAMS& p = params ? *params : kNone;
  if (p.cNamedArgs > p.cArgs || (p.cArgs && !p.rgvarg) || (p.cNamedArgs && !p.rgdispidNamedArgs)) return E_INVALIDARG;
  const int named = static_cast<int>(p.cNamedArgs);
  const int count = static_cast<int>(p.cArgs);
  const int positional = count - named;
  if (positional > CallArgs::kMax) return DISP_E_BADPARAMCOUNT;
  // Slots in natural order: the positional arguments (the platform's last entries, reversed),
  // then each named one at the position its id gives; `origin` keeps each slot's platform entry.
  const Variant* slots[CallArgs::kMax];
  int origin[CallArgs::kMax];
  // With three entries, one of them the named put value, place 0 takes entry 2, place 1 takes
  // entry 1, and entry 0 is the put value.
  for (int i = 0; i < CallArgs::kMax; ++i) {
    slots[i] = i < positional ? &p.rgvarg[count - 1 - i] : &kOmitted;
    origin[i] = i < positional ? count - 1 - i : -1;
  }
  int filled = positional;
  const Variant* putValue = nullptr;
  for (int j = 0; j < named; ++j) {
    const DISPID at = p.rgdispidNamedArgs[j];
    if (at == DISPID_PROPERTYPUT && !putValue) {
      putValue = &p.rgvarg[j];
      continue;
    }
    // Refuses a place that is out of range or already filled, whether by position or by an earlier
    // name. A second put value also ends here, its id being negative.
    if (at < 0 || at >= CallArgs::kMax || origin[at] >= 0) {
      if (argErr) *argErr = static_cast<UINT>(j);
      return DISP_E_PARAMNOTFOUND;
    }
    slots[at] = &p.rgvarg[j];
    origin[at] = j;
    // Naming place 3 after one positional argument makes this 4; places 1 and 2 stay omitted, and
    // Run accepts them only if they are optional.
    filled = std::max(filled, at + 1);
  }
  const ArgSource natural{slots, filled};
  ErrorInfo error;
  int bad = -1;
  Variant ignored;
  const HRESULT hr = Run(id, flags, natural, putValue, putValue != nullptr, result ? result : &ignored, error, bad);
  if (ServerTracing()) {
    std::vector<const Variant*> traced(slots, slots + filled);
    if (putValue) traced.push_back(putValue);
    TraceCall(*this, id, flags, traced.data(), static_cast<int>(traced.size()), hr);
  }
  if (hr == DISP_E_EXCEPTION && excepInfo) {
    *excepInfo = EXCEPINFO{0, error.source, error.description, error.helpFile, error.helpContext, hr};
  }
  // Run counts places in natural order, while the client expects its own entry number: of two
  // positional arguments, a bad first one is reported as entry 1. A gap has no entry and is
  // reported as 0.
  if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && argErr) {
    *argErr = static_cast<UINT>(bad < 0 ? 0 : std::max(origin[bad], 0));
  }
  return hr;
}

HRESULT ServerObject::Call(DISPID id, Word kind, std::initializer_list<Variant> args, Variant* result) {
  const bool put = (kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  // The put value is the last argument, so an empty list would make the positional count -1.
  if (put && args.size() == 0) return DISP_E_BADPARAMCOUNT;
  const int positional = static_cast<int>(args.size()) - (put ? 1 : 0);
  if (positional > CallArgs::kMax) return DISP_E_BADPARAMCOUNT;
  const Variant* slots[CallArgs::kMax];
  for (int i = 0; i < positional; ++i) slots[i] = args.begin() + i;
  ErrorInfo error;
  int bad = -1;
  Variant ignored;
  const HRESULT hr = Run(id, kind, ArgSource{slots, positional}, put ? args.end() - 1 : nullptr, put,
                         result ? result : &ignored, error, bad);
  if (ServerTracing()) {
    std::vector<const Variant*> natural;
    for (const Variant& a : args) natural.push_back(&a);
    TraceCall(*this, id, kind, natural.data(), static_cast<int>(natural.size()), hr);
  }
  // An exception's details are always passed on. Other failures carry a description only when an
  // injected failure supplied one.
  if (hr == DISP_E_EXCEPTION) SetErrorInfo(error);
  else if (Failed(hr) && !error.description.empty()) SetErrorInfo(error);
  return hr;
}
