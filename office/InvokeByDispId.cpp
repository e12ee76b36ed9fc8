/*
 * Carries a call by dispatch id across to IDispatch::Invoke and its outcome back. Arguments pass
 * through Wide and are reordered on the way out; the answer passes through Typed on the way back,
 * or a failure becomes an exception. The overload returning a Variant just wraps the one that
 * fills an out parameter.
 */
#include "office/InvokeByDispId.h"

#include "platform/automation/OleErrors.h"
#include "platform/runtime/CodePages.h"

namespace {

Variant Wide(const Variant& v) {
  if (v.VarType() == varString) return Variant(AnsiToWide(v.AsString()));
  return v;
}

bool IsObject(const Variant& v) { return v.VarType() == varDispatch || v.VarType() == varUnknown; }

// Empty and Null become an empty text for the two string types. A type without a case, varVariant
// among them, hands the server's value through unchanged.
Variant Typed(const Variant& v, TVarType type) {
  switch (type) {
    case varEmpty: return Variant();
    case varInteger: return Variant(v.AsInteger());
    case varDouble: return Variant(v.AsDouble());
    case varOleStr: return Variant(v.IsEmpty() || v.IsNull() ? WideString() : v.AsWideString());
    case varString:
      return Variant(v.IsEmpty() || v.IsNull() ? String() : v.VarType() == varOleStr ? WideToAnsi(v.AsWideString())
                                                                                        : v.AsString());
    case varDispatch: return Variant::FromDispatch(VarToDispatch(v).Get());
    default: return v;
  }
}

}  // namespace

void InvokeByDispId(IDispatch* Target, DISPID DispId, Word CallKind, TVarType ResultType,
                    const std::vector<Variant>& Args, Variant* Result) {
  if (!Target) throw EOleSysError(E_POINTER);
  const bool put = (CallKind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0 && !Args.empty();
  // The platform's order: the named put value first, then the positional arguments last first.
  std::vector<Variant> platform;
  platform.reserve(Args.size());
  if (put) platform.push_back(Wide(Args.back()));
  const size_t positional = Args.size() - (put ? 1 : 0);
  // A put with Args {a, b, v} has two positional arguments and is sent as {v, b, a}.
  for (size_t i = positional; i-- > 0;) platform.push_back(Wide(Args[i]));
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = platform.empty() ? nullptr : platform.data();
  params.cArgs = static_cast<UINT>(platform.size());
  Word kind = CallKind;
  if (put) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
    // The value decides the kind, so a caller may pass either put flag.
    kind = IsObject(Args.back()) ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
  }
  Variant value;
  EXCEPINFO info;
  UINT argErr = 0;
  const HRESULT hr = Target->Invoke(DispId, IID_NULL, 0, kind, &params, &value, &info, &argErr);
  if (hr == DISP_E_EXCEPTION) {
    // A record without its own code is reported as DISP_E_EXCEPTION.
    throw EOleException(info.bstrDescription, info.scode ? info.scode : hr, info.bstrSource, info.bstrHelpFile,
                        static_cast<int>(info.dwHelpContext));
  }
  if (Failed(hr)) throw EOleSysError(hr);
  // Reached only on success, so a failed call leaves the caller's Result untouched.
  if (Result) *Result = Typed(value, ResultType);
}

Variant InvokeByDispId(IDispatch* Target, DISPID DispId, Word CallKind, TVarType ResultType,
                       const std::vector<Variant>& Args) {
  Variant result;
  InvokeByDispId(Target, DispId, CallKind, ResultType, Args, &result);
  return result;
}
