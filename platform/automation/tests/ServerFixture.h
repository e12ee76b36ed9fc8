// Late- and early-bound call helpers over a fresh application.
#pragma once

#include <gtest/gtest.h>

#include "platform/automation/ServerTrace.h"
#include "platform/runtime/SysUtils.h"
#include "platform/automation/Workbook.h"

// Invokes late-bound with the platform's argument order; `args` in natural order.
inline HRESULT LateCall(IDispatch* target, DISPID id, Word kind, std::vector<Variant> args, Variant* result = nullptr,
                        EXCEPINFO* info = nullptr, UINT* argErr = nullptr, bool namePut = true) {
  std::vector<Variant> platform(args.rbegin(), args.rend());
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = platform.data();
  params.cArgs = static_cast<UINT>(platform.size());
  if ((kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) && namePut) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  EXCEPINFO ignored;
  UINT ignoredArg = 0;
  return target->Invoke(id, IID_NULL, 0, kind, &params, result, info ? info : &ignored,
                        argErr ? argErr : &ignoredArg);
}

inline Variant Get(IDispatch* target, DISPID id, std::vector<Variant> args = {}) {
  Variant v;
  const HRESULT hr = LateCall(target, id, DISPATCH_PROPERTYGET, std::move(args), &v);
  EXPECT_EQ(hr, S_OK) << "get " << id;
  return v;
}

inline ComPtr<IDispatch> GetObj(IDispatch* target, DISPID id, std::vector<Variant> args = {}) {
  return VarToDispatch(Get(target, id, std::move(args)));
}

// An application-events sink for tests: the stack or the test owns it, so reference counts
// are not kept; a subclass says what Invoke does with each event.
class TestEventSink : public IDispatch {
 public:
  // Off: the sink answers as a plain dispatch object, not as an events interface.
  bool answersEvents = true;
  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch || (answersEvents && iid == Application::kEventsIID)) {
      *object = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  Cardinal AddRef() override { return 1; }
  Cardinal Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, const String*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearErrorInfo(); }
  void TearDown() override { ServerTestClearFailures(); }
  ComPtr<Application> app = Application::Create();
  ComPtr<IDispatch> AddBook() {
    Variant v;
    EXPECT_EQ(LateCall(app->WorkbooksView().Get(), kDispAdd, DISPATCH_METHOD, {}, &v), S_OK);
    return VarToDispatch(v);
  }
  ComPtr<IDispatch> SheetsOf(IDispatch* book) { return GetObj(book, kDispWorksheets); }
  std::vector<String> SheetNames(IDispatch* book) {
    std::vector<String> names;
    auto sheets = SheetsOf(book);
    const Integer n = Get(sheets.Get(), kDispCount).AsInteger();
    for (Integer i = 1; i <= n; ++i) names.push_back(Get(GetObj(sheets.Get(), kDispItem, {i}).Get(), kDispName).AsString());
    return names;
  }
};
