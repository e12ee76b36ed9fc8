// Late-bound calls of the object protocol: the dispatch interface, its argument block and
// exception record, and the call kinds and special member ids.
#pragma once

#include "platform/runtime/Com.h"
#include "platform/runtime/Variant.h"

using DISPID = Integer;
using UINT = Cardinal;

enum : Word {
  DISPATCH_METHOD = 1,
  DISPATCH_PROPERTYGET = 2,
  DISPATCH_PROPERTYPUT = 4,
  DISPATCH_PROPERTYPUTREF = 8,
};
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

extern const IID IID_NULL;
extern const IID IID_IDispatch;
extern const IID IID_IEnumVARIANT;

// Arguments as the platform passes them: the named ones first (ids in `rgdispidNamedArgs`),
// then the positional ones, last argument first.
struct DISPPARAMS {
  Variant* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

// What a member that failed with DISP_E_EXCEPTION tells its caller.
struct EXCEPINFO {
  Word wCode = 0;
  String bstrSource;
  String bstrDescription;
  String bstrHelpFile;
  Cardinal dwHelpContext = 0;
  HRESULT scode = S_OK;
};

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) = 0;
  virtual HRESULT GetIDsOfNames(const IID& iid, const String* names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, const IID& iid, LCID locale, Word flags, DISPPARAMS* params, Variant* result,
                         EXCEPINFO* excepInfo, UINT* argErr) = 0;
};

// A collection's items one after another, as its `_NewEnum` (DISPID_NEWENUM) hands them out.
class IEnumVARIANT : public IUnknown {
 public:
  // Up to `count` items into `items`; S_FALSE when fewer were left.
  virtual HRESULT Next(Cardinal count, Variant* items, Cardinal* fetched) = 0;
  virtual HRESULT Skip(Cardinal count) = 0;
  virtual HRESULT Reset() = 0;
  // A second enumerator over the same items, at the same place.
  virtual HRESULT Clone(IEnumVARIANT** out) = 0;
};

// The dispatch reference a Variant holds, asked for the dispatch interface; empty otherwise.
ComPtr<IDispatch> VarToDispatch(const Variant& v);
